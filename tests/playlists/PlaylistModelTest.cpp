// The playlist model on its own: every change rewrites the file, the current row follows
// removals and moves, automatic continuation wraps to the top, missing files stay as rows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AudioFixtures.h"
#include "PlaylistModel.h"
#include "PlaylistStore.h"
#include "ScriptedPrompt.h"
#include "cMP3Info.h"

using namespace sonivex;
using sonivex::test::fileBytes;

namespace {

class PlaylistModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(PlaylistFolder()).removeRecursively();
        EnsurePlaylistFolder();
    }
    // Paths need not exist: such rows are kept as "not valid".
    static QStringList names(std::initializer_list<const char*> files) {
        QStringList out;
        for (const char* f : files) out << QStringLiteral("/music/") + QLatin1String(f);
        return out;
    }
    static QByteArray lines(const QStringList& paths) {
        QByteArray out;
        for (const QString& p : paths) out += p.toUtf8() + "\r\n";
        return out;
    }
    static QByteArray stored(const QString& name) { return fileBytes(PlaylistPath(name)); }

    cMP3Info reader;
    PlaylistModel model{reader};
};

}  // namespace

// A change that stays in memory would be lost when another playlist is clicked.
TEST_F(PlaylistModelTest, EveryChangeOfThePathsRewritesTheFile) {
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), names({"a.mp3", "b.mp3"})), QString());
    ASSERT_TRUE(model.load(QStringLiteral("p")));
    EXPECT_EQ(model.name(), "p");
    EXPECT_EQ(model.currentRow(), -1);

    EXPECT_TRUE(model.append(names({"c.mp3", "d.mp3"})));
    EXPECT_EQ(stored("p"), lines(names({"a.mp3", "b.mp3", "c.mp3", "d.mp3"})));
    EXPECT_TRUE(model.move(0, +1));
    EXPECT_EQ(stored("p"), lines(names({"b.mp3", "a.mp3", "c.mp3", "d.mp3"})));
    EXPECT_EQ(model.currentRow(), 1);
    EXPECT_EQ(model.row(1).fileName, "a.mp3");
    // At the top, moving up keeps the order but still writes the file.
    QFile::remove(PlaylistPath(QStringLiteral("p")));
    EXPECT_TRUE(model.move(0, -1));
    EXPECT_EQ(stored("p"), lines(names({"b.mp3", "a.mp3", "c.mp3", "d.mp3"})));
    EXPECT_EQ(model.currentRow(), 0);
    // A renamed file: the row is read again under its new path.
    EXPECT_TRUE(model.setPath(2, QStringLiteral("/music/renamed.mp3")));
    EXPECT_EQ(model.row(2).fileName, "renamed.mp3");
    EXPECT_EQ(stored("p"), lines(names({"b.mp3", "a.mp3", "renamed.mp3", "d.mp3"})));
    EXPECT_TRUE(model.remove(3));
    EXPECT_EQ(stored("p"), lines(names({"b.mp3", "a.mp3", "renamed.mp3"})));
    EXPECT_TRUE(model.clear());
    EXPECT_EQ(stored("p"), QByteArray());
    EXPECT_TRUE(QFile::exists(PlaylistPath(QStringLiteral("p"))));
    EXPECT_EQ(model.currentRow(), -1);

    // Loading another playlist writes nothing to either file.
    ASSERT_EQ(WritePlaylist(QStringLiteral("q"), names({"x.mp3"})), QString());
    model.load(QStringLiteral("q"));
    EXPECT_EQ(stored("p"), QByteArray());
    EXPECT_EQ(stored("q"), lines(names({"x.mp3"})));
}

// Without a loaded playlist there is no file to write: nothing may land in a nameless ".zqp".
TEST_F(PlaylistModelTest, ChangesWithoutALoadedPlaylistWriteNothing) {
    EXPECT_FALSE(model.append(names({"a.mp3"})));
    EXPECT_EQ(model.count(), 0);
    EXPECT_FALSE(model.clear());
    EXPECT_TRUE(QDir(PlaylistFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // An unloaded model forgets its name too.
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), names({"a.mp3"})), QString());
    model.load(QStringLiteral("p"));
    model.unload();
    EXPECT_FALSE(model.isLoaded());
    EXPECT_FALSE(model.append(names({"b.mp3"})));
    EXPECT_EQ(stored("p"), lines(names({"a.mp3"})));
}

