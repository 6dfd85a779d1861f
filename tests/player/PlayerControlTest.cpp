// The control's own rules, without sound: time-code texts, the dispatch of notifications,
// property writes, and a player without an audio server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AudioOutput.h"
#include "CVireoCtrl.h"
#include "PlayerFixtures.h"
#include "PlayerMessages.h"
#include "PulseServer.h"

using namespace vireo;
using namespace sonivex::test;

namespace {

// Posts the notification to the control's receiver and runs the event loop at once, so the
// dispatch has finished before the caller looks at properties or spies; Qt takes ownership of the
// posted event.
void post(CVireoCtrl& c, const Notification& n) {
    QCoreApplication::postEvent(c.notificationReceiver(), new NotificationMessage(n));
    QCoreApplication::processEvents();
}

// The state value travels in the first byte, so only 0 to 255 can be carried; the tests use 0 to 4
// and 255.
Notification stateNote(int value) {
    Notification n;
    n.code = kNotifyState;
    n.bytes[0] = static_cast<quint8>(value);
    return n;
}

// Hours, minutes and seconds each take one byte, in that order.
Notification timeNote(int h, int m, int s) {
    Notification n;
    n.code = kNotifyTimecode;
    n.bytes[0] = static_cast<quint8>(h);
    n.bytes[1] = static_cast<quint8>(m);
    n.bytes[2] = static_cast<quint8>(s);
    return n;
}

// The duration travels in the first integer value, not in the bytes.
Notification durationNote(int seconds) {
    Notification n;
    n.code = kNotifyDuration;
    n.values[0] = seconds;
    return n;
}

}  // namespace

