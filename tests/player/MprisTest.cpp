// Pause and resume in the manager (Space, the Play button), and the manager's playback as a
// media player on a private session bus, driven by playerctl and dbus-send and watched by
// dbus-monitor.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include "AudioFixtures.h"
#include "CVireoCtrl.h"
#include "ManagerFixture.h"
#include "ManagerPanel.h"
#include "MprisService.h"
#include "PictureButton.h"
#include "ScriptedPrompt.h"
#include "SessionBus.h"
#include "cMP3Info.h"
#include "vbalGrid.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

class LongManagerPlayback : public ManagerFixture {
protected:
    double fileSeconds() const override { return 8.0; }
    // Waits until the player reports `state` ("PLAYING", "PAUSED", ...).
    bool waitForState(const char* state) {
        return QTest::qWaitFor([&] { return player_.State() == QLatin1String(state); }, 5000);
    }
};

// The signals of the bus as dbus-monitor prints them, from the start of the watch.
class BusWatch {
public:
    bool start(const SessionBus& bus) {
        p_.setProcessEnvironment(bus.clientEnvironment());
        tieToParent(p_);
        p_.start(QStringLiteral("dbus-monitor"),
                 {QStringLiteral("--address"), bus.address(),
                  QStringLiteral("type='signal',interface='org.freedesktop.DBus.Properties'"),
                  QStringLiteral("type='signal',interface='org.mpris.MediaPlayer2.Player'")});
        p_.waitForStarted(5000);
        // It prints the name it was given once it watches.
        return QTest::qWaitFor([&] { return p_.bytesAvailable() > 0; }, 5000);
    }
    QString stop() {
        QTest::qWait(200);  // the last signals on their way
        p_.terminate();
        p_.waitForFinished(3000);
        return QString::fromLocal8Bit(p_.readAllStandardOutput());
    }
    // The values a property had in the PropertiesChanged signals, in order.
    static QStringList changes(const QString& log, const QString& property, const QString& type) {
        QStringList values;
        const QRegularExpression re(QStringLiteral("string \"%1\"\\s+variant\\s+%2 \"?([^\"\\n]*)\"?")
                                        .arg(QRegularExpression::escape(property), type));
        for (auto it = re.globalMatch(log); it.hasNext();) values << it.next().captured(1);
        return values;
    }
    // The positions (microseconds) of the Seeked signals, in order.
    static QList<qint64> seeks(const QString& log) {
        QList<qint64> values;
        const QRegularExpression re(QStringLiteral("member=Seeked\\s+int64 (-?\\d+)"));
        for (auto it = re.globalMatch(log); it.hasNext();) values << it.next().captured(1).toLongLong();
        return values;
    }

private:
    QProcess p_;
};

class MprisBus : public LongManagerPlayback {
protected:
    void SetUp() override {
        if (!SessionBus::available() || !haveProgram("playerctl") || !haveProgram("dbus-monitor")) {
            SONIVEX_SKIP_WITHOUT_ORACLE("dbus-daemon, dbus-send, dbus-monitor or playerctl is not installed");
        }
        LongManagerPlayback::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        QString why;
        ASSERT_TRUE(bus_.start(&why)) << why.toStdString();
        service_ = std::make_unique<MprisService>(bus_.connect(QStringLiteral("mpris")), *panel_);
        ASSERT_TRUE(service_->start());
        ASSERT_EQ(service_->serviceName(), QStringLiteral("org.mpris.MediaPlayer2.tarnwick"));
    }
    void TearDown() override {
        service_.reset();
        LongManagerPlayback::TearDown();
        bus_.stop();
    }