TEST_F(PlaylistModelTest, AFailedRewriteIsSignalledAndTheRowsStay) {
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), names({"a.mp3"})), QString());
    model.load(QStringLiteral("p"));
    QFile::remove(PlaylistPath(QStringLiteral("p")));
    QDir().mkpath(PlaylistPath(QStringLiteral("p")));  // a folder where the file was
    QSignalSpy failed(&model, &PlaylistModel::saveFailed);
    EXPECT_FALSE(model.append(names({"b.mp3"})));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), "p");
    EXPECT_FALSE(failed[0][1].toString().isEmpty());
    EXPECT_EQ(model.paths(), names({"a.mp3", "b.mp3"}));
}

// Automatic continuation: the row after the last is the first, a single row follows itself.
TEST_F(PlaylistModelTest, RowAfterWrapsToTheTop) {
    struct Case {
        int rows, from, expected;
    };
    const Case cases[] = {{3, 0, 1}, {3, 1, 2}, {3, 2, 0}, {1, 0, 0}, {3, -1, -1}, {3, 3, -1}, {0, 0, -1}, {0, -1, -1}};
    for (const Case& c : cases) {
        QStringList paths;
        for (int i = 0; i < c.rows; ++i) paths << QStringLiteral("/music/%1.mp3").arg(i);
        ASSERT_EQ(WritePlaylist(QStringLiteral("p"), paths), QString());
        model.load(QStringLiteral("p"));
        EXPECT_EQ(model.rowAfter(c.from), c.expected) << c.rows << " rows, after " << c.from;
    }
}

// Which row is current after a removal: the one now at the removed place, row 0 after the
// last one, nothing when none is left; removing another row keeps the same file current.
TEST_F(PlaylistModelTest, CurrentRowAfterARemoval) {
    struct Case {
        int rows, current, removed;
        int expectedCurrent;
        const char* expectedFile;  // "" when none
    };
    const Case cases[] = {
        {3, 1, 1, 1, "2.mp3"},  // the next file takes the place
        {3, 2, 2, 0, "0.mp3"},  // the last one removed: back to the first
        {1, 0, 0, -1, ""},      // the only one removed
        {3, 2, 0, 1, "2.mp3"},  // an earlier row removed: the same file stays current
        {3, 0, 2, 0, "0.mp3"},  // a later row removed
        {3, -1, 1, -1, ""},     // nothing was current
    };
    for (const Case& c : cases) {
        QStringList paths;
        for (int i = 0; i < c.rows; ++i) paths << QStringLiteral("/music/%1.mp3").arg(i);
        ASSERT_EQ(WritePlaylist(QStringLiteral("p"), paths), QString());
        model.load(QStringLiteral("p"));
        model.setCurrentRow(c.current);
        QSignalSpy removed(&model, &PlaylistModel::rowRemoved);
        QSignalSpy current(&model, &PlaylistModel::currentRowChanged);
        ASSERT_TRUE(model.remove(c.removed));
        const QString where = QStringLiteral("%1 rows, current %2, removed %3").arg(c.rows).arg(c.current).arg(c.removed);
        EXPECT_EQ(model.currentRow(), c.expectedCurrent) << where.toStdString();
        EXPECT_EQ(model.currentRow() >= 0 ? model.row(model.currentRow()).fileName : QString(),
                  QLatin1String(c.expectedFile))
            << where.toStdString();
        ASSERT_EQ(removed.size(), 1);
        EXPECT_EQ(removed[0][0].toInt(), c.removed);
        // Views hear where the selection is now.
        ASSERT_FALSE(current.isEmpty()) << where.toStdString();
        EXPECT_EQ(current.last()[0].toInt(), c.expectedCurrent);
    }
    EXPECT_FALSE(model.remove(5));
}

