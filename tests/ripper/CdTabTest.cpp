// What a user meets on the CD tab: Play and Eject over a CD image, ticking all tracks, the
// lengths, the keyboard, the no-drive notice, the output summary and the file-name choice.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSplashScreen>
#include <QTest>

#include "CdFormsSupport.h"
#include "CdMci.h"
#include "CdPanel.h"
#include "CddbQuery.h"
#include "EngineTestSupport.h"
#include "OutputFormatBlock.h"
#include "PictureButton.h"
#include "PulseServer.h"
#include "Remembered.h"
#include "RipJob.h"
#include "ScriptedPrompt.h"
#include "frmQueryCDDB.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

QString mciReply(const QString& command) {
    QString reply;
    if (!SendMciCommand(command, false, &reply)) return QStringLiteral("(failed)");
    return reply;
}

}  // namespace

// Fault: the CDDB dialog closed every media-control device, the tab's own included, so Play
// afterwards only said "The specified device is not open or is not recognized by the driver."
TEST_F(CdForms, PlayAfterAQueryPlaysTheImageTrack) {
    if (!PulseServer::available()) SONIVEX_SKIP_WITHOUT_ORACLE("pulseaudio, parec and pactl are needed");
    PulseServer pulse;
    QString why;
    ASSERT_TRUE(pulse.start(&why)) << why.toStdString();
    CddbTestServer server(CddbTestServer::Mode::NoMatch, true);
    storeServer(server.port());
    ImageEnv env(image);
    CdPanel panel;
    ScriptedPrompt prompt;
    panel.runQueryDialog = [](QWidget*, const QString& drive) {
        frmQueryCDDB dialog;
        dialog.SetCDRomDriver(drive);
        dialog.cmdQuery_Click();
        return dialog.successfinish;
    };
    panel.query();
    panel.listTracks->setCurrentRow(2);
    panel.play();
    EXPECT_EQ(prompt.texts(), QStringList({kCddbNoMatch}));
    EXPECT_TRUE(panel.model().playing);
    EXPECT_EQ(mciReply(QStringLiteral("status cd mode")), QStringLiteral("playing"));
    EXPECT_TRUE(mciReply(QStringLiteral("status cd position")).startsWith(QStringLiteral("03:")));
    panel.stop();
    EXPECT_EQ(mciReply(QStringLiteral("status cd mode")), QStringLiteral("stopped"));
}

// Fault: Eject on an image did nothing: the tab kept showing the disc.
TEST_F(CdForms, EjectTakesTheImageOutUntilItIsChosenAgain) {
    ImageEnv env(image);
    CdPanel panel;
    ASSERT_EQ(panel.listTracks->count(), 3);
    ScriptedPrompt prompt;
    panel.eject();
    EXPECT_TRUE(prompt.asked.isEmpty()) << prompt.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(panel.listTracks->count(), 0);
    EXPECT_EQ(panel.labelTotalTrack->text(), QString());
    panel.refreshCdInfo();  // the poll does not bring it back
    panel.refreshOutputInfo();
    EXPECT_EQ(panel.listTracks->count(), 0);
    EXPECT_EQ(mciReply(QStringLiteral("status cd media present")), QStringLiteral("false"));
    panel.driveChosen(0);
    EXPECT_EQ(panel.listTracks->count(), 3);
    EXPECT_EQ(panel.labelTotalTrack->text(), QStringLiteral("3"));
}

