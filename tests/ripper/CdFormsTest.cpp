// The CD tab, the CDDB dialog and the rip window, offscreen, over a CD image and a CDDB
// server of the test's own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "CdFormsSupport.h"
#include "CdInformation.h"
#include "CdPanel.h"
#include "EngineTestSupport.h"
#include "MciCommand.h"
#include "OutputFormatBlock.h"
#include "Registry.h"
#include "RipJob.h"
#include "RipperTestSupport.h"
#include "ScriptedPrompt.h"
#include "frmQueryCDDB.h"
#include "frmRipperStatus.h"
#include "modAKRip32.h"
#include "vbalGrid.h"

using namespace sonivex;
using namespace sonivex::test;

TEST_F(CdForms, TabListsTheImageTracksAndNamesThemFromTheLocalDatabase) {
    CdDbRecord record{identity(), QStringLiteral("Artist"), QStringLiteral("Album"), QStringLiteral("Rock"),
                      QStringLiteral("1999"), QString(), {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}};
    ASSERT_TRUE(WriteLocalCdDb(identity(), record, nullptr));
    ImageEnv env(image);
    CdPanel panel;
    ASSERT_EQ(panel.model().drives.size(), 1);
    ASSERT_EQ(panel.listTracks->count(), 3);
    // The track length is shown as minutes and seconds only, with the title from the local
    // database record in brackets.
    EXPECT_EQ(panel.listTracks->item(2)->text(), QStringLiteral("Track 03  -  [ 00:06 ]  -  [ Three ]"));
    EXPECT_EQ(panel.labelTotalTrack->text(), QStringLiteral("3"));
    EXPECT_EQ(panel.labelArtist->text(), QStringLiteral("Artist"));
    EXPECT_TRUE(cdInformation().loaded);
    EXPECT_TRUE(panel.optionCdInfo->isChecked());

    // A poll with the same disc changes nothing and keeps the check marks.
    panel.listTracks->item(1)->setCheckState(Qt::Checked);
    // Check marks are reported as 1-based track positions, so checking row 1 reads back as
    // position 2; a refresh over the same disc must leave that mark in place.
    panel.refreshCdInfo();
    EXPECT_EQ(panel.checkedPositions(), QList<int>({2}));
}

// The rip window is never opened here; start hands its drive, positions and options to the
// replaced runRipWindow, and each refusal shows a prompt instead.
TEST_F(CdForms, StartChecksTracksAndFolderThenHandsTheJobOver) {
    ImageEnv env(image);
    CdPanel panel;
    QList<int> ripped;
    RipOptions given;
    // Capturing what start passes on lets the test see exactly what the rip window would have
    // received.
    panel.runRipWindow = [&](QWidget*, const QString& drive, const QList<int>& positions, const RipOptions& o) {
        EXPECT_EQ(drive, image);
        ripped = positions;
        given = o;
    };
    ScriptedPrompt prompt;
    // Nothing is checked yet, so this call stops at the first prompt and hands nothing over.
    panel.start();
    panel.listTracks->item(0)->setCheckState(Qt::Checked);
    panel.listTracks->item(2)->setCheckState(Qt::Checked);
    // A folder of spaces counts as empty and gives the second prompt.
    panel.txtOutput->setText(QStringLiteral("   "));
    panel.start();
    EXPECT_EQ(prompt.texts(), QStringList({QStringLiteral("Please check the CD tracks you want to rip!"),
                                           QStringLiteral("output directory can not be empty!")}));
    EXPECT_TRUE(ripped.isEmpty());
    // Surrounding spaces are trimmed before the folder is handed over, so the options carry
    // "/music/out".
    panel.txtOutput->setText(QStringLiteral(" /music/out "));
    panel.pressFormat(1);
    panel.start();
    // Rows 0 and 2 arrive as track positions 1 and 3.
    EXPECT_EQ(ripped, QList<int>({1, 3}));
    EXPECT_EQ(given.outputFolder, QStringLiteral("/music/out"));
    EXPECT_EQ(given.format, OutputFormat::Wave);
    EXPECT_FALSE(panel.optionCdInfo->isVisible() && panel.isVisible());
    // With WAV chosen, the format block's label shows the fixed CD sample rate and channels.
    EXPECT_EQ(panel.outputFormat->labelInfo->text(), QStringLiteral("SampleRate:  44100 Hz\nChannel:   Stereo"));
}

TEST_F(CdForms, PlayWithoutSelectionAsksForATrack) {
    ImageEnv env(image);
    CdPanel panel;
    ScriptedPrompt prompt;
    panel.play();
    EXPECT_EQ(prompt.texts(), QStringList({QStringLiteral("Please select a CD track to play!")}));
}