    QString playerctl(const QStringList& args, int* exitCode = nullptr) {
        return bus_.run(QStringLiteral("playerctl"), QStringList{QStringLiteral("-p"), QStringLiteral("tarnwick")} + args,
                        exitCode)
            .trimmed();
    }
    // Calls a method of the player interface (or `iface`) with dbus-send; its exit status.
    int call(const QString& method, const QStringList& args = {},
             const QString& iface = QStringLiteral("org.mpris.MediaPlayer2.Player")) {
        int rc = -1;
        bus_.run(QStringLiteral("dbus-send"),
                 QStringList{QStringLiteral("--print-reply"), QStringLiteral("--dest=org.mpris.MediaPlayer2.tarnwick"),
                             QStringLiteral("/org/mpris/MediaPlayer2"), iface + QLatin1Char('.') + method} +
                     args,
                 &rc);
        return rc;
    }
    // A property's value as dbus-send prints it, without "variant" and the type's name.
    QString property(const QString& name, const QString& iface = QStringLiteral("org.mpris.MediaPlayer2")) {
        static const QRegularExpression variant(QStringLiteral("^variant\\s+(?:(?:boolean|int64|double|string)\\s+)?"));
        return bus_.run(QStringLiteral("dbus-send"),
                        {QStringLiteral("--print-reply=literal"), QStringLiteral("--dest=org.mpris.MediaPlayer2.tarnwick"),
                         QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                         QStringLiteral("string:") + iface, QStringLiteral("string:") + name})
            .simplified()
            .remove(variant);
    }
    bool waitForStatus(const QString& status) {
        return QTest::qWaitFor([&] { return playerctl({QStringLiteral("status")}) == status; }, 8000);
    }
    double position() { return playerctl({QStringLiteral("position")}).toDouble(); }
    // playerctl quotes object paths.
    QString metadata(const QString& key) { return playerctl({QStringLiteral("metadata"), key}).remove(QLatin1Char('\'')); }

    SessionBus bus_;
    std::unique_ptr<MprisService> service_;
};

}  // namespace

TEST_F(LongManagerPlayback, SpacePausesASecondSpaceResumesAndPlayResumes) {
    vbalGrid* grid = panel_->gridmp3manage;
    QTest::keyClick(grid, Qt::Key_Space);  // nothing plays: Space plays the selected row
    ASSERT_TRUE(waitForState("PLAYING"));
    // A second of sound heard, as the player's time code tells (a busy machine may be slow to
    // start the output, and the window's own count runs ahead meanwhile).
    QStringList timeCodes;
    const auto watch = QObject::connect(&player_, &CVireoCtrl::TimerCode, [&](const QString& t) { timeCodes << t; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeCodes.contains(QStringLiteral("00:01")); }, 8000));
    QObject::disconnect(watch);

    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(waitForState("PAUSED"));
    EXPECT_TRUE(panel_->isPaused());
    EXPECT_FALSE(panel_->cmdPlay->isShownDown());
    EXPECT_TRUE(panel_->labelPlayTimer->text().endsWith(QStringLiteral("paused")))
        << panel_->labelPlayTimer->text().toStdString();
    const qint64 pausedAt = player_.positionMs();
    EXPECT_GE(pausedAt, 1000);
    QTest::qWait(700);
    EXPECT_EQ(player_.positionMs(), pausedAt) << "the position moved while paused";

    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(waitForState("PLAYING"));
    EXPECT_FALSE(panel_->isPaused());
    EXPECT_TRUE(panel_->cmdPlay->isShownDown());
    QTest::qWait(500);
    EXPECT_GT(player_.positionMs(), pausedAt) << "resumed from the start, not from the pause";

    // The Play button resumes the paused file where it stood, the same file.
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(waitForState("PAUSED"));
    const qint64 secondPause = player_.positionMs();
    panel_->cmdPlay->click();
    ASSERT_TRUE(waitForState("PLAYING"));
    EXPECT_GE(player_.positionMs(), secondPause);
    EXPECT_EQ(played_.last(), 1);
    EXPECT_EQ(player_.FileName(), files_[0]);

    // Stop while paused ends playing.
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(waitForState("PAUSED"));
    panel_->stopPlayback();
    EXPECT_FALSE(panel_->isPlaying());
    EXPECT_FALSE(panel_->isPaused());
    EXPECT_TRUE(panel_->labelPlayTimer->text().isEmpty());
}

