// The tag editor: loading a file, Update and Cancel, the close mode, the default tags, and the
// manager row refreshed afterwards.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AppIdentity.h"
#include "DefaultTags.h"
#include "ManagerPanel.h"
#include "ModalDriver.h"
#include "Mp3Fixtures.h"
#include "PlaylistStore.h"
#include "ScriptedPrompt.h"
#include "frmEditTag.h"
#include "frmmain.h"
#include "Panels.h"
#include "vbalGrid.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// The ID3v1 record is the last 128 bytes of the file.
QByteArray tagOf(const QString& path) { return readAll(path).right(128); }

// song.mp3 holds one silent frame and a record with genre 255; TearDown removes the default-tag
// file that the default-tag tests write.
class TagEditor : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(programFolder());
        file = dir.path(QStringLiteral("song.mp3"));
        writeAll(file, silentFrame() + id3v1Record("Title", "Artist", "Album", "1999", "Comment", 255));
    }
    void TearDown() override { QFile::remove(DefaultTagFilePath()); }
    TempFolder dir;
    QString file;
    ScriptedPrompt prompt;
};

TEST_F(TagEditor, ShowsTheTagAndTheInformation) {
    frmEditTag d;
    d.SetMp3File(file);
    EXPECT_EQ(d.windowTitle(), "Edit MP3 Tags");
    EXPECT_EQ(d.txtTitle->text(), "Title");
    EXPECT_EQ(d.txtArtist->text(), "Artist");
    EXPECT_EQ(d.txtAlbum->text(), "Album");
    EXPECT_EQ(d.txtYear->text(), "1999");
    EXPECT_EQ(d.txtComment->text(), "Comment");
    EXPECT_EQ(d.ComboGenre->count(), 149);
    // Genre 255 is outside the list, so the empty entry at index 0 is selected.
    EXPECT_EQ(d.ComboGenre->currentIndex(), 0);  // genre 255: the empty entry
    // The information label holds four lines; the third line is not checked here.
    const QStringList info = d.labelInformation->text().split(QLatin1Char('\n'));
    ASSERT_EQ(info.size(), 4);
    EXPECT_TRUE(info[0].startsWith(QStringLiteral("song.mp3,  %1 bytes,  ").arg(QFile(file).size())));
    EXPECT_TRUE(info[1].startsWith(QStringLiteral("MPEG 1.0,  Layer 3,  ")));
    EXPECT_EQ(info[3], "Protected:False,  Private:False");

    // Genre 17 selects "Rock"; a file without a frame header shows only the invalid text.
    writeAll(file, silentFrame() + id3v1Record("T", "", "", "", "", 17));
    d.SetMp3File(file);
    EXPECT_EQ(d.ComboGenre->currentText(), "Rock");
    const QString text = dir.path(QStringLiteral("text.mp3"));
    // With no frame header, the label shows only the invalid text and the boxes stay empty, even
    // though a record follows.
    writeAll(text, QByteArray("no frames here") + id3v1Record("Hidden", "", "", "", "", 1));
    d.SetMp3File(text);
    EXPECT_EQ(d.labelInformation->text(), "Invalid MP3 file!");
    EXPECT_EQ(d.txtTitle->text(), "");
}