// Fault: a failed eject of a drive only said "The device is not ready."
TEST(CdEject, FailuresSayWhatWentWrong) {
    // libcdio's driver answers: 0 success, -2 unsupported, -3 not initialised, -4 not
    // permitted, -1 a general error (then the system's error number tells more).
    const struct {
        int driverCode, systemError;
        CdEjectResult result;
        const char* words;
    } cases[] = {
        {0, 0, CdEjectResult::Ejected, ""},
        {-2, 0, CdEjectResult::Unsupported, "Press the eject button"},
        {-3, 0, CdEjectResult::Unsupported, "Press the eject button"},
        {-4, 0, CdEjectResult::NotPermitted, "group cdrom"},
        {-1, EACCES, CdEjectResult::NotPermitted, "group cdrom"},
        {-1, EBUSY, CdEjectResult::Busy, "mounted"},
        {-1, EIO, CdEjectResult::Failed, "locked"},
    };
    CdMciInterpreter mci;
    for (const auto& c : cases) {
        const CdEjectResult r = EjectResultOf(c.driverCode, c.systemError);
        EXPECT_EQ(r, c.result) << c.driverCode << ' ' << c.systemError;
        const int code = MciEjectError(r);
        if (r == CdEjectResult::Ejected) {
            EXPECT_EQ(code, 0);
            continue;
        }
        EXPECT_TRUE(mci.errorText(code).contains(QLatin1String(c.words))) << mci.errorText(code).toStdString();
        EXPECT_NE(mci.errorText(code), mci.errorText(kMciNotReady));
    }
}

// Fault: tracks could only be ticked one by one.
TEST_F(CdForms, SelectAllBoxAndCtrlATickAndUntickEveryTrack) {
    ImageEnv env(image);
    CdPanel panel;
    ASSERT_NE(panel.checkAllTracks, nullptr);
    EXPECT_EQ(panel.checkAllTracks->checkState(), Qt::Unchecked);
    panel.checkAllTracks->click();
    EXPECT_EQ(panel.checkedPositions(), QList<int>({1, 2, 3}));
    EXPECT_EQ(panel.checkAllTracks->checkState(), Qt::Checked);
    panel.checkAllTracks->click();
    EXPECT_TRUE(panel.checkedPositions().isEmpty());
    EXPECT_EQ(panel.checkAllTracks->checkState(), Qt::Unchecked);

    panel.listTracks->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(panel.checkAllTracks->checkState(), Qt::PartiallyChecked);
    panel.show();
    panel.listTracks->setFocus();
    QTest::keyClick(panel.listTracks, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(panel.checkedPositions(), QList<int>({1, 2, 3}));
    EXPECT_EQ(panel.checkAllTracks->checkState(), Qt::Checked);
    QTest::keyClick(panel.listTracks, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(panel.checkedPositions().isEmpty());
}

// Fault: lengths showed minutes:seconds:frames, "00:36:17" for a 36-second disc.
TEST_F(CdForms, LengthsShowMinutesAndSeconds) {
    const QString disc = makeCdImage(dir.path(), QStringLiteral("short"), {75 * 24 + 17, 75 * 12});
    ImageEnv env(disc);
    CdPanel panel;
    ASSERT_EQ(panel.listTracks->count(), 2);
    EXPECT_EQ(panel.listTracks->item(0)->text(), QStringLiteral("Track 01  -  [ 00:24 ]"));
    EXPECT_EQ(panel.listTracks->item(1)->text(), QStringLiteral("Track 02  -  [ 00:12 ]"));
    EXPECT_EQ(panel.labelLength->text(), QStringLiteral("00:36"));
    panel.listTracks->setCurrentRow(0);
    EXPECT_EQ(panel.labelTime->text(), QStringLiteral("00:24"));
}

// Fault: moving through the list with the arrow keys left "Current Track:" and "Time:" stale.
TEST_F(CdForms, CurrentTrackFollowsTheKeyboard) {
    ImageEnv env(image);
    CdPanel panel;
    panel.show();
    panel.listTracks->setFocus();
    panel.listTracks->setCurrentRow(0);
    QTest::keyClick(panel.listTracks, Qt::Key_Down);
    QTest::keyClick(panel.listTracks, Qt::Key_Down);
    EXPECT_EQ(panel.listTracks->currentRow(), 2);
    EXPECT_EQ(panel.labelCurrentTrack->text(), QStringLiteral("3"));
    EXPECT_EQ(panel.labelTime->text(), QStringLiteral("00:06"));
    QTest::keyClick(panel.listTracks, Qt::Key_Up);
    EXPECT_EQ(panel.labelCurrentTrack->text(), QStringLiteral("2"));
    EXPECT_EQ(panel.labelTime->text(), QStringLiteral("00:00"));
}

// Fault: a program that started on the CD tab never showed the no-drive notice: the tab was
// selected before the window was up, and nothing offered it again. It must not open under
// the start-up splash screen either.
TEST(CdFormsNoDrive, NoticeWhenTheWindowShowsOnTheCdTab) {
    qunsetenv("SONIVEX_CD_IMAGES");
    QWidget window;
    auto* panel = new CdPanel(&window);
    if (!panel->model().drives.isEmpty()) GTEST_SKIP() << "this machine has a readable CD drive";
    ScriptedPrompt prompt;
    QSplashScreen splash;
    splash.show();
    panel->refreshCdInfo();
    panel->refreshOutputInfo();  // the tab is selected while the window is hidden
    EXPECT_TRUE(prompt.asked.isEmpty());
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt.asked.isEmpty());  // not under the splash screen
    splash.close();
    QElapsedTimer clock;
    clock.start();
    while (prompt.asked.isEmpty() && clock.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, noDriveNoticeText());
    panel->hide();
    panel->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.asked.size(), 1);
}