// Several rows: they go or move together, the file is written once, and the current row
// follows its file (in the block or passed by it).
TEST_F(PlaylistModelTest, SeveralRowsRemoveAndMoveTogether) {
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), names({"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"})), QString());
    ASSERT_TRUE(model.load(QStringLiteral("p")));
    model.setCurrentRow(2);  // c.mp3, not moved
    QList<int> moved;
    QSignalSpy changed(&model, &PlaylistModel::rowChanged);
    EXPECT_TRUE(model.move(QList<int>{3, 1}, -1, &moved));
    EXPECT_EQ(moved, (QList<int>{0, 2}));
    EXPECT_EQ(stored("p"), lines(names({"b.mp3", "a.mp3", "d.mp3", "c.mp3", "e.mp3"})));
    EXPECT_EQ(model.currentRow(), 3);
    EXPECT_EQ(changed.size(), 4);  // rows 0 to 3 show other files now
    model.setCurrentRow(2);        // d.mp3, in the block
    EXPECT_TRUE(model.move(QList<int>{2, 4}, +1, &moved));
    EXPECT_EQ(moved, (QList<int>{3, 4}));
    EXPECT_EQ(stored("p"), lines(names({"b.mp3", "a.mp3", "c.mp3", "d.mp3", "e.mp3"})));
    EXPECT_EQ(model.row(model.currentRow()).fileName, "d.mp3");

    QSignalSpy removed(&model, &PlaylistModel::rowRemoved);
    EXPECT_TRUE(model.remove(QList<int>{1, 3, 9}));
    EXPECT_EQ(stored("p"), lines(names({"b.mp3", "c.mp3", "e.mp3"})));
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[0][0].toInt(), 3);  // from the bottom: each number names the row as it is
    EXPECT_EQ(removed[1][0].toInt(), 1);
    EXPECT_EQ(model.row(model.currentRow()).fileName, "c.mp3");  // now at the first one's place
    model.setCurrentRow(2);
    EXPECT_TRUE(model.remove(QList<int>{0, 1}));
    EXPECT_EQ(model.currentRow(), 0);  // e.mp3 moved up
    EXPECT_EQ(model.row(0).fileName, "e.mp3");
    EXPECT_FALSE(model.remove(QList<int>{4}));
}

// Missing and non-MP3 files are rows like any other: shown as not valid, kept in the file.
TEST_F(PlaylistModelTest, RowsOfMissingAndInvalidFiles) {
    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("a.mp3"));
    const QString text = dir.filePath(QStringLiteral("notes.mp3"));
    test::writeFile(text, "not an mp3");
    if (!test::makeMp3(mp3, 2.0, QStringLiteral("Alpha"), QStringLiteral("Ann"))) {
        if (qEnvironmentVariable("SONIVEX_REQUIRE_ORACLES") == QLatin1String("1")) FAIL() << "lame is missing";
        GTEST_SKIP() << "the lame program is needed to make a test MP3";
    }
    const QStringList paths{QStringLiteral("/no/such/gone.mp3"), mp3, text};
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), paths), QString());
    ASSERT_TRUE(model.load(QStringLiteral("p")));
    ASSERT_EQ(model.count(), 3);
    for (int i : {0, 2}) {
        EXPECT_FALSE(model.row(i).valid) << i;
        EXPECT_EQ(model.row(i).artistTitle, kNotValidMp3Row) << i;
        EXPECT_EQ(model.row(i).time, "") << i;
        EXPECT_EQ(model.row(i).seconds, 0) << i;
    }
    EXPECT_EQ(model.row(0).fileName, "gone.mp3");
    EXPECT_TRUE(model.row(1).valid);
    EXPECT_EQ(model.row(1).seconds, 2);
    EXPECT_EQ(model.row(1).time, "00:02");
    EXPECT_EQ(model.row(1).artistTitle, "Ann - Alpha");
    EXPECT_EQ(model.row(1).cells(), (QStringList{"a.mp3", "Ann - Alpha", "00:02", mp3}));
    // A change elsewhere keeps the missing file in the playlist.
    model.move(1, +1);
    EXPECT_EQ(model.paths(), (QStringList{paths[0], text, mp3}));
    EXPECT_EQ(stored("p"), lines(model.paths()));
    // The tag as stored now, without rewriting the file.
    cMP3Info writer;
    writer.setFileName(mp3);
    writer.ReadTag();
    writer.setTitle(QStringLiteral("Omega"));
    writer.WriteTag(mp3);
    QFile::remove(PlaylistPath(QStringLiteral("p")));
    QSignalSpy changed(&model, &PlaylistModel::rowChanged);
    model.refreshTag(2);
    EXPECT_EQ(model.row(2).artistTitle, "Ann - Omega");
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(QFile::exists(PlaylistPath(QStringLiteral("p"))));
}

