// The list models: delete and reselect, moves, retargeting, and the cells derived from typed rows.
#include <gtest/gtest.h>

#include "JobListModel.h"
#include "cMP3Info.h"

using namespace sonivex;

namespace {

ConvertListModel convertList(const QStringList& names) {
    ConvertListModel m;
    for (const QString& n : names) EXPECT_TRUE(m.add(QStringLiteral("/in/") + n, QStringLiteral("/out")));
    return m;
}

QStringList sources(const JobListModel& m) {
    QStringList s;
    for (const JobRow& r : m.rows()) s << r.source.mid(4);
    return s;
}

}  // namespace

// The row to select after a delete: the row that moved up into the place, else the first row.
TEST(JobListModel, RemoveReturnsTheRowToSelect) {
    struct Case {
        int count, removed, selected;
        QStringList left;
    } cases[] = {
        {3, 2, 2, {"a.mp3", "c.mp3"}},  // the next row takes the place
        {3, 3, 1, {"a.mp3", "b.mp3"}},  // the last row went: back to the first
        {1, 1, 0, {}},                  // empty: nothing to select
        {2, 0, 0, {"a.mp3", "b.mp3"}},  // no row selected: nothing changes
        {2, 5, 0, {"a.mp3", "b.mp3"}},
    };
    for (const Case& c : cases) {
        ConvertListModel m = convertList(QStringList{"a.mp3", "b.mp3", "c.mp3"}.mid(0, c.count));
        EXPECT_EQ(m.remove(c.removed), c.selected) << c.count << " " << c.removed;
        EXPECT_EQ(sources(m), c.left) << c.count << " " << c.removed;
    }
}

TEST(JobListModel, MoveSwapsNeighboursAndStopsAtTheEnds) {
    ConvertListModel m = convertList({"a.mp3", "b.wav", "c.mp3"});
    EXPECT_EQ(m.move(2, -1), 1);
    EXPECT_EQ(sources(m), (QStringList{"b.wav", "a.mp3", "c.mp3"}));
    // The whole row moves: its destination and type stay with its source.
    EXPECT_EQ(m.cells(1), (QStringList{"b.wav", "b.mp3", "WAV->MP3", "/in/b.wav", "/out/b.mp3"}));
    EXPECT_EQ(m.move(1, -1), 1);  // already first
    EXPECT_EQ(m.move(3, +1), 3);  // already last
    EXPECT_EQ(sources(m), (QStringList{"b.wav", "a.mp3", "c.mp3"}));
    EXPECT_EQ(m.move(2, +1), 3);
    EXPECT_EQ(sources(m), (QStringList{"b.wav", "c.mp3", "a.mp3"}));
    EXPECT_EQ(m.move(0, +1), 0);
}

// Several selected rows: a move takes them together past their neighbours, keeping their
// order; rows stopped at an end hold the ones pressed against them.
TEST(JobListModel, SeveralRowsMoveAsABlock) {
    struct Case {
        QList<int> rows;
        int step;
        QString order;
        QList<int> now;
    } cases[] = {
        {{2, 3}, -1, "bcade", {1, 2}},
        {{2, 4}, -1, "badce", {1, 3}},
        {{1, 3}, -1, "acbde", {1, 2}},     // row 1 stays, row 3 comes up behind it
        {{1, 2}, -1, "abcde", {1, 2}},     // a block at the top stays
        {{4, 5}, +1, "abcde", {4, 5}},
        {{1, 3, 4}, +1, "baecd", {2, 4, 5}},
        {{5, 3, 3, 9, 0}, +1, "abdce", {4, 5}},  // unsorted, repeated and missing rows
        {{}, +1, "abcde", {}},
    };
    for (const Case& c : cases) {
        ConvertListModel m = convertList({"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"});
        EXPECT_EQ(m.move(c.rows, c.step), c.now) << c.order.toStdString();
        QString order;
        for (const QString& name : sources(m)) order += name.at(0);
        EXPECT_EQ(order, c.order);
    }
}

