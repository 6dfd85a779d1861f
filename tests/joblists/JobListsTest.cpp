// The job lists' cell rules, destinations, totals, summaries and Start checks.
#include <gtest/gtest.h>

#include "EncoderSettings.h"
#include "JobListModel.h"
#include "JobLists.h"

using namespace sonivex;

// Each case adds one path to a fresh model and reads row 1 as name, destination name, type, source
// and destination. A case with no cells stands for a refused add: add must return false and the
// list stay empty. The extension is matched in any case, only the last dot counts, and the new
// extension is written in lower case.
TEST(ConvertListRows, TypeAndDestinationFollowTheExtension) {
    struct Case {
        const char* path;
        const char* folder;
        QStringList cells;
    } cases[] = {
        {"/a/Song.mp3", "/out", {"Song.mp3", "Song.wav", "MP3->WAV", "/a/Song.mp3", "/out/Song.wav"}},
        {"/a/Take.Wav", "/out/", {"Take.Wav", "Take.mp3", "WAV->MP3", "/a/Take.Wav", "/out/Take.mp3"}},
        {"/a/live.at.home.MP3", "/o", {"live.at.home.MP3", "live.at.home.wav", "MP3->WAV", "/a/live.at.home.MP3", "/o/live.at.home.wav"}},
        {"/a/x.ogg", "/out", {}},
        {"/a/noext", "/out", {}},
    };
    for (const Case& c : cases) {
        ConvertListModel model;
        EXPECT_EQ(model.add(QString::fromUtf8(c.path), QString::fromUtf8(c.folder)), !c.cells.isEmpty()) << c.path;
        // The isEmpty guard keeps cells(1) from being read on a list that refused the file.
        EXPECT_EQ(model.isEmpty() ? QStringList() : model.cells(1), c.cells) << c.path;
    }
}

// The format button alone picks the type and the extension. CutDesPath writes the format's
// extension in lower case, whatever case the source had.
TEST(SplitJoinRows, TypeAndExtensionFollowTheFormatButton) {
    EXPECT_EQ(SplitJoinType(OutputFormat::Mp3), "MP3->MP3");
    EXPECT_EQ(SplitJoinType(OutputFormat::Wave), "MP3->WAV");
    EXPECT_EQ(CutDesPath("/music/a.mp3", "/out", OutputFormat::Mp3), "/out/a.mp3");
    EXPECT_EQ(CutDesPath("/music/a.MP3", "/out/", OutputFormat::Wave), "/out/a.wav");
    // Split output folder equal to the source folder: the destination is the source up to case.
    EXPECT_EQ(CutDesPath("/music/a.mp3", "/music", OutputFormat::Mp3).toLower(), "/music/a.mp3");
    // Unlike CutDesPath, RetargetDesPath keeps the file name and its extension exactly, changing
    // only the folder; a trailing slash on the folder adds no second slash.
    EXPECT_EQ(RetargetDesPath("/new", "/old/a.WAV"), "/new/a.WAV");
    EXPECT_EQ(RetargetDesPath("/new/", "/old/a.WAV"), "/new/a.WAV");
}

// The typed text is trimmed. A missing extension gets the format's, and any other extension is
// replaced by it in lower case: "v1.2" loses ".2" and "a.b.wav" loses only ".wav". A bare name
// lands under "/".
TEST(JoinOutput, FolderBaseNameAndFormatExtension) {
    struct Case {
        const char* text;
        OutputFormat format;
        const char* file;
    } cases[] = {
        {"/out/output.mp3", OutputFormat::Mp3, "/out/output.mp3"},
        {"  /out/output.mp3  ", OutputFormat::Wave, "/out/output.wav"},
        {"/out/joined", OutputFormat::Mp3, "/out/joined.mp3"},
        // A typed name keeps the letters typed, its extension too when it is the format's.
        {"/out/MIX.MP3", OutputFormat::Mp3, "/out/MIX.MP3"},
        {"/out/Mix.Wav", OutputFormat::Wave, "/out/Mix.Wav"},
        {"/out/MIX.WAV", OutputFormat::Mp3, "/out/MIX.mp3"},
        {"/out/v1.2", OutputFormat::Wave, "/out/v1.wav"},
        {"/out/a.b.wav", OutputFormat::Mp3, "/out/a.b.mp3"},
        {"joined.mp3", OutputFormat::Mp3, "/joined.mp3"},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinOutputFileFor(QString::fromUtf8(c.text), c.format), c.file) << c.text;
}

