/*
 * Table-driven checks of the shared helpers for splitting and replacing text, parsing and
 * formatting times, showing sizes, taking paths apart, listing CD images and resolving output
 * folders. Each case pins an exact result, including empty input, limits, rounding and case
 * handling.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestEnvironment.h"
#include "Settings.h"
#include "mainbas.h"

using namespace sonivex;

TEST(SplitText, CutsAndLimits) {
    struct Case { QString text, delim; int limit; CompareMode mode; QStringList expected; };
    // A trailing delimiter yields an empty last piece. A limit of 1 makes one cut and leaves the
    // rest whole. An empty delimiter returns the text unsplit, and empty text gives one empty
    // piece.
    const Case cases[] = {
        {"D:|E:|", "|", -1, CompareMode::Exact, {"D:", "E:", ""}},  // trailing delimiter: empty last element
        {"a,b,c", ",", 1, CompareMode::Exact, {"a", "b,c"}},
        {"abc", "", -1, CompareMode::Exact, {"abc"}},
        {"", ",", -1, CompareMode::Exact, {""}},
        {"aXbxc", "x", -1, CompareMode::CaseInsensitive, {"a", "b", "c"}},
        {"aXbxc", "x", -1, CompareMode::Exact, {"aXb", "c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitText(c.text, c.delim, c.limit, c.mode), c.expected) << c.text.toStdString();
}

TEST(ReplaceText, ReplacesFromStartAndCount) {
    // The search continues after each inserted text, so replacing "a" by "aa" doubles the string
    // instead of looping.
    EXPECT_EQ(ReplaceText("aaa", "a", "aa"), "aaaaaa");  // continues after the inserted text
    EXPECT_EQ(ReplaceText("abcabc", "b", "X", 3), "abcaXc");
    EXPECT_EQ(ReplaceText("abab", "a", "Z", 1, 1), "Zbab");
    EXPECT_EQ(ReplaceText("abab", "", "Z"), "abab");
    EXPECT_EQ(ReplaceText("AbAb", "a", "z", 1, -1, CompareMode::CaseInsensitive), "zbzb");
}

TEST(BytesToText, SkipsZerosAndMapsLatin1) {
    // Zero bytes are skipped and every other byte is taken as Latin-1, so 0xE9 becomes é.
    EXPECT_EQ(BytesToText(QByteArray("a\0b\0", 4)), "ab");
    EXPECT_EQ(BytesToText(QByteArray("\xe9t\xe9")), QString::fromUtf8("été"));
}

TEST(TimeTexts, Parse) {
    // Three pieces are h:m:s (1·3600 + 2·60 + 3 = 3723), two are m:s, and one or four pieces give
    // 0. A non-digit piece throws TimeTextError.
    EXPECT_EQ(ParseTimeHms("01:02:03"), 3723);
    EXPECT_EQ(ParseTimeHms("02:03"), 123);
    EXPECT_EQ(ParseTimeHms("42"), 0);
    EXPECT_EQ(ParseTimeHms("1:2:3:4"), 0);
    EXPECT_THROW(ParseTimeHms("1:x"), TimeTextError);
    // The third piece counts hundredths: 1 minute, 15 seconds and 50 hundredths make 75.5.
    EXPECT_FLOAT_EQ(ParseTimeMsc("01:15:50"), 75.5f);
    EXPECT_FLOAT_EQ(ParseTimeMsc("01:15"), 75.0f);
    EXPECT_FLOAT_EQ(ParseTimeMsc("15"), 0.0f);
}

TEST(TimeTexts, Validity) {
    struct Case { QString text; bool valid; };
    // An empty piece or a non-digit among the first three fails, while a non-digit fourth piece
    // still passes.
    const Case cases[] = {{"1::2", false}, {"12", true}, {"1:2", true}, {"1:2:3", true},
                          {"a:2", false}, {"1:2:3:x", true}, {":", false}};
    for (const Case& c : cases) EXPECT_EQ(IsValidTimeText(c.text), c.valid) << c.text.toStdString();
}

// Command-line times are digits: "nan", "inf", "1e3" and "-1" passed as numbers.
TEST(TimeTexts, CommandLineTimesAreDigits) {
    const struct {
        const char* text;
        double seconds;  // < 0: refused
    } cases[] = {
        {"01:15:50", 75.5}, {" 1:5:0 ", 65.0}, {"00:01.5:00", 1.5}, {"0:1.:.5", 1.005}, {"00:00:00", 0.0},
        {"nan:00:00", -1}, {"00:inf:00", -1}, {"1e3:00:00", -1}, {"-1:00:00", -1}, {"+1:00:00", -1},
        {"01:15", -1}, {"75", -1}, {"1:2:3:4", -1}, {"1::2", -1}, {"0x1:00:00", -1}, {"1 :00:00", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        // The value -7.0 shows that a refused text leaves the output untouched.
        double seconds = -7.0;
        const bool ok = ParseDigitTimeMsc(QString::fromUtf8(c.text), seconds);
        EXPECT_EQ(ok, c.seconds >= 0) << c.text;
        EXPECT_DOUBLE_EQ(seconds, ok ? c.seconds : -7.0) << c.text;
    }
}

TEST(TimeTexts, Format) {
    EXPECT_EQ(FormatTimeMs(75), "01:15");
    // Minutes do not roll over into hours, so 6000 seconds show as "100:00".
    EXPECT_EQ(FormatTimeMs(6000), "100:00");
    EXPECT_EQ(FormatTimeMs(0), "00:00");
    EXPECT_EQ(FormatTimeMsc(75.5), "01:15:50");
    // 0.125 seconds is 12.5 hundredths, which rounds to the even 12.
    EXPECT_EQ(FormatTimeMsc(0.125), "00:00:12");  // halves go to the even neighbour
    EXPECT_EQ(FormatTimeMsc(3600.0), "60:00:00");
}

// Rounded hundredths carry into the seconds instead of dropping up to a second.
TEST(TimeTexts, FormatCarriesRoundedHundredths) {
    // 59.996 rounds to 100 hundredths, which carries into 60 seconds and then into one minute:
    // "01:00:00".
    EXPECT_EQ(FormatTimeMsc(59.996), "01:00:00");
    EXPECT_EQ(FormatTimeMsc(119.999), "02:00:00");
}

TEST(FormatKilobytes, RoundsUpByHalf) {
    struct Case { qint64 bytes; QString text; };
    // These cases pin the rounding: one byte already shows as 1K, 1999 bytes as 2K, 2000 bytes as
    // 3K and zero as 0K. Thousands are grouped with commas.
    const Case cases[] = {{0, "0K"}, {1, "1K"}, {1499, "2K"}, {1999, "2K"}, {2000, "3K"},
                          {1234567, "1,235K"}, {999999999, "1,000,000K"}};
    for (const Case& c : cases) EXPECT_EQ(FormatKilobytes(c.bytes), c.text) << c.bytes;
}

TEST(Paths, Pieces) {
    // A separator is added only when missing, so the empty path becomes "/".
    EXPECT_EQ(AddBackslash(""), "/");
    EXPECT_EQ(AddBackslash("/music"), "/music/");
    EXPECT_EQ(AddBackslash("/music/"), "/music/");
    EXPECT_EQ(RemoveBackslash("/music/"), "/music");
    EXPECT_EQ(RemoveBackslash("/music"), "/music");
    EXPECT_EQ(RemoveBackslash(""), "");
    EXPECT_EQ(GetFileName("/music/a.mp3"), "a.mp3");
    EXPECT_EQ(GetFileName("a.mp3"), "a.mp3");
    EXPECT_EQ(GetFolder("/music/a.mp3"), "/music");
    EXPECT_EQ(GetFolder("a.mp3"), "");
    // The extension comes back upper-cased.
    EXPECT_EQ(GetExtension("/my.dir/track"), "DIR/TRACK");  // the search does not stop at "/"
    EXPECT_EQ(GetExtension("/music/a.Mp3"), "MP3");
    EXPECT_EQ(GetExtension("/music/noext"), "");
}

// The base name keeps everything before the LAST dot, so names that differ after a first dot
// stay distinct ("01. Intro" and "01. Outro" would both become "01").
TEST(Paths, BaseNameDropsOnlyTheLastExtension) {
    struct Case { QString path, base; };
    const Case cases[] = {{"/music/live.at.home.mp3", "live.at.home"},
                          {"/music/noext", "noext"},
                          {"/music/.mp3", ""},
                          {"/music/01. Intro.mp3", "01. Intro"},
                          {"/music/01. Outro.mp3", "01. Outro"},
                          {"joined", "joined"},
                          {"/my.dir/track", "track"}};
    for (const Case& c : cases) EXPECT_EQ(GetBaseName(c.path), c.base) << c.path.toStdString();
}

// A path is a name, never a pattern: "song?.mp3" must not match song1.mp3. A dangling
// symbolic link is an existing name (writing through it would surprise the user).
TEST(Paths, FileExistsTakesTheNameLiterally) {
    // A folder and a dangling link both count as existing, while wildcard names, missing files and
    // the empty path do not.
    const QString dir = QString::fromStdString(sonivex::test::testHome()) + "/fe";
    QDir().mkpath(dir);
    QFile f(dir + "/song.mp3");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::link(dir + "/gone.wav", dir + "/dangling.wav"));
    EXPECT_TRUE(FileExists(dir + "/song.mp3"));
    EXPECT_TRUE(FileExists(dir));
    EXPECT_TRUE(FileExists(dir + "/dangling.wav"));
    EXPECT_FALSE(FileExists(dir + "/*.mp3"));
    EXPECT_FALSE(FileExists(dir + "/s?ng.mp3"));
    EXPECT_FALSE(FileExists(dir + "/missing.mp3"));
    EXPECT_FALSE(FileExists(""));
}

// Existing images from the colon-separated variable are listed with a trailing "|", and missing
// ones are dropped, so SplitText ends the list with an empty piece.
TEST(Paths, CdDrivesListImagesWithSeparators) {
    const QString dir = QString::fromStdString(sonivex::test::testHome());
    QFile img(dir + "/disc.cue");
    ASSERT_TRUE(img.open(QIODevice::WriteOnly));
    img.close();
    qputenv("SONIVEX_CD_IMAGES", (dir + "/disc.cue:" + dir + "/missing.cue").toUtf8());
    const QString drives = ListCdRomDrives();
    qunsetenv("SONIVEX_CD_IMAGES");
    EXPECT_TRUE(drives.endsWith(dir + "/disc.cue|")) << drives.toStdString();
    EXPECT_FALSE(drives.contains("missing.cue"));
    EXPECT_EQ(SplitText(drives, "|").last(), "");
}

// Outputs typed in a tab were once taken relative to the folder the program started from, and
// a tab's remembered output always won over the default output directory.
TEST(Outputs, ResolveFollowAndChosen) {
    // Typed text is trimmed and loses a trailing slash. Relative text is joined to the default
    // folder and normalised, "~" becomes the home folder, and empty text stays empty.
    const QString def = QStringLiteral("/home/u/Music");
    struct Resolve {
        const char* typed;
        QString full;
    } resolves[] = {
        {"", QString()},
        {"  /abs/out/  ", "/abs/out"},
        {"mix", "/home/u/Music/mix"},
        {"sub/../wavs", "/home/u/Music/wavs"},
        {"~/x", QDir::homePath() + "/x"},
    };
    for (const Resolve& r : resolves) EXPECT_EQ(ResolveOutput(QString::fromUtf8(r.typed), def), r.full) << r.typed;

    // The fourth argument marks a file path: a folder or file in the default folder follows the
    // new default, while one outside it stays as chosen.
    EXPECT_EQ(FollowDefaultOutput(def, def, "/new", false), "/new");
    EXPECT_EQ(FollowDefaultOutput(def + "/", def, "/new", false), "/new");
    EXPECT_EQ(FollowDefaultOutput("/mine", def, "/new", false), "/mine");
    EXPECT_EQ(FollowDefaultOutput(def + "/output.mp3", def, "/new", true), "/new/output.mp3");
    EXPECT_EQ(FollowDefaultOutput("/mine/output.mp3", def, "/new", true), "/mine/output.mp3");

    EXPECT_FALSE(IsChosenOutput(def, def));
    EXPECT_TRUE(IsChosenOutput("/mine", def));
    EXPECT_FALSE(IsChosenOutput(QString(), def));
    // The default file name in the default folder is not a chosen output even with another
    // extension in another case.
    EXPECT_FALSE(IsChosenOutput(def + "/output.WAV", def, "output.mp3"));  // the default, in Wave
    EXPECT_TRUE(IsChosenOutput(def + "/party.mp3", def, "output.mp3"));
    EXPECT_TRUE(IsChosenOutput("/mine/output.mp3", def, "output.mp3"));
}
