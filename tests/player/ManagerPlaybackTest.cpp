// The manager tab playing through the player: automatic continuation over a playlist,
// Stop, and the volume picture and level meter over the player's output.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "AudioOutput.h"
#include "CVireoCtrl.h"
#include "Files.h"
#include "ManagerFixture.h"
#include "ManagerPanel.h"
#include "PictureButton.h"
#include "PlayerFixtures.h"
#include "PlaylistStore.h"
#include "PulseServer.h"
#include "Remembered.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "vbalGrid.h"
#include "VolumePicture.h"

#include <QListWidget>

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Uses the fixture's three files of 0.8 s each, since fileSeconds is not overridden here.
class ManagerPlayback : public ManagerFixture {};

}  // namespace

TEST_F(ManagerPlayback, AutoPlayNextRepeatsFromTheTop) {
    programValues().autoPlayNext = true;
    panel_->play();
    EXPECT_TRUE(panel_->isPlaying());
    EXPECT_TRUE(panel_->cmdPlay->isShownDown());
    // played_ gets a row number at each PLAYING and each NextStarted, so four entries mean the
    // list ran past row 3 and began again; 15 s leaves room for three 0.8 s files and the restart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return played_.size() >= 4; }, 15000)) << played_.size();
    EXPECT_EQ(played_.mid(0, 4), QList<int>({1, 2, 3, 1}));
    // After the wrap the playing row is the first one again, index 0.
    EXPECT_EQ(panel_->playlist().currentRow(), 0);

    // Stop: playing ends, the timer text goes, the Play button comes up, the trace clears.
    panel_->stopPlayback();
    EXPECT_FALSE(panel_->isPlaying());
    EXPECT_TRUE(panel_->labelPlayTimer->text().isEmpty());
    EXPECT_FALSE(panel_->cmdPlay->isShownDown());
    EXPECT_FALSE(panel_->Timer1.isActive());
    // Snapshot of the starts so far: the 1.5 s wait is longer than one file, so any continuation
    // after Stop would add an entry.
    const int count = played_.size();
    QTest::qWait(1500);
    EXPECT_EQ(played_.size(), count) << "playback went on after Stop";
}

// Automatic continuation once stopped at a file that cannot be played, with Play pressed and
// nothing playing; playing random bytes directly showed nothing.
TEST_F(ManagerPlayback, FilesThatCannotBePlayedAreSkippedWithANotice) {
    ScriptedPrompt prompt;
    QByteArray noise(20000, '\0');
    // Overwrites row 2's MP3 with a fixed pattern of non-audio bytes, keeping its playlist entry
    // so the manager still tries to play it.
    for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    ASSERT_TRUE(writeFile(files_[1], noise));
    programValues().autoPlayNext = true;
    panel_->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return played_.size() >= 2; }, 15000)) << played_.size();
    // The unplayable row never reaches PLAYING or NextStarted, so played_ goes straight from row 1
    // to row 3.
    EXPECT_EQ(played_.mid(0, 2), QList<int>({1, 3}));
    EXPECT_EQ(panel_->labelComment->text(), QStringLiteral("1 file skipped"));
    EXPECT_TRUE(panel_->labelComment->toolTip().contains(files_[1])) << panel_->labelComment->toolTip().toStdString();
    // ScriptedPrompt records every question; during automatic continuation the only notice is the
    // comment label.
    EXPECT_TRUE(prompt.asked.isEmpty());  // passing over a file asks nothing
    panel_->stopPlayback();

    // Played directly: the user is told, and nothing pretends to play.
    panel_->playlist().setCurrentRow(1);
    panel_->selectionChanged();
    // Chosen directly, the bad row gives one prompt and play returns with nothing playing and the
    // Play button up.
    panel_->play();
    EXPECT_FALSE(panel_->isPlaying());
    EXPECT_FALSE(panel_->cmdPlay->isShownDown());
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_TRUE(prompt.asked[0].text.startsWith(QStringLiteral("Cannot play ") + files_[1] + QStringLiteral(": ")))
        << prompt.asked[0].text.toStdString();
    EXPECT_TRUE(panel_->labelComment->text().startsWith(QStringLiteral("Cannot play: ")));
}