// No fixture here: with the image variable unset, the panel lists only what the machine offers,
// and the test needs that list to be empty.
TEST(CdFormsNoDrive, NoticeOnlyOnTheFirstShowAndNothingElse) {
    qunsetenv("SONIVEX_CD_IMAGES");
    CdPanel panel;
    if (!panel.model().drives.isEmpty()) GTEST_SKIP() << "this machine has a readable CD drive";
    ScriptedPrompt prompt;
    panel.refreshOutputInfo();  // rendered offscreen, never shown: no notice
    EXPECT_TRUE(prompt.asked.isEmpty());
    // After the first show, three further refreshes still produce only the one notice counted
    // below.
    panel.show();
    panel.refreshOutputInfo();
    panel.refreshCdInfo();
    panel.refreshOutputInfo();
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, noDriveNoticeText());
    EXPECT_EQ(prompt.asked[0].linkCaption, QStringLiteral("Click here for more information"));
    EXPECT_EQ(panel.listTracks->count(), 0);
}

TEST_F(CdForms, QueryDialogShowsTheMatchStoresItAndReturnsSuccessOnOk) {
    CddbTestServer server(CddbTestServer::Mode::Match, true);
    // Storing the test server's port is what the dialog reads into its port field on
    // SetCDRomDriver.
    storeServer(server.port());
    ImageEnv env(image);
    CdPanel panel;  // installs the media-control interpreter
    frmQueryCDDB dialog;
    dialog.SetCDRomDriver(image);
    EXPECT_EQ(dialog.txtPort->text(), QString::number(server.port()));
    ScriptedPrompt prompt;
    // The first click runs the query; a match turns the button into OK, fills the grid and writes
    // the record to the local database and to cdInformation.
    dialog.cmdQuery_Click();
    EXPECT_TRUE(prompt.asked.isEmpty()) << prompt.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialog.cmdQuery->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.labelArtist->text(), QStringLiteral("Test Artist"));
    ASSERT_EQ(dialog.gridTracks->Rows(), 3);
    EXPECT_EQ(dialog.gridTracks->RowKey(2), QStringLiteral("track2"));
    // The "=" inside the title survives parsing, both in the grid and in cdInformation.
    EXPECT_EQ(dialog.gridTracks->CellText(2, 2), QStringLiteral("A=B Interlude"));
    EXPECT_EQ(cdInformation().title(2), QStringLiteral("A=B Interlude"));
    CdInformation stored;
    ASSERT_TRUE(ReadLocalCdDb(identity(), stored));
    EXPECT_EQ(stored.album, QStringLiteral("Test Album"));
    // A successful query alone does not finish the dialog; only the second click, on OK, sets
    // successfinish.
    EXPECT_FALSE(dialog.successfinish);
    dialog.cmdQuery_Click();
    EXPECT_TRUE(dialog.successfinish);
}

TEST_F(CdForms, QueryDialogRefusesBadMailAndReportsNoMatch) {
    CddbTestServer server(CddbTestServer::Mode::NoMatch, false);
    // Port 8880 has no server behind it, yet the query still reaches the test server, so the cddbp
    // address with its own port is what the dialog connects to.
    storeServer(8880);
    Registry::WriteText(kSettingsKey, QStringLiteral("FreeDB_Address"), QStringLiteral("cddbp://127.0.0.1:%1").arg(server.port()));
    frmQueryCDDB dialog;
    dialog.SetCDRomDriver(image);
    ScriptedPrompt prompt;
    dialog.txtEmail->setText(QStringLiteral("nobody@nowhere"));
    // This address is refused before any connection is made, as the empty received list shows.
    dialog.cmdQuery_Click();
    EXPECT_TRUE(server.received().isEmpty());
    dialog.txtEmail->setText(QStringLiteral("me@example.org"));
    dialog.cmdQuery_Click();
    EXPECT_EQ(prompt.texts(), QStringList({QStringLiteral("You must enter a valid email address for notification of the submission status."),
                                           QStringLiteral("Could not find a match of this CD.")}));
    // After no match the button returns to its query label and stays usable.
    EXPECT_EQ(dialog.cmdQuery->text(), QStringLiteral("Query CD Information"));
    EXPECT_TRUE(dialog.cmdQuery->isEnabled());
    // A failed lookup stores nothing in the local database, while the accepted address is kept in
    // the settings.
    EXPECT_FALSE(QFile::exists(LocalCdDbPath(identity())));
    EXPECT_EQ(Registry::ReadText(kSettingsKey, QStringLiteral("FreeDB_Email")), QStringLiteral("me@example.org"));
}

