// Stream information from hostile headers: frame counts that disagree with the file, an
// unwritable data folder, special files.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include "AppIdentity.h"
#include "Mp3Fixtures.h"
#include "Probe.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// A Xing frame counting `frames` frames, then 40 silent frames.
QByteArray xingStream(quint32 frames) {
    QByteArray first = silentFrame();
    first.replace(36, 12, QByteArray("Xing") + bytes({0, 0, 0, 1}) +
                              bytes({int(frames >> 24), int((frames >> 16) & 0xFF), int((frames >> 8) & 0xFF),
                                     int(frames & 0xFF)}));
    QByteArray out = first;
    for (int i = 0; i < 40; ++i) out += silentFrame();
    return out;
}

// A count of 0x7FFFFFFF gave "2147484 seconds" and a count of 1 "15040kbps": counts that do not
// fit the file's size are ignored for the size-based estimate.
TEST(XingCounts, CountsThatDisagreeWithTheSizeAreIgnored) {
    TempFolder dir;
    const struct {
        quint32 frames;
        const char* name;
    } cases[] = {{0x7FFFFFFFu, "huge"}, {1, "one"}, {41, "true"}, {0, "zero"}};
    for (const auto& c : cases) {
        const QString file = dir.path(QStringLiteral("%1.mp3").arg(QLatin1String(c.name)));
        writeAll(file, xingStream(c.frames));
        cMP3Info info;
        info.setFileName(file);
        info.ReadMP3Header();
        ASSERT_TRUE(info.ValidHeader()) << c.name;
        EXPECT_GE(info.Bitrate(), 100) << c.name;
        EXPECT_LE(info.Bitrate(), 160) << c.name;
        EXPECT_LE(info.totaltime(), 2.0) << c.name;
    }
}

// With the data folder unwritable every file showed "0 seconds, 0kbps": the probe's scratch
// file goes to a private folder in the system's temporary folder instead.
TEST(Probe, UnwritableDataFolderFallsBackToTheTemporaryFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    TempFolder dir;
    const QString file = dir.path("a.mp3");
    writeAll(file, xingStream(41));
    const QByteArray data = QFile::encodeName(programFolder());
    QDir().mkpath(programFolder());
    ::chmod(data.constData(), 0500);
    EXPECT_FALSE(ProbeScratchPath(QStringLiteral("temp")).startsWith(programFolder()));
    cMP3Info info;
    info.setFileName(file);
    info.ReadMP3Header();
    EXPECT_GT(info.Bitrate(), 0);
    ::chmod(data.constData(), 0700);
    EXPECT_TRUE(ProbeScratchPath(QStringLiteral("temp")).startsWith(programFolder()));
}

TEST(SpecialFiles, HeaderAndTagReadsEndAtOnce) {
    TempFolder dir;
    const QString fifo = dir.path("fifo.mp3"), zero = dir.path("zero.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& file : {fifo, zero}) {
        QElapsedTimer clock;
        clock.start();
        cMP3Info info;
        info.setFileName(file);
        info.ReadMP3Header();
        info.ReadTag();
        EXPECT_FALSE(info.ValidHeader());
        EXPECT_FALSE(info.TagPresent());
        EXPECT_EQ(info.totaltime(), 0.0);
        EXPECT_FALSE(cMP3Info::HasMpegFrame(file));
        EXPECT_FALSE(info.WriteTag(file));
        EXPECT_EQ(info.WriteError(), QStringLiteral("not a regular file"));
        EXPECT_LT(clock.elapsed(), 1000) << file.toStdString();
    }
}

// Comments of up to 28 bytes keep an ID3v1.1 track number; a longer one takes its place.
TEST(TagFields, CommentKeepsTheTrackNumberWhenItFits) {
    cMP3Info info;
    QByteArray record = id3v1Record("", "", "", "", "", 0);
    record[125] = 0;
    record[126] = 9;
    TempFolder dir;
    const QString file = dir.path("t.mp3");
    writeAll(file, silentFrame() + record);
    info.setFileName(file);
    info.ReadTag();
    info.setComment(QStringLiteral("twenty-eight bytes exactly!!"));
    EXPECT_EQ(info.tagRecord().at(126), 9);
    info.setComment(QStringLiteral("twenty-nine bytes, one too many"));
    EXPECT_EQ(info.tagRecord().mid(97, 30), QByteArray("twenty-nine bytes, one too man"));
}

}  // namespace