TEST_F(ManagerPlayback, WithoutAutoPlayNextStopsAfterTheRow) {
    programValues().autoPlayNext = false;
    panel_->play();
    QStringList timer;
    // Connected after play, so it records the timer label as each TimerCode arrives during the one
    // row that plays.
    QObject::connect(&player_, &CVireoCtrl::TimerCode, panel_.get(),
                     [&](const QString&) { timer << panel_->labelPlayTimer->text(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return player_.State() == QLatin1String("EOF"); }, 5000));
    // 1.5 s past EOF is longer than a file, so a wrongly started next row would show up in
    // played_.
    QTest::qWait(1500);
    EXPECT_EQ(played_, QList<int>({1}));
    EXPECT_FALSE(panel_->isPlaying());
    EXPECT_FALSE(panel_->cmdPlay->isShownDown());
    EXPECT_TRUE(panel_->labelPlayTimer->text().isEmpty());
    // At some tick the label read 00:00, although it is empty once playback has ended.
    EXPECT_TRUE(timer.contains(QStringLiteral("00:00")));
    // After the end without continuation the meter timer keeps running until the next Stop.
    EXPECT_TRUE(panel_->Timer1.isActive());
    EXPECT_EQ(panel_->playlist().currentRow(), 0);
}

TEST_F(ManagerPlayback, VolumePictureSetsTheOutputVolume) {
    ASSERT_TRUE(panel_->PicVolume->isVisibleTo(panel_.get()));
    EXPECT_EQ(panel_->LabelVolume->text(), QStringLiteral("Volume: 100"));
    const int h = panel_->PicVolume->height();
    struct Case {
        int y;
        int percent;
    } cases[] = {{0, 100}, {h, 0}, {h / 2, 50}};
    for (const Case& c : cases) {
        QTest::mousePress(panel_->PicVolume, Qt::LeftButton, {}, QPoint(10, c.y));
        QTest::mouseRelease(panel_->PicVolume, Qt::LeftButton, {}, QPoint(10, c.y));
        EXPECT_EQ(panel_->LabelVolume->text(), QStringLiteral("Volume: %1").arg(c.percent)) << c.y;
        // The mixer volume is the percentage times 655, e.g. 50 % gives 32750.
        EXPECT_EQ(vireo::OutputMixer::volume(), c.percent * 655);
    }
    // A drag follows the mouse; positions outside the picture are ignored.
    QTest::mousePress(panel_->PicVolume, Qt::LeftButton, {}, QPoint(10, h));
    // Dragging with the button held to a quarter of the height from the top gives 100 - 25 = 75.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, h / 4.0), QPointF(10, h / 4.0), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(panel_->PicVolume, &move);
    EXPECT_EQ(panel_->LabelVolume->text(), QStringLiteral("Volume: 75"));
    QMouseEvent outside(QEvent::MouseMove, QPointF(10, h + 30.0), QPointF(10, h + 30.0), Qt::NoButton,
                        Qt::LeftButton, {});
    // A point 30 pixels below the picture leaves the volume at 75.
    QCoreApplication::sendEvent(panel_->PicVolume, &outside);
    EXPECT_EQ(panel_->LabelVolume->text(), QStringLiteral("Volume: 75"));
    QTest::mouseRelease(panel_->PicVolume, Qt::LeftButton, {}, QPoint(10, h));
    // OutputMixer is reached through static calls, so its volume outlives this panel and is reset
    // for later tests.
    vireo::OutputMixer::setVolume(vireo::OutputMixer::kVolumeMax);
}

// The volume once answered neither the wheel nor the keyboard, and was not kept between runs.
TEST_F(ManagerPlayback, VolumeFollowsWheelAndKeysAndIsRemembered) {
    VolumePicture* knob = panel_->PicVolume;
    EXPECT_EQ(knob->focusPolicy(), Qt::StrongFocus);
    auto wheel = [knob](int delta) {
        QWheelEvent e(QPointF(10, 10), knob->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, delta), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(knob, &e);
    };
    // One full notch down (-120) lowers the volume by 5, from 100 to 95.
    wheel(-120);
    EXPECT_EQ(panel_->LabelVolume->text(), QStringLiteral("Volume: 95"));
    wheel(-60);
    wheel(-60);  // two half notches make one
    EXPECT_EQ(panel_->LabelVolume->text(), QStringLiteral("Volume: 90"));
    QTest::keyClick(knob, Qt::Key_Down);
    // Down takes 5 (90 to 85) and PageDown takes 20 (85 to 65); Up adds 5 back to 70.
    QTest::keyClick(knob, Qt::Key_PageDown);
    EXPECT_EQ(panel_->LabelVolume->text(), QStringLiteral("Volume: 65"));
    QTest::keyClick(knob, Qt::Key_Up);
    EXPECT_EQ(panel_->LabelVolume->text(), QStringLiteral("Volume: 70"));
    // Ten PageUp steps would pass 100, and the value is clamped at 100.
    for (int i = 0; i < 10; ++i) QTest::keyClick(knob, Qt::Key_PageUp);
    EXPECT_EQ(panel_->LabelVolume->text(), QStringLiteral("Volume: 100"));  // kept within 0..100
    for (int i = 0; i < 3; ++i) QTest::keyClick(knob, Qt::Key_PageDown);
    // Three PageDown steps from 100 leave 40, i.e. 40 * 655 on the mixer.
    EXPECT_EQ(vireo::OutputMixer::volume(), 40 * 655);

    // Left at 40 %: the next run's manager opens at 40 %.
    panel_->shutdown();
    // With the live mixer back at its maximum, a 40 in the new panel can only come from the
    // remembered value.
    vireo::OutputMixer::setVolume(vireo::OutputMixer::kVolumeMax);
    ManagerPanel next;
    next.openMixer();
    EXPECT_EQ(next.LabelVolume->text(), QStringLiteral("Volume: 40"));
    EXPECT_EQ(vireo::OutputMixer::volume(), 40 * 655);
    // Resets the remembered volume so later runs start at 100.
    RememberVolume(100);
    vireo::OutputMixer::setVolume(vireo::OutputMixer::kVolumeMax);
}

