// Playlist and M3U files are outside input: only regular files of sane size are read, and
// lines are cut at a sane length. A playlist linked to /dev/zero grew memory until the
// program aborted; a FIFO blocked it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "M3uImport.h"
#include "PlaylistStore.h"

using namespace sonivex;

namespace {

TEST(ListFiles, SpecialFilesAreRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.m3u"), zero = dir.filePath("zero.m3u"), random = dir.filePath("random.m3u");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/urandom"), random));
    for (const QString& path : {fifo, zero, random, dir.path()}) {
        QElapsedTimer clock;
        clock.start();
        QStringList lines{QStringLiteral("stale")};
        QString error;
        EXPECT_FALSE(ReadPlaylistFile(path, lines, &error));
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_TRUE(error.startsWith(QStringLiteral("cannot read ") + path)) << error.toStdString();
        EXPECT_FALSE(ReadM3u(path, lines, {}, &error));
        EXPECT_LT(clock.elapsed(), 1000) << path.toStdString();
    }
}

TEST(ListFiles, OversizedFilesAreRefusedWithAMessage) {
    QTemporaryDir dir;
    const QString big = dir.filePath("big.m3u");
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(kMaxListFileSize + 1));  // sparse: costs no disk
    f.close();
    QStringList lines;
    QString error;
    EXPECT_FALSE(ReadPlaylistFile(big, lines, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("larger than 16 MB"))) << error.toStdString();
    EXPECT_FALSE(ReadM3u(big, lines, {}, &error));
}

TEST(ListFiles, LongLinesAreCut) {
    const QString longLine(kMaxListLineLength * 3, QLatin1Char('a'));
    const QStringList lines = SplitLines(longLine + QStringLiteral("\nnext\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).size(), kMaxListLineLength);
    EXPECT_EQ(lines.at(1), QStringLiteral("next"));
}

}  // namespace
