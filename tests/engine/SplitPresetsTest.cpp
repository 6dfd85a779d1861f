// Splitting a whole file at once: the boundaries of equal parts and of fixed lengths, cuts in
// the middle of silences, a CUE sheet's tracks with their tags, and the output names made
// from titles.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <cmath>
#include <vector>

#include "CueSplit.h"
#include "SplitPresets.h"

using namespace sonivex;

namespace {

using Ranges = QList<SampleRange>;

struct PartsCase {
    long long total;
    int parts;
    Ranges expected;
};

TEST(SplitPresets, EqualPartsCoverTheFileWithoutGaps) {
    const std::vector<PartsCase> cases = {
        {100, 1, {{0, 100}}},
        {100, 4, {{0, 25}, {25, 50}, {50, 75}, {75, 100}}},
        // 10 / 3: the rounding spreads the remainder over the parts.
        {10, 3, {{0, 3}, {3, 6}, {6, 10}}},
        {3, 3, {{0, 1}, {1, 2}, {2, 3}}},
        {2, 3, {}},  // fewer samples than parts
        {100, 0, {}},
        // An hour at 44.1 kHz in 7 parts: no overflow, the last part ends at the end.
        {158760000, 7, {{0, 22680000}, {22680000, 45360000}, {45360000, 68040000}, {68040000, 90720000},
                        {90720000, 113400000}, {113400000, 136080000}, {136080000, 158760000}}},
    };
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " in " << c.parts);
        EXPECT_EQ(SplitIntoParts(c.total, c.parts), c.expected);
    }
}

struct EveryCase {
    long long total, every;
    Ranges expected;
};

TEST(SplitPresets, FixedLengthsLeaveTheRemainderToTheLastPart) {
    const std::vector<EveryCase> cases = {
        {10, 5, {{0, 5}, {5, 10}}},
        {11, 5, {{0, 5}, {5, 10}, {10, 11}}},  // a remainder of one sample
        {4, 5, {{0, 4}}},                      // shorter than one part
        {5, 5, {{0, 5}}},
        {10, 0, {}},
        {0, 5, {}},
        // Five minutes of 44.1 kHz in two-minute parts: 2 + 2 + 1 minutes.
        {13230000, 5292000, {{0, 5292000}, {5292000, 10584000}, {10584000, 13230000}}},
    };
    for (const EveryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " every " << c.every);
        EXPECT_EQ(SplitEvery(c.total, c.every), c.expected);
    }
}

struct SilenceCase {
    const char* name;
    Ranges silences;
    long long total;
    Ranges expected;
};

TEST(SplitPresets, SilencesAreCutInTheirMiddle) {
    const std::vector<SilenceCase> cases = {
        {"none", {}, 100, {{0, 100}}},
        {"one", {{40, 60}}, 100, {{0, 50}, {50, 100}}},
        {"two", {{10, 21}, {70, 80}}, 100, {{0, 15}, {15, 75}, {75, 100}}},
        {"leading and trailing silence are no cuts", {{0, 10}, {40, 60}, {90, 100}}, 100, {{0, 50}, {50, 100}}},
        {"all silence", {{0, 100}}, 100, {{0, 100}}},
    };
    for (const SilenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitAtSilences(c.silences, c.total), c.expected);
    }
}

// Interleaved stereo: `tone` frames of a tone at 6000, `quiet` frames at `quietLevel`, repeated.
std::vector<int16_t> toneAndQuiet(const std::vector<std::pair<int, int>>& pieces, int quietLevel) {
    std::vector<int16_t> out;
    for (const auto& [tone, quiet] : pieces) {
        for (int i = 0; i < tone; ++i)
            for (int c = 0; c < 2; ++c) out.push_back(int16_t(std::lround(6000 * std::sin(0.07 * i + c))));
        for (int i = 0; i < quiet; ++i)
            for (int c = 0; c < 2; ++c) out.push_back(int16_t(i % 2 ? quietLevel : -quietLevel));
    }
    return out;
}

TEST(SplitPresets, SilenceFinderTakesRunsBelowTheThresholdOfTheLeastLength) {
    // -50 dB is 104 of full scale: a hiss of 80 is silent, one of 200 is not.
    const std::vector<int16_t> quiet = toneAndQuiet({{1000, 3000}, {1000, 500}, {1000, 0}}, 80);
    SilenceFinder finder(-50.0, 1000);
    // Fed in uneven pieces, as a decoder's frames come.
    const long long frames = static_cast<long long>(quiet.size() / 2);
    for (long long at = 0; at < frames; at += 1152)
        finder.feed(quiet.data() + at * 2, std::min<long long>(1152, frames - at), 2);
    const Ranges found = finder.finish();
    ASSERT_EQ(found.size(), 1);
    // The tone's own zero crossings are no silence; the 500-frame gap is too short.
    EXPECT_NEAR(double(found[0].start), 1000, 2);
    EXPECT_NEAR(double(found[0].end), 4000, 2);
    EXPECT_EQ(finder.total(), 6500);

    const std::vector<int16_t> hiss = toneAndQuiet({{1000, 3000}, {1000, 0}}, 200);
    SilenceFinder louder(-50.0, 1000);
    louder.feed(hiss.data(), static_cast<long long>(hiss.size() / 2), 2);
    EXPECT_TRUE(louder.finish().isEmpty());
}

