// The media-control interpreter over a CD image: every command string the CD tab and the
// CDDB dialog send, with the reply forms the tab reads.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "CdInformation.h"
#include "CdMci.h"
#include "RipperTestSupport.h"
#include "ScriptedPrompt.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// One command's result: the return code and the reply text.
struct Reply {
    int code;
    QString text;
};

// Runs one command string and returns both the code and the reply it wrote.
Reply send(CdMciInterpreter& mci, const QString& command) {
    QString reply;
    const int code = mci.execute(command, &reply);
    return {code, reply};
}

}  // namespace

TEST(CdMci, RepliesOfTheCdTabAndTheQuery) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    CdMciInterpreter mci;
    // Closing all on a fresh interpreter succeeds even with nothing open.
    EXPECT_EQ(send(mci, QStringLiteral("close all")).code, 0);
    EXPECT_EQ(send(mci, QStringLiteral("open ") + image + QStringLiteral(" type cdaudio alias cd wait shareable")).code, 0);
    // The tmsf format makes positions read track:minutes:seconds:frames, as in 01:00:00:00.
    EXPECT_EQ(send(mci, QStringLiteral("set cd time format tmsf wait")).code, 0);
    const struct {
        const char* command;
        const char* reply;
    } cases[] = {
        {"status cd media present", "true"},
        {"status cd number of tracks wait", "3"},
        {"status cd length wait", "00:09:38"},      // 713 blocks
        {"status cd length track 1", "00:03:00"},   // 225 blocks
        {"status cd length track 2", "00:00:27"},
        {"status cd length track 3", "00:06:11"},   // 461 blocks
        {"status cd mode", "stopped"},
        {"status cd position", "01:00:00:00"},
    };
    for (const auto& c : cases) {
        const Reply r = send(mci, QLatin1String(c.command));
        EXPECT_EQ(r.code, 0) << c.command;
        EXPECT_EQ(r.text, QLatin1String(c.reply)) << c.command;
    }
    CdToc toc;
    // Track starts 0, 225 and 252 with lead-out 713 give the lengths 225, 27 and 461 blocks
    // checked above.
    toc.starts = {0, 225, 252};
    toc.leadOut = 713;
    EXPECT_EQ(send(mci, QStringLiteral("info cd identity")).text, DiscIdentity(toc));
    // Seeking to a track moves the position to its start, 03:00:00:00 for track 3.
    EXPECT_EQ(send(mci, QStringLiteral("seek cd to 3")).code, 0);
    EXPECT_EQ(send(mci, QStringLiteral("status cd position")).text, QStringLiteral("03:00:00:00"));
    // The disc has three tracks, so track 4 and track 9 are both out of range.
    EXPECT_EQ(send(mci, QStringLiteral("seek cd to 4")).code, int(kMciOutOfRange));
    EXPECT_EQ(send(mci, QStringLiteral("status cd length track 9")).code, int(kMciOutOfRange));
    EXPECT_EQ(send(mci, QStringLiteral("stop cd")).code, 0);
    EXPECT_EQ(send(mci, QStringLiteral("set cd door open")).code, 0);  // an image has no tray

    // The query's own device: the drive text with the classic ":\" suffix.
    EXPECT_EQ(send(mci, QStringLiteral("close cdr")).code, int(kMciInvalidDevice));
    // The ":\" after the image path and the capitalised "Type" are both accepted, and the alias
    // reads the same identity as cd.
    EXPECT_EQ(send(mci, QStringLiteral("open ") + image + QStringLiteral(":\\ Type cdaudio alias cdr wait shareable")).code, 0);
    EXPECT_EQ(send(mci, QStringLiteral("info cdr identity")).text, DiscIdentity(toc));
    EXPECT_EQ(send(mci, QStringLiteral("close cdr")).code, 0);

    EXPECT_EQ(send(mci, QStringLiteral("close all")).code, 0);
    // Close all drops the cd alias too, so it is no longer a device.
    EXPECT_EQ(send(mci, QStringLiteral("status cd media present")).code, int(kMciInvalidDevice));
}

TEST(CdMci, FailuresCarryTexts) {
    CdMciInterpreter mci;
    const int open = send(mci, QStringLiteral("open /nonexistent/disc.cue type cdaudio alias cd wait shareable")).code;
    EXPECT_EQ(open, int(kMciCannotOpen));
    EXPECT_FALSE(mci.errorText(open).isEmpty());
    // Play on a device that never opened is an invalid-device error, with a text different from an
    // unknown verb's.
    EXPECT_EQ(send(mci, QStringLiteral("play cd")).code, int(kMciInvalidDevice));
    EXPECT_EQ(send(mci, QStringLiteral("frobnicate")).code, int(kMciUnrecognizedCommand));
    EXPECT_NE(mci.errorText(kMciInvalidDevice), mci.errorText(kMciUnrecognizedCommand));
}

TEST(CdMci, SendMciCommandReachesTheInstalledInterpreterAndShowsErrors) {
    // Installing makes SendMciCommand route to a program-wide interpreter, where nothing is open
    // yet.
    CdMciInterpreter::installForProgram();
    ScriptedPrompt prompt;
    EXPECT_FALSE(SendMciCommand(QStringLiteral("stop cd"), true));
    EXPECT_FALSE(SendMciCommand(QStringLiteral("stop cd"), false));
    // The two calls differ only in their second argument, and only one of them shows the error
    // text.
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, QStringLiteral("The specified device is not open or is not recognized by the driver."));
    // Removing the interpreter keeps later tests from reaching it.
    MciInterpreter::install(nullptr);
}

TEST(CdMci, LengthTextCountsFramesOfASeventyFifth) {
    EXPECT_EQ(MciLengthText(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(MciLengthText(74), QStringLiteral("00:00:74"));
    // A frame is 1/75 second: 75 × 61 + 1 = 4576 frames is 61 seconds plus one frame, which reads
    // 01:01:01.
    EXPECT_EQ(MciLengthText(75 * 61 + 1), QStringLiteral("01:01:01"));
}
