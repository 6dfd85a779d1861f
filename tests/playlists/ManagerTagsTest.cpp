// The manager with ID3v2 tags: rows "Artist - Title" from an ID3v2-only file, the
// information panel's fields, front cover thumbnail and ReplayGain.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include "AudioFixtures.h"
#include "ManagerPanel.h"
#include "ManagerRows.h"
#include "PlaylistStore.h"
#include "TagSettings.h"
#include "cMP3Info.h"

using namespace sonivex;

namespace {

// Builds a 40×40 dark green image and encodes it as JPEG into memory through a QBuffer, giving
// cover bytes without any file on disk.
QByteArray jpegImage() {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

TEST(ManagerTags, Id3v2OnlyFileFillsTheRowAndThePanel) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("v2.mp3"));
    if (!test::makeMp3(file, 2.0)) SONIVEX_SKIP_WITHOUT_ORACLE("the lame program is needed to make test MP3s");
    {
        cMP3Info tags;
        tags.setFileName(file);
        // Reads the new file's existing tag first, so the fields set below are written over what
        // it already holds.
        tags.ReadTag();
        tags.setTitle(QString::fromUtf8("Ångström Song"));
        tags.setArtist(QString::fromUtf8("Zoë Artist"));
        tags.setGenre(QStringLiteral("Synth Pop"));
        tags.setCover({jpegImage(), QStringLiteral("image/jpeg"), Id3v2Picture::kFrontCover, QString()});
        // The ReplayGain values go into user text frames; the panel later shows the track gain
        // beside the playing time.
        tags.setUserText(QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("-4.50 dB"));
        tags.setUserText(QStringLiteral("REPLAYGAIN_TRACK_PEAK"), QStringLiteral("0.500000"));
        ASSERT_TRUE(tags.WriteTags(file, Id3v2Write::Always));
    }
    // Only the ID3v2 tag: the ID3v1 record is cut off.
    QByteArray bytes = test::fileBytes(file);
    // An ID3v1 record is the last 128 bytes of the file, starting with "TAG"; removing it leaves
    // the ID3v2 tag as the only source of the fields.
    if (bytes.right(128).startsWith("TAG")) bytes.chop(128);
    ASSERT_TRUE(test::writeFile(file, bytes));

    cMP3Info reader;
    EXPECT_EQ(BuildManagerRow(reader, file).artistTitle, QString::fromUtf8("Zoë Artist - Ångström Song"));

    // The panel is built over a freshly emptied and recreated playlist folder.
    QDir(PlaylistFolder()).removeRecursively();
    EnsurePlaylistFolder();
    ManagerPanel m;
    m.showFile(file);
    EXPECT_EQ(m.labelTitle->text(), QString::fromUtf8("Ångström Song"));
    EXPECT_EQ(m.labelArtist->text(), QString::fromUtf8("Zoë Artist"));
    EXPECT_EQ(m.labelGenre->text(), "Synth Pop");
    EXPECT_FALSE(m.labelCover->pixmap().isNull());
    EXPECT_EQ(m.labelTotalTime->text(), "2 seconds   gain -4.50 dB");

    // With ReplayGain off, the label says "gain off" even though the file holds a gain value;
    // Track mode is set again afterwards.
    StoreReplayGainMode(ReplayGainMode::Off);
    m.showFile(file);
    EXPECT_EQ(m.labelTotalTime->text(), "2 seconds   gain off");
    StoreReplayGainMode(ReplayGainMode::Track);

    // Nothing shown for a file without a cover or values.
    const QString plain = dir.filePath(QStringLiteral("plain.mp3"));
    ASSERT_TRUE(test::makeMp3(plain, 1.0));
    m.showFile(plain);
    EXPECT_TRUE(m.labelCover->pixmap().isNull());
    // A file without ReplayGain values shows the seconds alone, with no gain part.
    EXPECT_EQ(m.labelTotalTime->text(), "1 seconds");
}

}  // namespace