CueSheet threeTracks() {
    QString error;
    const std::optional<CueSheet> sheet = ParseCueSheet(
        "PERFORMER \"The Band\"\nTITLE \"The Album\"\nFILE \"album.mp3\" MP3\n"
        "  TRACK 01 AUDIO\n    TITLE \"First\"\n    INDEX 01 00:00:00\n"
        "  TRACK 02 AUDIO\n    TITLE \"Second\"\n    PERFORMER \"A Guest\"\n    INDEX 00 00:01:70\n    INDEX 01 00:02:00\n"
        "  TRACK 03 AUDIO\n    TITLE \"Third\"\n    INDEX 01 00:05:00\n",
        &error);
    EXPECT_TRUE(sheet) << qPrintable(error);
    return sheet.value_or(CueSheet{});
}

TEST(CueSplit, TracksRunFromTheirIndexToTheNextWithTheirTags) {
    QList<PresetSegment> segments;
    ASSERT_EQ(CueSegments(threeTracks(), {44100, 7 * 44100 + 5}, segments), QString());
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments[0].range, (SampleRange{0, 2 * 44100}));
    EXPECT_EQ(segments[1].range, (SampleRange{2 * 44100, 5 * 44100}));
    EXPECT_EQ(segments[2].range, (SampleRange{5 * 44100, 7 * 44100 + 5}));
    EXPECT_EQ(segments[0].tags, (RowTags{"First", "The Band", "The Album", 1, 3}));
    EXPECT_EQ(segments[1].tags, (RowTags{"Second", "A Guest", "The Album", 2, 3}));  // the track's own performer
    EXPECT_EQ(segments[2].tags, (RowTags{"Third", "The Band", "The Album", 3, 3}));
}

TEST(CueSplit, ASheetThatDoesNotFitTheFileSaysWhy) {
    QList<PresetSegment> segments;
    // The third track starts at 5 s: a file of 4 s is too short for it.
    EXPECT_EQ(CueSegments(threeTracks(), {44100, 4 * 44100}, segments), QStringLiteral("track 3 starts after the end of the file"));
    EXPECT_TRUE(segments.isEmpty());

    QString error;
    const std::optional<CueSheet> twoFiles = ParseCueSheet(
        "FILE \"a.mp3\" MP3\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\nFILE \"b.mp3\" MP3\n TRACK 02 AUDIO\n  INDEX 01 00:00:00\n", &error);
    ASSERT_TRUE(twoFiles) << qPrintable(error);
    EXPECT_TRUE(CueSegments(*twoFiles, {44100, 44100}, segments).contains(QStringLiteral("more than one file")));

    const std::optional<CueSheet> together = ParseCueSheet(
        "FILE \"a.mp3\" MP3\n TRACK 01 AUDIO\n  INDEX 01 00:01:00\n TRACK 02 AUDIO\n  INDEX 01 00:01:00\n", &error);
    ASSERT_TRUE(together) << qPrintable(error);
    EXPECT_EQ(CueSegments(*together, {44100, 5 * 44100}, segments), QStringLiteral("track 2 starts where track 1 starts"));
}

TEST(SplitPresets, RowsAreNamedAfterTitlesThatStayInTheFolder) {
    const QString longTitle = QString(300, QLatin1Char('x'));
    QList<PresetSegment> segments;
    const QStringList titles = {"First", "../../etc/passwd", "..", "", "Same", "Same", longTitle};
    for (int i = 0; i < titles.size(); ++i) segments.append({{i * 100LL, i * 100LL + 100}, {titles[i], {}, {}, i + 1, 7}});
    const QList<JobRow> rows =
        MakePresetRows("/music/album.mp3", "/out", ConversionType::Mp3ToMp3, 100, segments);
    ASSERT_EQ(rows.size(), titles.size());
    QStringList names;
    for (const JobRow& r : rows) {
        SCOPED_TRACE(qPrintable(r.destination));
        EXPECT_EQ(QFileInfo(r.destination).path(), QStringLiteral("/out"));  // never outside the folder
        EXPECT_FALSE(QFileInfo(r.destination).fileName().startsWith(QLatin1Char('.')));
        EXPECT_LE(QFileInfo(r.destination).fileName().toUtf8().size(), 255);
        EXPECT_FALSE(names.contains(r.destination));  // never another row's output
        names << r.destination;
    }
    EXPECT_EQ(rows[0].destination, QStringLiteral("/out/01 First.mp3"));
    EXPECT_EQ(rows[1].destination, QStringLiteral("/out/02 _.._etc_passwd.mp3"));
    EXPECT_EQ(rows[3].destination, QStringLiteral("/out/album - 04.mp3"));  // no title: the source's name
    EXPECT_TRUE(rows[6].destination.startsWith(QStringLiteral("/out/07 xxx")));
    EXPECT_DOUBLE_EQ(rows[2].startSeconds, 2.0);
    EXPECT_DOUBLE_EQ(rows[2].endSeconds, 3.0);
    EXPECT_EQ(rows[4].tags.track, 5);

    // Without titles, a hundred parts number with three digits.
    const QList<JobRow> many = MakePresetRows("/music/a.mp3", "/out", ConversionType::Mp3ToWav, 100,
                                              PlainSegments(SplitIntoParts(1000, 100)));
    EXPECT_EQ(many.first().destination, QStringLiteral("/out/a - 001.wav"));
    EXPECT_EQ(many.last().destination, QStringLiteral("/out/a - 100.wav"));
}

}  // namespace