// Two windows once overwrote each other's playlist changes. A change of the file by anyone
// else is loaded; a change made before that was noticed asks before it replaces the other.
TEST_F(PlaylistModelTest, AFileChangedByAnotherProgramIsNeverSilentlyOverwritten) {
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), names({"a.mp3", "b.mp3"})), QString());
    ASSERT_TRUE(model.load(QStringLiteral("p")));
    model.setCurrentRow(1);
    QSignalSpy resets(&model, &PlaylistModel::reset);

    // Noticed while idle: the rows follow the file and the current file stays current.
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), names({"x.mp3", "b.mp3", "y.mp3"})), QString());
    EXPECT_TRUE(resets.wait(5000));
    EXPECT_EQ(model.paths(), names({"x.mp3", "b.mp3", "y.mp3"}));
    EXPECT_EQ(model.currentRow(), 1);
    EXPECT_EQ(stored("p"), lines(names({"x.mp3", "b.mp3", "y.mp3"})));

    // Changed again, and a row added here before the change was noticed: the user chooses.
    sonivex::test::ScriptedPrompt prompt;
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), names({"z.mp3"})), QString());
    prompt.answer(PromptAnswer::No);
    EXPECT_FALSE(model.append(names({"c.mp3"})));
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_TRUE(prompt.asked[0].text.contains(QStringLiteral("changed by another program")));
    EXPECT_EQ(model.paths(), names({"z.mp3"}));  // the other program's list, loaded
    EXPECT_EQ(stored("p"), lines(names({"z.mp3"})));

    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), names({"w.mp3"})), QString());
    prompt.answer(PromptAnswer::Yes);
    EXPECT_TRUE(model.append(names({"d.mp3"})));
    EXPECT_EQ(stored("p"), lines(names({"z.mp3", "d.mp3"})));  // the list shown here, kept
    EXPECT_TRUE(prompt.allAnswersUsed());

    // The program's own writes ask nothing.
    EXPECT_TRUE(model.append(names({"e.mp3"})));
    EXPECT_EQ(prompt.asked.size(), 2);
}

// Adding 2,000 files once read every file before the first row showed (5 s): many rows come
// at once with their names and the files are read while events run.
TEST_F(PlaylistModelTest, ManyFilesShowAtOnceAndAreReadAfterwards) {
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), {}), QString());
    ASSERT_TRUE(model.load(QStringLiteral("p")));
    QStringList many;
    for (int i = 0; i < PlaylistModel::kReadAtOnce + 50; ++i) many << QStringLiteral("/music/none-%1.mp3").arg(i);
    QSignalSpy inserted(&model, &PlaylistModel::rowsInserted);
    QSignalSpy changed(&model, &PlaylistModel::rowChanged);
    EXPECT_TRUE(model.append(many));
    ASSERT_EQ(inserted.size(), 1);  // one announcement for the lot
    EXPECT_EQ(model.count(), many.size());
    EXPECT_EQ(stored("p"), lines(many));  // the file holds them all at once
    EXPECT_EQ(model.row(120).fileName, "none-120.mp3");
    EXPECT_TRUE(model.row(120).pending);
    EXPECT_TRUE(model.isFilling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isFilling(); }, 20000));
    EXPECT_EQ(changed.size(), many.size());
    EXPECT_EQ(model.row(120).artistTitle, kNotValidMp3Row);  // read: the file does not exist
    EXPECT_FALSE(model.row(120).pending);

    // A few files are read at once, as before.
    EXPECT_TRUE(model.append(names({"x.mp3"})));
    EXPECT_FALSE(model.row(model.count() - 1).pending);
}