// Every line ends in CRLF, the last one included.
TEST(OutputInfo, Mp3SummaryLines) {
    EncoderSettings defaults;
    EXPECT_EQ(Mp3OutputInfoText(defaults),
              "MPEG Version: MPEG1\r\nChannel Mode: Joint Stereo\r\nSample Rate: 44100Hz\r\n"
              "Encode Method: CBR\r\nBit Rate: 128Kbps\r\n");
    EncoderSettings vbr;
    vbr.mpegVersion = 0;
    vbr.channelMode = 3;
    vbr.sampleRate = 22050;
    // The trailing spaces are read through, since the summary prints plain "VBR". VBR then swaps
    // the single Bit Rate line for the min, max and quality lines.
    vbr.bitrateMethod = QStringLiteral("VBR       ");
    vbr.vbrMinBitrate = 32;
    vbr.vbrMaxBitrate = 160;
    vbr.vbrQuality = 4;
    EXPECT_EQ(Mp3OutputInfoText(vbr),
              "MPEG Version: MPEG2\r\nChannel Mode: Mono\r\nSample Rate: 22050Hz\r\nEncode Method: VBR\r\n"
              "Min. Bit Rate: 32Kbps\r\nMax. Bit Rate: 160Kbps\r\nQuality Level: 4\r\n");
    // Between them, these modes and the two settings above cover the four channel mode names.
    for (int mode : {0, 2}) {
        EncoderSettings s;
        s.channelMode = mode;
        EXPECT_TRUE(Mp3OutputInfoText(s).contains(mode == 0 ? "Channel Mode: Stereo\r\n" : "Channel Mode: Dual Channel\r\n"));
    }
}

// The empty list is tested before the output, so zero rows reports the list even when the output
// is also empty. Output that is only spaces counts as empty. List messages name each tab's job and
// come with Information; output messages come with Critical.
TEST(StartChecks, EmptyListThenEmptyOutput) {
    struct Case {
        JobTab tab;
        int rows;
        const char* output;
        const char* message;
        PromptIcon icon;
    } cases[] = {
        {JobTab::Convert, 0, "/out", "Please add music files to convert!", PromptIcon::Information},
        {JobTab::Split, 0, "", "Please add MP3 files to cut!", PromptIcon::Information},
        {JobTab::Join, 0, "/o.mp3", "Please add MP3 files to combine!", PromptIcon::Information},
        {JobTab::Convert, 1, "   ", "output directory can not be empty!", PromptIcon::Critical},
        {JobTab::Split, 2, "", "output directory can not be empty!", PromptIcon::Critical},
        {JobTab::Join, 3, " ", "output directory can not be empty!", PromptIcon::Critical},
        {JobTab::Convert, 1, "/out", "", PromptIcon::None},
        {JobTab::Join, 1, " /o.mp3", "", PromptIcon::None},
    };
    for (const Case& c : cases) {
        const StartCheck check = CheckStart(c.tab, c.rows, QString::fromUtf8(c.output));
        EXPECT_EQ(check.message, c.message) << c.rows << c.output;
        // ok() holds exactly when the message is empty; the icon is checked only on failure.
        EXPECT_EQ(check.ok(), QString::fromUtf8(c.message).isEmpty());
        if (!check.ok()) {
            EXPECT_EQ(check.icon, c.icon) << c.message;
        }
    }
}