TEST_F(TagEditor, UpdateWritesAndKeepsGenre255) {
    frmEditTag d;
    d.SetMp3File(file);
    d.show();
    d.txtTitle->setText(QStringLiteral("  New  "));
    // setText goes around the typing limit; Update still writes just the first four characters,
    // "2004", and keeps genre 255.
    d.txtYear->setText(QStringLiteral("20041"));
    d.cmdUpdate->click();
    EXPECT_FALSE(d.isVisible());
    // The whole 128-byte record is compared, which also covers the trimmed "New".
    EXPECT_EQ(tagOf(file), id3v1Record("New", "Artist", "Album", "2004", "Comment", 255));
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(TagEditor, ReadOnlyFileIsWrittenAndStaysWritable) {
    // The file is read-only for everyone before the update.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    frmEditTag d;
    d.SetMp3File(file);
    d.show();
    // Index 18 is genre 17, because the empty entry takes index 0.
    d.ComboGenre->setCurrentIndex(18);  // Rock
    d.cmdUpdate->click();
    // Byte 127 of the record is the genre.
    EXPECT_EQ(static_cast<quint8>(tagOf(file).at(127)), 17);
    const QFile::Permissions p = QFile::permissions(file);
    // After the write, the owner may write to the file; the read bits are kept and other users
    // still cannot write.
    EXPECT_TRUE(p & QFile::WriteOwner);
    EXPECT_TRUE(p & QFile::ReadOther);  // the other bits kept
    EXPECT_FALSE(p & QFile::WriteOther);
}

TEST_F(TagEditor, CancelEscapeAndTheCloseBoxFollowTheCloseMode) {
    const QByteArray original = tagOf(file);
    // One dialog is reused throughout, so the close mode carries over from one use to the next.
    frmEditTag d;
    // Loads the file, shows the dialog, types a title and closes it the way given, and the dialog
    // must end hidden.
    const auto use = [&](const QString& title, const std::function<void()>& closeIt) {
        d.SetMp3File(file);
        d.show();
        d.txtTitle->setText(title);
        closeIt();
        EXPECT_FALSE(d.isVisible()) << title.toStdString();
    };
    // Never closed by a button: the close box writes.
    use(QStringLiteral("Closed"), [&] { d.close(); });
    EXPECT_TRUE(tagOf(file).startsWith("TAGClosed "));
    // "&Cancel" writes nothing, and the close box now does not write either.
    writeAll(file, silentFrame() + original);
    use(QStringLiteral("Cancelled"), [&] { d.cmdCancel->click(); });
    // After a Cancel, the close box no longer writes.
    use(QStringLiteral("Closed again"), [&] { d.close(); });
    EXPECT_EQ(tagOf(file), original);
    // Escape acts as "&Cancel".
    use(QStringLiteral("Updated"), [&] { d.cmdUpdate->click(); });
    EXPECT_TRUE(tagOf(file).startsWith("TAGUpdated "));
    writeAll(file, silentFrame() + original);
    // Escape acts as Cancel and writes nothing.
    use(QStringLiteral("Escaped"), [&] { QTest::keyClick(d.txtTitle, Qt::Key_Escape); });
    EXPECT_EQ(tagOf(file), original);
    // After the Escape, the dialog reports that closing does not write.
    EXPECT_FALSE(d.writesOnClose());
}

TEST_F(TagEditor, DefaultTags) {
    frmEditTag d;
    d.SetMp3File(file);
    // Without a frame header in the default-tag file every box is emptied.
    writeAll(DefaultTagFilePath(), QByteArray(10, '\0') + id3v1Record("Def", "", "", "", "", 1));
    d.cmdReadDefaults->click();
    for (QLineEdit* box : {d.txtTitle, d.txtArtist, d.txtAlbum, d.txtYear, d.txtComment}) {
        EXPECT_EQ(box->text(), "");
    }
    EXPECT_EQ(d.ComboGenre->currentIndex(), 0);

    writeAll(DefaultTagFilePath(), silentFrame() + id3v1Record("Def", "Band", "", "2020", "", 17));
    d.cmdReadDefaults->click();
    EXPECT_EQ(d.txtTitle->text(), "Def");
    EXPECT_EQ(d.txtYear->text(), "2020");
    EXPECT_EQ(d.ComboGenre->currentText(), "Rock");

    d.txtArtist->setText(QStringLiteral("Other"));
    // A successful write of the defaults shows an information message, and the new artist reads
    // back from the file.
    d.cmdWriteDefaults->click();
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, "Write information to default tags successfully!");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Information);
    EXPECT_EQ(ReadDefaultTags().artist, "Other");

    QFile::remove(DefaultTagFilePath());
    // A folder at the file's path makes the next write of the defaults fail with a critical
    // message.
    QDir().mkpath(DefaultTagFilePath());
    d.cmdWriteDefaults->click();
    QDir(DefaultTagFilePath()).removeRecursively();
    ASSERT_EQ(prompt.asked.size(), 2);
    EXPECT_EQ(prompt.asked[1].text, "Write default mp3 tag information error!");
    EXPECT_EQ(prompt.asked[1].icon, PromptIcon::Critical);
}

TEST_F(TagEditor, UnwritableFileIsReported) {
    // The parent folder does not exist, so Update cannot write the file.
    const QString gone = dir.path(QStringLiteral("missing/song.mp3"));
    frmEditTag d;
    d.SetMp3File(gone);
    d.show();
    d.cmdUpdate->click();
    // The dialog closes even though the write failed; the failure is reported in a message
    // instead.
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, "Update mp3 tag information error!");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Critical);
    EXPECT_EQ(prompt.asked[0].title, "Sonivex");
}

// The manager's Tag Edit button opens the editor on the selected row and refreshes the row.
TEST_F(TagEditor, FromTheManagerTab) {
    // Starting from an empty playlist folder leaves a single playlist with a single row.
    QDir(PlaylistFolder()).removeRecursively();
    EnsurePlaylistFolder();
    WritePlaylist(QStringLiteral("p"), {file});
    frmmain window;
    InstallPanels(window);
    auto* manager = qobject_cast<ManagerPanel*>(window.panel(0));
    ASSERT_NE(manager, nullptr);
    // Grid rows are counted from 1, so the only row is read below as CellText(1, ...).
    ASSERT_EQ(manager->gridmp3manage->Rows(), 1);
    manager->playlist().setCurrentRow(0);
    // The callback runs while tagEdit is blocked in the modal editor.
    whenModalOpens([](QDialog* opened) {
        auto* d = qobject_cast<frmEditTag*>(opened);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->txtTitle->text(), "Title");
        d->txtArtist->setText(QStringLiteral("Someone"));
        d->cmdUpdate->click();
    });
    manager->tagEdit();
    // The row is rebuilt as "artist - title" from the updated tag.
    EXPECT_EQ(manager->gridmp3manage->CellText(1, ManagerPanel::ColArtistTitle), "Someone - Title");
    EXPECT_EQ(manager->labelArtist->text(), "Someone");

    // Cancelled: the row is still rewritten from the tag as stored.
    whenModalOpens([](QDialog* opened) {
        auto* d = qobject_cast<frmEditTag*>(opened);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->txtArtist->text(), "Someone");
        d->txtArtist->setText(QStringLiteral("Nobody"));
        d->cmdCancel->click();
    });
    // The planted "stale" text shows that the row is rewritten from the file even after a Cancel.
    manager->gridmp3manage->setCellText(1, ManagerPanel::ColArtistTitle, QStringLiteral("stale"));
    manager->tagEdit();
    EXPECT_EQ(manager->gridmp3manage->CellText(1, ManagerPanel::ColArtistTitle), "Someone - Title");
}

}  // namespace