TEST_F(MprisBus, PlayPauseNextSeekAndSetPositionWithEveryChangeAnnounced) {
    BusWatch watch;
    ASSERT_TRUE(watch.start(bus_));
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
    EXPECT_EQ(metadata(QStringLiteral("xesam:title")), QStringLiteral("Title 1"));  // the selected row

    playerctl({QStringLiteral("play")});
    ASSERT_TRUE(waitForStatus(QStringLiteral("Playing")));
    EXPECT_TRUE(panel_->isPlaying());
    EXPECT_EQ(metadata(QStringLiteral("mpris:trackid")), QStringLiteral("/org/tarnwick/track/0"));
    EXPECT_EQ(metadata(QStringLiteral("xesam:artist")), QStringLiteral("Artist 1"));
    EXPECT_EQ(metadata(QStringLiteral("xesam:album")), QStringLiteral("Album"));
    EXPECT_EQ(metadata(QStringLiteral("xesam:url")), QUrl::fromLocalFile(files_[0]).toString());
    EXPECT_NEAR(metadata(QStringLiteral("mpris:length")).toDouble(), 8e6, 0.2e6);

    // PlayPause pauses: the position stands still; again, and it goes on from there. First a
    // second of sound heard, as the player's time code tells (a busy machine may be slow to
    // start the output, and a pause tells the place where the sound stopped).
    QStringList timeCodes;
    const auto heard = QObject::connect(&player_, &CVireoCtrl::TimerCode, [&](const QString& t) { timeCodes << t; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeCodes.contains(QStringLiteral("00:01")); }, 8000));
    QObject::disconnect(heard);
    ASSERT_EQ(call(QStringLiteral("PlayPause")), 0);
    ASSERT_TRUE(waitForStatus(QStringLiteral("Paused")));
    EXPECT_TRUE(waitForState("PAUSED"));
    const double pausedAt = position();
    EXPECT_GT(pausedAt, 0.5);
    QTest::qWait(600);
    EXPECT_DOUBLE_EQ(position(), pausedAt);
    playerctl({QStringLiteral("play-pause")});
    ASSERT_TRUE(waitForStatus(QStringLiteral("Playing")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return position() > pausedAt + 0.3; }, 3000));

    // Next: the second row plays, and the metadata is the second file's.
    playerctl({QStringLiteral("next")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return metadata(QStringLiteral("xesam:title")) == QStringLiteral("Title 2"); },
                                8000));
    EXPECT_EQ(metadata(QStringLiteral("mpris:trackid")), QStringLiteral("/org/tarnwick/track/1"));
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player_.FileName() == files_[1]; }, 3000));

    // SetPosition for the playing track moves there; for another track it does nothing.
    ASSERT_EQ(call(QStringLiteral("SetPosition"),
                   {QStringLiteral("objpath:/org/tarnwick/track/1"), QStringLiteral("int64:5000000")}),
              0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return position() >= 5.0 && position() < 6.5; }, 3000)) << position();
    ASSERT_EQ(call(QStringLiteral("SetPosition"),
                   {QStringLiteral("objpath:/org/tarnwick/track/0"), QStringLiteral("int64:1000000")}),
              0);
    QTest::qWait(300);
    EXPECT_GE(position(), 5.0);

    // Seek is relative; before the start is the start.
    playerctl({QStringLiteral("position"), QStringLiteral("2-")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return position() >= 3.0 && position() < 4.8; }, 3000)) << position();
    ASSERT_EQ(call(QStringLiteral("Seek"), {QStringLiteral("int64:-60000000")}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return position() < 1.0; }, 3000)) << position();

    playerctl({QStringLiteral("previous")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return metadata(QStringLiteral("xesam:title")) == QStringLiteral("Title 1"); },
                                8000));
    playerctl({QStringLiteral("stop")});
    ASSERT_TRUE(waitForStatus(QStringLiteral("Stopped")));
    EXPECT_FALSE(panel_->isPlaying());

    const QString log = watch.stop();
    EXPECT_EQ(BusWatch::changes(log, QStringLiteral("PlaybackStatus"), QStringLiteral("string")),
              QStringList({QStringLiteral("Playing"), QStringLiteral("Paused"), QStringLiteral("Playing"),
                           QStringLiteral("Stopped")}))
        << log.toStdString();
    QStringList titles = BusWatch::changes(log, QStringLiteral("xesam:title"), QStringLiteral("string"));
    titles.removeDuplicates();  // the length read by the player refines a track's map once
    EXPECT_EQ(titles, QStringList({QStringLiteral("Title 1"), QStringLiteral("Title 2")})) << log.toStdString();
    EXPECT_TRUE(BusWatch::changes(log, QStringLiteral("xesam:title"), QStringLiteral("string")).endsWith(
        QStringLiteral("Title 1")));
    const QList<qint64> seeks = BusWatch::seeks(log);
    ASSERT_EQ(seeks.size(), 3) << log.toStdString();
    EXPECT_EQ(seeks[0], 5000000);
    EXPECT_NEAR(static_cast<double>(seeks[1]), 3.2e6, 0.8e6);
    EXPECT_EQ(seeks[2], 0);
}