// The field count follows the reported length, not the time: 3599 seconds gives "00:05", 3600
// gives "00:12:34", and a length of 0 means no duration is known yet.
TEST(VireoTimeCode, TwoFieldsBelowAnHourThreeFromAnHour) {
    struct Case {
        int h, m, s, length;
        const char* text;
    } cases[] = {
        {0, 12, 34, 0, "12:34"},      // no duration reported yet
        {0, 0, 5, 3599, "00:05"},
        {0, 12, 34, 3600, "00:12:34"},
        {1, 2, 3, 7200, "01:02:03"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVireoCtrl::formatTimeCode(c.h, c.m, c.s, c.length), QString::fromLatin1(c.text)) << c.text;
}

// The order of posts matters: the same 0:01:02 reads "01:02" before any duration and "00:01:02"
// once a duration of 4000 seconds, at least an hour, is known.
TEST(VireoDispatch, NotificationsSetPropertiesAndFireEvents) {
    CVireoCtrl c;
    QSignalSpy states(&c, &CVireoCtrl::StateEvent);
    QSignalSpy times(&c, &CVireoCtrl::TimerCode);
    QSignalSpy positions(&c, &CVireoCtrl::PositionNow);

    post(c, timeNote(0, 1, 2));  // before any duration: two fields
    ASSERT_EQ(times.count(), 1);
    EXPECT_EQ(times.takeFirst().at(0).toString(), QStringLiteral("01:02"));

    post(c, durationNote(4000));
    EXPECT_EQ(c.TimeLength(), 4000);
    EXPECT_EQ(times.count(), 0);  // the duration fires nothing
    post(c, timeNote(0, 1, 2));
    EXPECT_EQ(times.takeFirst().at(0).toString(), QStringLiteral("00:01:02"));

    const char* texts[] = {"STOPPED", "PLAYING", "PAUSED", "EOF"};
    // Values 0 to 3 map to the four texts; each post fires exactly one StateEvent, and takeFirst
    // empties the spy for the next check.
    for (int v = 0; v < 4; ++v) {
        post(c, stateNote(v));
        EXPECT_EQ(c.State(), QString::fromLatin1(texts[v]));
        ASSERT_EQ(states.count(), 1);
        EXPECT_EQ(states.takeFirst().at(0).toString(), QString::fromLatin1(texts[v]));
    }
    // A state above 3 changes nothing and fires nothing.
    post(c, stateNote(4));
    // 255 is the largest value the state byte can hold.
    post(c, stateNote(255));
    EXPECT_EQ(c.State(), QStringLiteral("EOF"));
    EXPECT_EQ(states.count(), 0);

    // The position event passes both values as signal arguments, while the Position property keeps
    // only the first.
    Notification pos;
    pos.code = kNotifyPosition;
    pos.values[0] = 123;
    pos.values[1] = 400;
    post(c, pos);
    EXPECT_EQ(c.Position(), 123);
    ASSERT_EQ(positions.count(), 1);
    EXPECT_EQ(positions.at(0).at(0).toInt(), 123);
    EXPECT_EQ(positions.at(0).at(1).toInt(), 400);

    // Ignored codes: the acknowledgement and anything unknown.
    Notification ack;
    ack.code = kNotifyAck;
    post(c, ack);
    Notification unknown;
    unknown.code = 90;
    post(c, unknown);
    // Neither the acknowledgement nor the unknown code fires a signal, and the one earlier
    // position event is still the only one.
    EXPECT_EQ(states.count() + times.count(), 0);
    EXPECT_EQ(positions.count(), 1);
}

// A message numbered below the player's range never reaches the dispatch, even when it
// carries a notification.
TEST(VireoDispatch, MessagesBelowThePlayerRangeAreNotDispatched) {
    // The event type is one below kPlayerMessageBase; although it carries a PLAYING note, State
    // stays empty, so the receiver checks the type before reading any payload.
    class LowMessage : public QEvent {
    public:
        LowMessage() : QEvent(static_cast<QEvent::Type>(kPlayerMessageBase - 1)) {}
        Notification n = stateNote(1);
    };
    CVireoCtrl c;
    QSignalSpy states(&c, &CVireoCtrl::StateEvent);
    QCoreApplication::postEvent(c.notificationReceiver(), new LowMessage);
    QCoreApplication::processEvents();
    EXPECT_EQ(states.count(), 0);
    EXPECT_TRUE(c.State().isEmpty());
}

TEST(VireoProperties, WritesStoreAndMarkChangedAndNotificationsOverwrite) {
    CVireoCtrl c;
    EXPECT_FALSE(c.isModified());
    EXPECT_TRUE(c.FileName().isEmpty());
    EXPECT_EQ(c.TimeLength(), 0);
    EXPECT_TRUE(c.State().isEmpty());
    EXPECT_EQ(c.Position(), 0);
    // invoke with an argument writes the property and sets the modified flag, invoke without one
    // reads it back, and an unknown dispid returns an invalid value.
    c.invoke(dispidState, {QStringLiteral("PAUSED")});
    c.invoke(dispidPosition, {77});
    EXPECT_TRUE(c.isModified());
    EXPECT_EQ(c.invoke(dispidState).toString(), QStringLiteral("PAUSED"));
    EXPECT_EQ(c.property("Position").toInt(), 77);
    post(c, stateNote(0));
    EXPECT_EQ(c.State(), QStringLiteral("STOPPED"));
    EXPECT_FALSE(c.invoke(12345).isValid());
}

TEST(VireoAboutBox, GoesToTheHostsHandler) {
    QString title;
    // The handler is shared by every control and captures a local by reference, so it is cleared
    // right after use.
    CVireoCtrl::setAboutBoxHandler([&](const QString& t, const QString&) { title = t; });
    CVireoCtrl c;
    c.invoke(dispidAboutBox);
    CVireoCtrl::setAboutBoxHandler({});
    EXPECT_EQ(title, QStringLiteral("About Vireo Control"));
}

// No audio server at all: Play answers "STOPPED" at once and nothing hangs or crashes.
TEST(VireoWithoutServer, PlayReportsStoppedQuickly) {
    if (!haveProgram("lame")) {
        SONIVEX_SKIP_WITHOUT_ORACLE("lame is not installed");
    }
    QTemporaryDir dir;
    // The next line checks that no audio output is then available.
    pointPulseClientsAt(dir.path(), QString());
    EXPECT_FALSE(audioOutputAvailable());
    const QString mp3 = dir.filePath(QStringLiteral("a.mp3"));
    ASSERT_TRUE(makeLameMp3(mp3, 44100, 2, 1.0, {QStringLiteral("-b"), QStringLiteral("128")}));
    CVireoCtrl c;
    QSignalSpy states(&c, &CVireoCtrl::StateEvent);
    c.setFileName(mp3);
    c.MP3Open();
    QElapsedTimer t;
    t.start();
    c.MP3Play();
    // The wait allows 3000 ms but the limit checked after it is 2000 ms, so a late answer fails
    // the timing check instead of the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.count() > 0; }, 3000));
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(states.at(0).at(0).toString(), QStringLiteral("STOPPED"));
    // Stop and Close still run after the failed play, ending the test with the control closed.
    c.MP3Stop();
    c.MP3Close();
}