// Fault: the variable-bit-rate summary (seven lines) was cut off by the tag options.
TEST_F(CdForms, OutputSummaryFitsAboveTheTagOptions) {
    clearEncodingSettings();
    Registry::WriteText(kSettingsKey, QStringLiteral("BitrateMethod"), QStringLiteral("VBR"));
    ImageEnv env(image);
    CdPanel panel;
    panel.show();
    panel.pressFormat(0);
    QLabel* summary = panel.outputFormat->labelInfo;
    ASSERT_EQ(summary->text().count(QLatin1Char('\n')), 6) << summary->text().toStdString();
    EXPECT_LE(summary->sizeHint().height(), summary->height());
    EXPECT_LE(summary->sizeHint().width(), summary->width());
    EXPECT_LE(panel.outputFormat->geometry().bottom(), panel.optionDefaultTags->geometry().top());
    for (QWidget* w : {static_cast<QWidget*>(panel.cmdQuery), static_cast<QWidget*>(panel.cmdStart)})
        EXPECT_LE(w->geometry().bottom(), panel.height()) << w->objectName().toStdString();
    clearEncodingSettings();
}

// Fault: ripped files were always named trackNN, whatever the CD information said.
TEST_F(CdForms, FileNameChoiceIsRememberedAndHandedToTheJob) {
    ImageEnv env(image);
    RipOptions given;
    {
        CdPanel panel;
        ASSERT_NE(panel.cboFileNames, nullptr);
        ASSERT_EQ(panel.cboFileNames->count(), 3);
        EXPECT_EQ(panel.cboFileNames->currentText(), QStringLiteral("trackNN"));
        EXPECT_EQ(panel.cboFileNames->itemText(1), QStringLiteral("NN Title"));
        EXPECT_EQ(panel.cboFileNames->itemText(2), QStringLiteral("Artist - Album - NN - Title"));
        panel.cboFileNames->setCurrentIndex(2);
    }
    CdPanel again;
    EXPECT_EQ(again.cboFileNames->currentIndex(), 2);
    again.runRipWindow = [&given](QWidget*, const QString&, const QList<int>&, const RipOptions& o) { given = o; };
    again.listTracks->item(0)->setCheckState(Qt::Checked);
    again.txtOutput->setText(dir.path());
    again.start();
    EXPECT_EQ(given.naming, RipNaming::ArtistAlbumNumberTitle);
    again.cboFileNames->setCurrentIndex(0);
    EXPECT_EQ(RememberedText(QStringLiteral("RipFileNames")), QStringLiteral("0"));
}