TEST_F(ManagerPlayback, LevelMeterSeesTheSoundWhilePlaying) {
    programValues().autoPlayNext = false;
    int loudest = 0;
    QTimer probe;
    // Every 10 ms the probe keeps the highest peak the mixer reports while the file plays; the
    // meter must have seen sound above 3000.
    QObject::connect(&probe, &QTimer::timeout, [&] { loudest = std::max(loudest, vireo::OutputMixer::peak()); });
    probe.start(10);
    panel_->play();
    EXPECT_TRUE(panel_->Timer1.isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player_.State() == QLatin1String("EOF"); }, 5000));
    EXPECT_GT(loudest, 3000) << "the meter saw no sound";
    // Once the end is reached the peak must have fallen back to 0.
    EXPECT_EQ(vireo::OutputMixer::peak(), 0) << "the meter still shows sound after the end";
}

// No audio server: the mixer message once, the playlist list in the picture's place, and Play
// neither hangs nor crashes.
TEST(ManagerWithoutAudio, MixerMessageLayoutFallbackAndPlayDoesNotHang) {
    if (!haveProgram("lame")) {
        // makeLameMp3 needs the lame program to build the file.
        SONIVEX_SKIP_WITHOUT_ORACLE("lame is not installed");
    }
    QTemporaryDir dir;
    // Points PulseAudio clients at the temporary directory with an empty second argument, so
    // openMixer fails with the message checked below.
    pointPulseClientsAt(dir.path(), QString());
    const QString file = dir.filePath(QStringLiteral("a.mp3"));
    ASSERT_TRUE(makeLameMp3(file, 44100, 2, 0.5, {QStringLiteral("-b"), QStringLiteral("128")}));
    QDir(PlaylistFolder()).removeRecursively();
    EnsurePlaylistFolder();
    ASSERT_EQ(WritePlaylist(QStringLiteral("one"), {file}), QString());

    ScriptedPrompt prompt;
    CVireoCtrl player;
    ManagerPanel panel;
    panel.setPlayer(&player);
    QObject::connect(&player, &CVireoCtrl::StateEvent, &panel, &ManagerPanel::playerState);
    panel.openMixer();
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked.at(0).text, QStringLiteral("Couldn't open the mixer."));
    EXPECT_FALSE(panel.PicVolume->isVisibleTo(&panel));
    EXPECT_EQ(panel.LabelVolume->text(), QStringLiteral("Play List"));
    EXPECT_FALSE(panel.labelPlayListHeading->isVisibleTo(&panel));
    // Without the volume picture the playlist list runs down through the space the picture and its
    // label used.
    EXPECT_EQ(panel.listProject->geometry(), QRect(8, 20, 140, 162 + 122 + 22));
    EXPECT_EQ(panel.gridmp3manage->height(), 162 - 4);

    panel.playlist().setCurrentRow(0);
    panel.selectionChanged();
    QElapsedTimer t;
    t.start();
    panel.play();
    // play must return within a second even though no output can open; the player then settles in
    // STOPPED.
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.State() == QLatin1String("STOPPED"); }, 3000));
    // There is no mixer to meter, so the meter timer is not started.
    EXPECT_FALSE(panel.Timer1.isActive());  // no meter to run
    panel.stopPlayback();
    EXPECT_FALSE(panel.isPlaying());
}
