// The tag editor with ID3v2: long texts and genres outside the list kept, the front cover
// shown, added from a file or a drop, replaced and removed.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "AppIdentity.h"
#include "Mp3Fixtures.h"
#include "ScriptedPrompt.h"
#include "cMP3Info.h"
#include "frmEditTag.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Encodes a 64x48 image filled with one colour as PNG, so different colours give different bytes
// and a test can tell which cover was stored.
QByteArray pngImage(QColor color) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A new cMP3Info reads the file afresh, so checks see what is on disk and not the editor's own
// state.
cMP3Info tagsOf(const QString& path) {
    cMP3Info info;
    info.setFileName(path);
    info.ReadTag();
    return info;
}

// song.mp3 starts with two silent frames and an ID3v1 record with genre 17, and has no ID3v2 tag.
class TagEditorCover : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(programFolder());
        file = dir.path(QStringLiteral("song.mp3"));
        writeAll(file, silentFrame() + silentFrame() + id3v1Record("Title", "Artist", "Album", "1999", "", 17));
    }
    TempFolder dir;
    QString file;
    ScriptedPrompt prompt;
};

TEST_F(TagEditorCover, AddReplaceAndRemoveTheCover) {
    const QString red = dir.path(QStringLiteral("red.png")), blue = dir.path(QStringLiteral("blue.png"));
    writeAll(red, pngImage(Qt::red));
    writeAll(blue, pngImage(Qt::blue));
    frmEditTag d;
    d.SetMp3File(file);
    // With no picture in the file, the label shows text and the remove button is disabled.
    EXPECT_EQ(d.labelCover->text(), "No picture");
    EXPECT_FALSE(d.cmdRemoveCover->isEnabled());

    // Returns true once the file decodes as an image, and the label then holds its pixmap.
    ASSERT_TRUE(d.setCoverFromFile(red));
    EXPECT_FALSE(d.labelCover->pixmap().isNull());
    d.show();
    d.cmdUpdate->click();
    cMP3Info after = tagsOf(file);
    // The stored picture equals the file's bytes exactly, and it is typed as a PNG front cover.
    EXPECT_EQ(after.id3v2().cover.data, readAll(red));
    EXPECT_EQ(after.id3v2().cover.type, Id3v2Picture::kFrontCover);
    EXPECT_EQ(after.id3v2().cover.mimeType, "image/png");
    // Writing the cover creates an ID3v2 tag; the ID3v1 texts and genre 17 ("Rock") are carried
    // into it.
    EXPECT_EQ(after.title(), "Title");  // the texts went into the new ID3v2 tag too
    EXPECT_EQ(after.Id3v2Texts().artist, "Artist");
    EXPECT_EQ(after.Genre(), "Rock");

    // Shown when opened again; replaced; then removed.
    d.SetMp3File(file);
    EXPECT_FALSE(d.labelCover->pixmap().isNull());
    EXPECT_TRUE(d.cmdRemoveCover->isEnabled());
    ASSERT_TRUE(d.setCoverFromFile(blue));
    d.show();
    d.cmdUpdate->click();
    EXPECT_EQ(tagsOf(file).id3v2().cover.data, readAll(blue));
    // Replacing the cover leaves one picture instead of adding a second one.
    EXPECT_EQ(tagsOf(file).id3v2().pictureCount, 1);
    d.SetMp3File(file);
    d.cmdRemoveCover->click();
    EXPECT_EQ(d.labelCover->text(), "No picture");
    d.show();
    d.cmdUpdate->click();
    // Removing the cover drops the picture but keeps the tag's texts.
    EXPECT_TRUE(tagsOf(file).id3v2().cover.isNull());
    EXPECT_EQ(tagsOf(file).title(), "Title");
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(TagEditorCover, AFileThatIsNotAnImageIsRefused) {
    // The .png name is there so that a refusal can only come from the content, not from the file
    // name.
    const QString text = dir.path(QStringLiteral("notes.png"));
    writeAll(text, QByteArray("not an image"));
    frmEditTag d;
    d.SetMp3File(file);
    EXPECT_FALSE(d.setCoverFromFile(text));
    ASSERT_EQ(prompt.asked.size(), 1);
    // The message names the refused file.
    EXPECT_TRUE(prompt.asked.front().text.contains(text));
    EXPECT_EQ(d.labelCover->text(), "No picture");
}

// Texts longer than ID3v1 holds and a genre outside the list stay whole in the ID3v2 tag.
TEST_F(TagEditorCover, LongTextsAndOtherGenresStay) {
    // Longer than the 30 characters an ID3v1 field holds, and not plain ASCII.
    const QString longTitle = QString::fromUtf8("A title of more than thirty characters — with ünïcode");
    cMP3Info writer;
    writer.setFileName(file);
    writer.ReadTag();
    writer.setTitle(longTitle);
    writer.setGenre(QStringLiteral("Synthwave"));
    // Id3v2Write::Always forces an ID3v2 tag, which keeps the whole title and a genre name that is
    // not in the list.
    ASSERT_TRUE(writer.WriteTags(file, Id3v2Write::Always));

    frmEditTag d;
    d.SetMp3File(file);
    EXPECT_EQ(d.txtTitle->text(), longTitle);
    d.txtArtist->setText(QStringLiteral("Other"));
    d.show();
    // An update that changes only the artist must keep the long title and "Synthwave".
    d.cmdUpdate->click();
    const cMP3Info after = tagsOf(file);
    EXPECT_EQ(after.title(), longTitle);
    EXPECT_EQ(after.Genre(), "Synthwave");
    EXPECT_EQ(after.Artist(), "Other");
    // The ID3v1 copy holds just the first 30 characters of the title.
    EXPECT_EQ(after.Id3v1Texts().title, QString::fromUtf8("A title of more than thirty ch"));
}

}  // namespace