TEST_F(CdForms, QueryDialogAgainstASilentServerReturnsWithAMessageAndKeepsPainting) {
    CddbTestServer server(CddbTestServer::Mode::Silent, true);
    storeServer(server.port());
    frmQueryCDDB dialog;
    // A one-second timeout keeps the wait against the silent server short.
    dialog.timeoutSeconds = 1;
    dialog.SetCDRomDriver(image);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    // A 20 ms timer counts events during the blocking click; more than 10 ticks over about a
    // second shows the wait keeps running the event loop.
    ticker.start(20);
    dialog.show();
    ScriptedPrompt prompt;
    dialog.cmdQuery_Click();
    // Timing out leaves the dialog open with both buttons usable.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompt.texts(), QStringList({QStringLiteral("The CDDB server 127.0.0.1 did not answer in time. Try again "
                                                          "later or choose another server in the settings.")}));
    EXPECT_GT(ticks, 10);  // timers kept firing while the server was silent
    EXPECT_TRUE(dialog.cmdCancel->isEnabled());
    EXPECT_TRUE(dialog.cmdQuery->isEnabled());
}

// Fault: Cancel was greyed out and Escape ignored until the server's timeout ran out.
TEST_F(CdForms, CancelAndEscapeAbandonALookupAtOnce) {
    CddbTestServer server(CddbTestServer::Mode::Silent, true);
    storeServer(server.port());
    // The same check runs once through the Cancel button and once through reject, which is the
    // path Escape takes.
    for (const bool escape : {false, true}) {
        frmQueryCDDB dialog;
        // With a 30-second timeout, a return within 5 seconds can only come from the cancel.
        dialog.timeoutSeconds = 30;
        dialog.SetCDRomDriver(image);
        dialog.show();
        bool cancelEnabled = false;
        // The single shot fires inside the event loop that cmdQuery_Click runs while waiting, so
        // it sees the button states mid-lookup.
        QTimer::singleShot(200, &dialog, [&] {
            cancelEnabled = dialog.cmdCancel->isEnabled();
            if (escape) dialog.reject();
            else dialog.cmdCancel->click();
        });
        ScriptedPrompt prompt;
        QElapsedTimer clock;
        clock.start();
        dialog.cmdQuery_Click();
        EXPECT_LT(clock.elapsed(), 5000) << escape;
        EXPECT_TRUE(cancelEnabled) << escape;
        EXPECT_FALSE(dialog.isVisible()) << escape;
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected)) << escape;
        EXPECT_FALSE(dialog.successfinish) << escape;
        // An abandoned lookup shows no message at all.
        EXPECT_TRUE(prompt.asked.isEmpty()) << prompt.texts().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(CdForms, RipWindowRunsTheJobAndReportsADriveThatCannotOpen) {
    QTemporaryDir out;
    RipOptions o;
    o.outputFolder = out.path();
    o.format = OutputFormat::Wave;
    {
        frmRipperStatus window(image, {2}, o);
        ASSERT_TRUE(window.driveOpened());
        EXPECT_EQ(window.labelConvertype->text(), QStringLiteral("Total 1 CD Tracks, ready to rip..."));
        window.show();
        // cmdStart_Click runs the whole rip before returning; afterwards the window stays open and
        // Cancel has become OK.
        window.cmdStart_Click();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.labelStatus->text(), kFinishRipping);
        EXPECT_EQ(window.cmdCancel->text(), QStringLiteral("&OK"));
        EXPECT_EQ(window.statusKind(), JobStatus::Finished);
        EXPECT_EQ(window.labelCount->text(), QStringLiteral("file 1 of 1"));
        // The file must be a WAV header sized for 27 blocks followed by exactly the generated
        // audio of track 2's 27 blocks.
        EXPECT_EQ(readFile(out.path() + QStringLiteral("/track02.wav")), makeWavHeader(27 * kBlock) + trackAudio(2, 27));
    }
    {
        // Escape during the run asks to stop; Yes ends the track and closes the window.
        const QString big = makeCdImage(dir.path(), QStringLiteral("big"), {26 * 200});
        // One track of 26 × 200 = 5200 blocks is long enough for the queued reject to land while
        // the rip is still running.
        frmRipperStatus window(big, {1}, o);
        window.show();
        ScriptedPrompt prompt;
        prompt.answer(PromptAnswer::Yes);
        // A zero-delay single shot runs once cmdStart_Click enters its event loop, standing in for
        // Escape.
        QTimer::singleShot(0, &window, [&window] { window.reject(); });
        window.cmdStart_Click();
        EXPECT_EQ(prompt.texts(), QStringList({stopQuestionRipping()}));
        EXPECT_TRUE(window.result().cancelled);
        EXPECT_FALSE(window.isVisible());
        // Stopping leaves a partial file, shorter than the 44-byte header plus 5200 full blocks.
        EXPECT_LT(QFileInfo(out.path() + QStringLiteral("/track01.wav")).size(), 44 + 26 * 200 * kBlock);
    }
    ScriptedPrompt prompt;
    // A missing cue file makes the constructor report failure through a prompt carrying the read
    // error text.
    frmRipperStatus broken(dir.path() + QStringLiteral("/none.cue"), {1}, o);
    EXPECT_FALSE(broken.driveOpened());
    EXPECT_EQ(prompt.texts(), QStringList({QStringLiteral("The CD could not be opened. cannot read %1/none.cue: No such file or directory")
                                               .arg(dir.path())}));
}