// Deleting several rows: all go, and the row now at the first one's place is selected.
TEST(JobListModel, SeveralRowsRemoveAtOnce) {
    struct Case {
        QList<int> rows;
        int selected;
        QStringList left;
    } cases[] = {
        {{2, 4}, 2, {"a.mp3", "c.mp3"}},
        {{4, 3}, 1, {"a.mp3", "b.mp3"}},  // the last rows went: back to the first
        {{1, 2, 3, 4}, 0, {}},
        {{7, 0}, 0, {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}},
    };
    for (const Case& c : cases) {
        ConvertListModel m = convertList({"a.mp3", "b.mp3", "c.mp3", "d.mp3"});
        EXPECT_EQ(m.remove(c.rows), c.selected);
        EXPECT_EQ(sources(m), c.left);
    }
}

TEST(JobListModel, RetargetKeepsFileNamesAndClearEmpties) {
    ConvertListModel m = convertList({"a.mp3", "b.wav"});
    m.retarget(QStringLiteral("/new/"));
    EXPECT_EQ(m.row(1).destination, "/new/a.wav");
    EXPECT_EQ(m.row(2).destination, "/new/b.mp3");
    EXPECT_EQ(m.row(2).type, ConversionType::WavToMp3);
    m.clear();
    EXPECT_TRUE(m.isEmpty());
}

// Split and join rows keep times as numbers; the cells show them. A file without a valid
// frame header gets zero times.
TEST(JobListModel, SplitAndJoinRowsOfAnUnreadableFileAndTheFormat) {
    cMP3Info info;
    SplitListModel split;
    split.add(QStringLiteral("/no/such.mp3"), OutputFormat::Mp3, QStringLiteral("/cut"), info);
    EXPECT_EQ(split.cells(1), (QStringList{"such.mp3", "MP3->MP3", "00:00:00", "00:00:00", "/no/such.mp3", "/cut/such.mp3"}));
    EXPECT_EQ(split.row(1).endSeconds, 0.0);
    split.setFormat(OutputFormat::Wave, QStringLiteral("/other"));
    EXPECT_EQ(split.row(1).type, ConversionType::Mp3ToWav);
    EXPECT_EQ(split.row(1).destination, "/other/such.wav");

    JoinListModel join;
    join.add(QStringLiteral("/no/such.mp3"), OutputFormat::Wave, info);
    EXPECT_EQ(join.cells(1), (QStringList{"such.mp3", "MP3->WAV", "00:00", "/no/such.mp3"}));
    EXPECT_TRUE(join.row(1).destination.isEmpty());
    join.retarget(QStringLiteral("/x"));  // a join row has no destination to move
    EXPECT_TRUE(join.row(1).destination.isEmpty());
    EXPECT_EQ(join.totalSeconds(), 0);
}

// FLAC rows follow the list's output choice (a WAV row's WAV choice stays MP3).
TEST(JobListModel, FlacRowsFollowTheOutputChoice) {
    ConvertListModel m = convertList({"a.flac", "b.wav", "c.mp3"});
    EXPECT_EQ(m.cells(1), (QStringList{"a.flac", "a.wav", "FLAC->WAV", "/in/a.flac", "/out/a.wav"}));
    EXPECT_EQ(m.cells(2).value(2), "WAV->MP3");
    m.setMp3Output(OutputFormat::Mp3);
    EXPECT_EQ(m.cells(1), (QStringList{"a.flac", "a.mp3", "FLAC->MP3", "/in/a.flac", "/out/a.mp3"}));
    m.setMp3Output(OutputFormat::Flac);
    EXPECT_EQ(m.cells(1).value(2), "FLAC->FLAC");
    EXPECT_EQ(m.cells(2).value(2), "WAV->FLAC");
    EXPECT_EQ(m.cells(3).value(2), "MP3->FLAC");
}