TEST_F(MprisBus, VolumeOpenUriRaiseQuitAndTheProgramsProperties) {
    int raised = 0, quitted = 0, controlled = 0;
    service_->raise = [&] { ++raised; };
    service_->quit = [&] { ++quitted; };
    service_->beforeControl = [&] { ++controlled; };
    EXPECT_EQ(property(QStringLiteral("Identity")), QStringLiteral("Sonivex"));
    EXPECT_EQ(property(QStringLiteral("DesktopEntry")), QStringLiteral("tarnwick"));
    EXPECT_EQ(property(QStringLiteral("CanQuit")), QStringLiteral("true"));
    EXPECT_EQ(property(QStringLiteral("HasTrackList")), QStringLiteral("false"));
    EXPECT_TRUE(property(QStringLiteral("SupportedUriSchemes")).contains(QStringLiteral("file")));
    EXPECT_EQ(property(QStringLiteral("CanControl"), QStringLiteral("org.mpris.MediaPlayer2.Player")),
              QStringLiteral("true"));

    playerctl({QStringLiteral("volume"), QStringLiteral("0.5")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel_->volumePercent() == 50; }, 3000));
    EXPECT_EQ(panel_->LabelVolume->text(), QStringLiteral("Volume: 50"));
    EXPECT_EQ(playerctl({QStringLiteral("volume")}).toDouble(), 0.5);
    panel_->setVolumePercent(100);

    // A file: URI is added to the playlist and plays.
    const QString extra = dir_.filePath(QStringLiteral("extra.mp3"));
    QStringList extraTags = tags(9);
    ASSERT_TRUE(makeLameMp3(extra, 44100, 2, 3.0, extraTags));
    ASSERT_EQ(call(QStringLiteral("OpenUri"), {QStringLiteral("string:") + QUrl::fromLocalFile(extra).toString()}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player_.FileName() == extra && panel_->isPlaying(); }, 8000));
    EXPECT_EQ(panel_->playlist().count(), 4);
    EXPECT_EQ(panel_->playlist().path(3), extra);
    EXPECT_TRUE(QTest::qWaitFor([&] { return metadata(QStringLiteral("xesam:title")) == QStringLiteral("Title 9"); },
                                3000));
    // Other schemes are refused with an error.
    EXPECT_NE(call(QStringLiteral("OpenUri"), {QStringLiteral("string:http://example.invalid/a.mp3")}), 0);
    QTest::qWait(200);
    EXPECT_EQ(panel_->playlist().count(), 4);
    EXPECT_GE(controlled, 1);

    EXPECT_EQ(call(QStringLiteral("Raise"), {}, QStringLiteral("org.mpris.MediaPlayer2")), 0);
    EXPECT_EQ(call(QStringLiteral("Quit"), {}, QStringLiteral("org.mpris.MediaPlayer2")), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1 && quitted == 1; }, 3000));
}

