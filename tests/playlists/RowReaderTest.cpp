// Long playlists read their files on the row reader's thread: the rows show with their names
// before any file is read, the rows in view are read first, the rows read match what reading
// on the window's thread gives, a file changed on disk is read again when its row shows, and
// a playlist left or a model destroyed while rows are read loses nothing and hangs nothing.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "AudioFixtures.h"
#include "PlaylistModel.h"
#include "PlaylistStore.h"
#include "cMP3Info.h"

using namespace sonivex;

namespace {

constexpr int kRows = PlaylistModel::kReadAtOnce + 60;

// A read function that waits until opened and records the paths it read, in order.
struct GatedReads {
    std::atomic<bool> open{false};
    std::mutex mutex;
    QStringList order;
    RowReader::ReadFunction function() {
        return [this](cMP3Info& reader, const QString& path) {
            while (!open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            {
                const std::lock_guard lock(mutex);
                order << path;
            }
            return BuildManagerRow(reader, path);
        };
    }
    QStringList taken() {
        const std::lock_guard lock(mutex);
        return order;
    }
};

class RowReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(PlaylistFolder()).removeRecursively();
        EnsurePlaylistFolder();
    }
    // Two real MP3 files (skips the test without lame).
    bool makeFiles() {
        first = dir.filePath(QStringLiteral("first.mp3"));
        second = dir.filePath(QStringLiteral("second.mp3"));
        return test::makeMp3(first, 2.0, QStringLiteral("Alpha"), QStringLiteral("Ann")) &&
               test::makeMp3(second, 3.0, QStringLiteral("Beta"), QStringLiteral("Bob"));
    }
    // kRows paths: the real files here and there, missing files between them.
    QStringList longList(const QString& stem) const {
        QStringList paths;
        for (int i = 0; i < kRows; ++i) {
            if (i % 7 == 0) paths << first;
            else if (i % 7 == 3) paths << second;
            else paths << QStringLiteral("/no/such/%1-%2.mp3").arg(stem).arg(i);
        }
        return paths;
    }
    static bool waitUntilRead(const PlaylistModel& model) {
        return QTest::qWaitFor([&] { return !model.isFilling(); }, 30000);
    }

    QTemporaryDir dir;
    QString first, second;
    cMP3Info reader;
};

#define NEED_LAME()                                                                                  \
    do {                                                                                             \
        if (!makeFiles()) {                                                                          \
            if (qEnvironmentVariable("SONIVEX_REQUIRE_ORACLES") == QLatin1String("1")) FAIL() << "lame is missing"; \
            GTEST_SKIP() << "the lame program is needed to make test MP3s";                          \
        }                                                                                            \
    } while (0)

}  // namespace

TEST_F(RowReaderTest, RowsShowBeforeTheFilesAreReadThenMatchAReadHere) {
    NEED_LAME();
    const QStringList paths = longList(QStringLiteral("a"));
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), paths), QString());
    GatedReads reads;
    PlaylistModel model(reader);
    model.setRowReadFunction(reads.function());
    QSignalSpy changed(&model, &PlaylistModel::rowChanged);
    ASSERT_TRUE(model.load(QStringLiteral("p")));

    // Every row is there with its name while no file could be read.
    ASSERT_EQ(model.count(), kRows);
    EXPECT_TRUE(model.isFilling());
    for (int i = 0; i < kRows; ++i) {
        EXPECT_TRUE(model.row(i).pending) << i;
        EXPECT_EQ(model.row(i).fileName, QFileInfo(paths[i]).fileName()) << i;
        EXPECT_EQ(model.row(i).artistTitle, QString()) << i;
        EXPECT_EQ(model.row(i).time, QString()) << i;
    }
    QTest::qWait(50);
    EXPECT_EQ(changed.size(), 0);

    reads.open = true;
    ASSERT_TRUE(waitUntilRead(model));
    EXPECT_EQ(changed.size(), kRows);
    cMP3Info here;
    for (int i = 0; i < kRows; ++i) {
        const ManagerRow expected = BuildManagerRow(here, paths[i]);
        EXPECT_FALSE(model.row(i).pending) << i;
        EXPECT_EQ(model.row(i).cells(), expected.cells()) << i;
        EXPECT_EQ(model.row(i).valid, expected.valid) << i;
        EXPECT_EQ(model.row(i).seconds, expected.seconds) << i;
    }
    EXPECT_EQ(model.row(0).cells(), (QStringList{"first.mp3", "Ann - Alpha", "00:02", first}));
    EXPECT_EQ(model.row(3).cells(), (QStringList{"second.mp3", "Bob - Beta", "00:03", second}));
    EXPECT_EQ(model.row(1).artistTitle, kNotValidMp3Row);
    // Each file was read once.
    EXPECT_EQ(reads.taken().size(), kRows);
}

TEST_F(RowReaderTest, TheRowsInViewAreReadFirstThenTheOnesAfterThenTheOnesBefore) {
    QStringList paths;
    for (int i = 0; i < kRows; ++i) paths << QStringLiteral("/no/such/row-%1.mp3").arg(i);
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), paths), QString());
    GatedReads reads;
    PlaylistModel model(reader);
    model.setRowReadFunction(reads.function());
    ASSERT_TRUE(model.load(QStringLiteral("p")));
    // The view shows rows 120..139 before anything was read (the reader may hold row 0).
    model.setVisibleRows(120, 139);
    reads.open = true;
    ASSERT_TRUE(waitUntilRead(model));

    const QStringList order = reads.taken();
    ASSERT_EQ(order.size(), kRows);  // each once
    // Row 0 may have been taken before the view was known.
    const QStringList expected = order.first() == paths.first()
                                     ? QStringList{paths.first()} + paths.mid(120) + paths.mid(1, 119)
                                     : paths.mid(120) + paths.mid(0, 120);
    EXPECT_EQ(order, expected);
}