TEST(MprisWithoutBus, ADisconnectedBusIsRefusedQuietly) {
    ScriptedPrompt prompt;
    ManagerPanel panel;
    MprisService service(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                       QStringLiteral("no-bus")),
                         panel);
    EXPECT_FALSE(service.start());
    EXPECT_TRUE(service.serviceName().isEmpty());
    EXPECT_TRUE(prompt.asked.isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

// Going on without a gap, the bus hears of the next row when its sound is heard, not when its
// file was opened ahead.
TEST_F(MprisBus, NextRowIsAnnouncedWhenItIsHeard) {
    programValues().autoPlayNext = true;
    BusWatch watch;
    ASSERT_TRUE(watch.start(bus_));
    panel_->play();
    const auto title = [this] { return service_->metadata().value(QStringLiteral("xesam:title")).toString(); };
    // The last quarter second of the first row: the second file is open and decoding.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player_.positionMs() >= 7750; }, 12000));
    EXPECT_EQ(title(), QStringLiteral("Title 1"));
    EXPECT_EQ(panel_->playlist().currentRow(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return played_.size() >= 2; }, 3000));
    EXPECT_EQ(played_.mid(0, 2), QList<int>({1, 2}));
    EXPECT_EQ(title(), QStringLiteral("Title 2"));
    QTest::qWait(300);
    QStringList titles = BusWatch::changes(watch.stop(), QStringLiteral("xesam:title"), QStringLiteral("string"));
    titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
    EXPECT_EQ(titles, QStringList({QStringLiteral("Title 1"), QStringLiteral("Title 2")}));
}

// A file whose tag holds a front cover gives its picture as a private file named by
// mpris:artUrl; a file without one gives no art URL, and the picture's file goes with it.
TEST_F(MprisBus, TheFrontCoverIsNamedByAnArtUrlToAPrivateCopy) {
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    cMP3Info writer;
    writer.setFileName(files_[0]);
    writer.ReadMP3Header();
    writer.ReadTag();
    writer.setCover({png, QStringLiteral("image/png"), Id3v2Picture::kFrontCover, QString()});
    ASSERT_TRUE(writer.WriteTags(files_[0], Id3v2Write::Always)) << writer.WriteError().toStdString();

    panel_->playlist().setCurrentRow(0);
    const QString url = metadata(QStringLiteral("mpris:artUrl"));
    ASSERT_TRUE(url.startsWith(QStringLiteral("file:///"))) << url.toStdString();
    const QString art = QUrl(url).toLocalFile();
    EXPECT_TRUE(art.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/'))) << art.toStdString();
    EXPECT_TRUE(art.endsWith(QStringLiteral(".png"))) << art.toStdString();
    EXPECT_EQ(fileBytes(art), png);
    EXPECT_EQ(QFileInfo(QFileInfo(art).path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    // The second file has no picture: no art URL, and the copy is gone.
    panel_->playlist().setCurrentRow(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return metadata(QStringLiteral("xesam:title")) == QStringLiteral("Title 2"); },
                                3000));
    EXPECT_EQ(metadata(QStringLiteral("mpris:artUrl")), QString());
    EXPECT_FALSE(QFile::exists(art));

    // Back to the first; then the service goes and takes its file with it.
    panel_->playlist().setCurrentRow(0);
    EXPECT_EQ(metadata(QStringLiteral("mpris:artUrl")), url);
    EXPECT_TRUE(QFile::exists(art));
    service_.reset();
    EXPECT_FALSE(QFile::exists(art));
}