TEST_F(RowReaderTest, AFileChangedOnDiskIsReadAgainWhenItsRowShows) {
    NEED_LAME();
    QStringList paths = longList(QStringLiteral("c"));
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), paths), QString());
    PlaylistModel model(reader);
    ASSERT_TRUE(model.load(QStringLiteral("p")));
    ASSERT_TRUE(waitUntilRead(model));
    ASSERT_EQ(model.row(0).artistTitle, "Ann - Alpha");
    ASSERT_EQ(model.row(kRows - 6).path, first);  // the same file far below
    ASSERT_EQ(model.row(kRows - 6).artistTitle, "Ann - Alpha");

    // Another program changes the tag (same size: the ID3v1 record is rewritten in place).
    cMP3Info writer;
    writer.setFileName(first);
    writer.ReadTag();
    writer.setTitle(QStringLiteral("Omega"));
    ASSERT_TRUE(writer.WriteTag(first));
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();

    // Shown rows are checked; the row far below is not, until it shows.
    model.setVisibleRows(0, 20);
    EXPECT_TRUE(model.row(0).pending);
    EXPECT_EQ(model.row(0).artistTitle, "Ann - Alpha");  // the old data stays until read again
    EXPECT_FALSE(model.row(kRows - 6).pending);
    ASSERT_TRUE(waitUntilRead(model));
    EXPECT_EQ(model.row(0).artistTitle, "Ann - Omega");
    EXPECT_EQ(model.row(7).artistTitle, "Ann - Omega");
    EXPECT_EQ(model.row(kRows - 6).artistTitle, "Ann - Alpha");
    EXPECT_EQ(model.row(3).artistTitle, "Bob - Beta");  // unchanged files stay as read

    model.setVisibleRows(kRows - 20, kRows - 1);
    ASSERT_TRUE(waitUntilRead(model));
    EXPECT_EQ(model.row(kRows - 6).artistTitle, "Ann - Omega");
}

TEST_F(RowReaderTest, AnotherPlaylistLoadedMidFillGetsOnlyItsOwnRows) {
    NEED_LAME();
    const QStringList p = longList(QStringLiteral("p"));
    QStringList q;
    for (int i = 0; i < kRows; ++i) q << (i % 2 ? second : QStringLiteral("/no/such/q-%1.mp3").arg(i));
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), p), QString());
    ASSERT_EQ(WritePlaylist(QStringLiteral("q"), q), QString());
    PlaylistModel model(reader);
    model.setRowReadFunction([](cMP3Info& r, const QString& path) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return BuildManagerRow(r, path);
    });
    QSignalSpy changed(&model, &PlaylistModel::rowChanged);
    ASSERT_TRUE(model.load(QStringLiteral("p")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() > 0; }, 20000));
    ASSERT_TRUE(model.isFilling());
    ASSERT_TRUE(model.load(QStringLiteral("q")));
    ASSERT_TRUE(waitUntilRead(model));
    ASSERT_EQ(model.paths(), q);
    for (int i = 0; i < kRows; ++i) {
        EXPECT_EQ(model.row(i).path, q[i]) << i;
        EXPECT_EQ(model.row(i).artistTitle, i % 2 ? QStringLiteral("Bob - Beta") : kNotValidMp3Row) << i;
    }
}

TEST_F(RowReaderTest, AModelDestroyedMidFillStopsItsReader) {
    QStringList paths;
    for (int i = 0; i < kRows; ++i) paths << QStringLiteral("/no/such/gone-%1.mp3").arg(i);
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), paths), QString());
    auto reads = std::make_shared<std::atomic<int>>(0);
    {
        PlaylistModel model(reader);
        model.setRowReadFunction([reads](cMP3Info& r, const QString& path) {
            ++*reads;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return BuildManagerRow(r, path);
        });
        QSignalSpy changed(&model, &PlaylistModel::rowChanged);
        ASSERT_TRUE(model.load(QStringLiteral("p")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() > 0; }, 20000));
        ASSERT_TRUE(model.isFilling());
    }
    // The thread is gone: no read starts any more, and rows read in the meantime that were
    // on their way to the model are dropped with it.
    const int afterClose = reads->load();
    EXPECT_LT(afterClose, kRows);
    QTest::qWait(100);
    EXPECT_EQ(reads->load(), afterClose);
}

// A row not read yet is read at once where its data is needed.
TEST_F(RowReaderTest, ARowNeededNowIsReadAtOnce) {
    NEED_LAME();
    const QStringList paths = longList(QStringLiteral("n"));
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), paths), QString());
    GatedReads reads;
    PlaylistModel model(reader);
    model.setRowReadFunction(reads.function());
    ASSERT_TRUE(model.load(QStringLiteral("p")));
    ASSERT_TRUE(model.row(7).pending);
    model.readNow(7);
    EXPECT_FALSE(model.row(7).pending);
    EXPECT_EQ(model.row(7).cells(), (QStringList{"first.mp3", "Ann - Alpha", "00:02", first}));
    reads.open = true;
    ASSERT_TRUE(waitUntilRead(model));
    EXPECT_EQ(model.row(7).artistTitle, "Ann - Alpha");
}
