// Playing through a private PulseAudio null sink: what the sink's monitor records equals
// the file's decoding, and the control's events, pause, seek and stop follow the sound.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>
#include <vector>

#include "AudioOutput.h"
#include "CVireoCtrl.h"
#include "PlaybackDecoder.h"
#include "PcmCompare.h"
#include "PlayerFixtures.h"
#include "PulseFixture.h"
#include "PulseServer.h"

using namespace sonivex::test;

namespace {

// Event's ms counts from the creation of the EventLog that made it.
struct Event {
    qint64 ms;
    QString kind;  // "state" or "time"
    QString text;
};

// Records every StateEvent and TimerCode with the time it arrived.
class EventLog {
public:
    // The clock starts here, so every Event's time is measured from the log's creation. Both
    // connections use the control as their context object.
    explicit EventLog(CVireoCtrl& c) {
        clock_.start();
        QObject::connect(&c, &CVireoCtrl::StateEvent, &c, [this](const QString& s) { add("state", s); });
        QObject::connect(&c, &CVireoCtrl::TimerCode, &c, [this](const QString& s) { add("time", s); });
    }
    QStringList states() const { return texts("state"); }
    QStringList times() const { return texts("time"); }
    // Only states at index `from` or later are searched. This lets a loop over several files wait
    // for this file's EOF without matching one that an earlier file left in the log.
    bool waitState(const QString& s, int ms, int from = 0) {
        return QTest::qWaitFor([&] { return states().indexOf(s, from) >= 0; }, ms);
    }
    const std::vector<Event>& all() const { return events_; }
    qint64 now() const { return clock_.elapsed(); }

private:
    // Events are appended in the order the slots run, and both kinds share this one vector; all()
    // returns it and is what the timing checks walk.
    void add(const char* kind, const QString& s) { events_.push_back({clock_.elapsed(), QString::fromLatin1(kind), s}); }
    QStringList texts(const char* kind) const {
        QStringList out;
        for (const Event& e : events_)
            if (e.kind == QLatin1String(kind)) out << e.text;
        return out;
    }
    QElapsedTimer clock_;
    std::vector<Event> events_;
};

class PlaybackTest : public PulseFixture {};

}  // namespace

TEST_F(PlaybackTest, RecordingEqualsDecodingAndEventsRunPlayingTimeEof) {
    const QString file = mp3(QStringLiteral("song.mp3"), 44100, 2, 3.5, {QStringLiteral("-b"), QStringLiteral("128")});
    int rate = 0, channels = 0;
    // rate and channels are taken from the last PCM frame decoded; the recorder below is opened
    // with the same 44100 Hz stereo.
    const std::vector<int16_t> ref = decodeAll(file, &rate, &channels);
    ASSERT_EQ(rate, 44100);
    ASSERT_EQ(channels, 2);

    MonitorRecorder rec;
    ASSERT_TRUE(rec.start(44100, 2));
    CVireoCtrl c;
    EventLog log(c);
    c.setFileName(file);
    c.MP3Open();
    c.MP3Play();
    ASSERT_TRUE(log.waitState(QStringLiteral("EOF"), 10000)) << log.states().join(u',').toStdString();
    // This gives the tail of the sound time to reach the sink's monitor before the recording is
    // stopped.
    QTest::qWait(300);
    const std::vector<int16_t> got = samples(rec.stop());
    EXPECT_EQ(log.states(), QStringList({QStringLiteral("PLAYING"), QStringLiteral("EOF")}));
    EXPECT_EQ(c.State(), QStringLiteral("EOF"));
    // The length is reported in whole seconds: 3 for this 3.5 s file.
    EXPECT_EQ(c.TimeLength(), 3);
    // One time code a second, in mm:ss, in order.
    EXPECT_EQ(log.times(), QStringList({QStringLiteral("00:00"), QStringLiteral("00:01"), QStringLiteral("00:02"),
                                        QStringLiteral("00:03")}));
    // The arrival of the first time code is the reference. "00:03" must come 3000 ± 300 ms after
    // it, which shows the codes are paced by real playback rather than decoding speed.
    qint64 first = -1;
    for (const Event& e : log.all()) {
        if (e.kind != QLatin1String("time")) continue;
        if (first < 0) first = e.ms;
        else if (e.text == QLatin1String("00:03")) {
            EXPECT_NEAR(e.ms - first, 3000, 300);
        }
    }

    // Align on a stretch one second in, compare from half a second to the end.
    const size_t stretchStart = 44100 * 2, stretchLength = 4410 * 2;
    // Sample 88200 is one second into the interleaved stereo reference. The stretch is 8820
    // samples, which is 0.1 s.
    ASSERT_GT(ref.size(), stretchStart + stretchLength);
    // findStretch steps by the channel count, so a match always starts on a frame boundary.
    const long at = findStretch(got, ref, stretchStart, stretchLength, 2);
    ASSERT_GE(at, 0) << "the recording does not contain the decoded sound";
    // Take at = 100000: offset = 100000 − 88200 = 11800, so ref[i] sits at got[i + 11800]. The
    // offset is negative if the recording began after the sound did.
    const long offset = at - static_cast<long>(stretchStart);  // recording index of ref[0]
    const size_t from = 22050 * 2;
    // The comparison starts half a second in (sample 44100). Its recording index must not fall
    // before the recording's start.
    ASSERT_GE(offset + static_cast<long>(from), 0);
    const size_t n = std::min(ref.size() - from, got.size() - (offset + from));
    // The recording may lose no more than two MPEG-1 layer III frames of 1152 samples per channel
    // at the end. That is 4608 interleaved samples.
    EXPECT_GT(n, ref.size() - from - 2 * 1152 * 2) << "the end of the file is missing from the recording";
    // With full scale 32767, 90 dB means a mean squared error under about 32767²/10⁹ ≈ 1.07. The
    // played sound must be nearly bit-exact to the decoding.
    EXPECT_GE(psnr(ref, from, got, offset + from, n), 90.0);
}

TEST_F(PlaybackTest, PauseHoldsTheTimeSeekMovesItStopEndsPlaying) {
    const QString file = mp3(QStringLiteral("long.mp3"), 44100, 2, 12.0, {QStringLiteral("-b"), QStringLiteral("128")});
    CVireoCtrl c;
    EventLog log(c);
    c.setFileName(file);
    c.MP3Open();
    c.MP3Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.times().contains(QStringLiteral("00:01")); }, 5000))
        << log.states().join(u',').toStdString() << " / " << log.times().join(u',').toStdString();

    c.MP3Pause();
    ASSERT_TRUE(log.waitState(QStringLiteral("PAUSED"), 2000));
    // The count of time codes is kept here. It must not grow during the 1.3 s pause that follows.
    const int timesAtPause = log.times().size();
    QTest::qWait(1300);
    EXPECT_EQ(log.times().size(), timesAtPause) << "the time code went on while paused";

    // Paused: the seek only moves (no PLAYING); 200/400 of 12 s is 6 s.
    c.MP3Seek(200, 400);
    QTest::qWait(300);
    EXPECT_EQ(log.states().last(), QStringLiteral("PAUSED"));
    c.MP3Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.times().contains(QStringLiteral("00:06")); }, 3000))
        << log.times().join(u',').toStdString();
    // Playback was paused near one second. The missing "00:03" shows that resuming went straight
    // to six seconds.
    EXPECT_FALSE(log.times().contains(QStringLiteral("00:03")));

    // Playing: pause, seek and resume; 300/400 is 9 s.
    const int statesBefore = log.states().size();
    c.MP3Seek(300, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.times().contains(QStringLiteral("00:09")); }, 3000));
    const QStringList after = log.states().mid(statesBefore);
    // A seek while playing shows up as a pause followed by playing again.
    EXPECT_EQ(after, QStringList({QStringLiteral("PAUSED"), QStringLiteral("PLAYING")}));
    // The missing "00:08" shows the position jumped from about seven seconds to nine without
    // playing through.
    EXPECT_FALSE(log.times().contains(QStringLiteral("00:08")));

    c.MP3Stop();
    ASSERT_TRUE(log.waitState(QStringLiteral("STOPPED"), 2000));
    const int timesAtStop = log.times().size();
    QTest::qWait(1200);
    EXPECT_EQ(log.times().size(), timesAtStop);
    // Stopping must never be reported as reaching the end of the file.
    EXPECT_FALSE(log.states().contains(QStringLiteral("EOF")));
    c.MP3Close();
}

TEST_F(PlaybackTest, ServerKilledMidPlayStopsWithinASecond) {
    const QString file = mp3(QStringLiteral("long.mp3"), 44100, 2, 10.0, {QStringLiteral("-b"), QStringLiteral("128")});
    CVireoCtrl c;
    EventLog log(c);
    c.setFileName(file);
    c.MP3Open();
    c.MP3Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.times().contains(QStringLiteral("00:01")); }, 5000))
        << log.states().join(u',').toStdString() << " / " << log.times().join(u',').toStdString();
    // The time is taken before the server is stopped, because stopping it may take a while.
    const qint64 killedAt = log.now();
    server_.stop(true);
    ASSERT_TRUE(log.waitState(QStringLiteral("STOPPED"), 3000)) << log.states().join(u',').toStdString();
    qint64 stoppedAt = -1;
    // The loop keeps the last STOPPED in the log, and it is measured against the moment of the
    // kill.
    for (const Event& e : log.all())
        if (e.kind == QLatin1String("state") && e.text == QLatin1String("STOPPED")) stoppedAt = e.ms;
    EXPECT_LE(stoppedAt - killedAt, 1000);
    // The control still takes commands.
    c.MP3Play();
    QTest::qWait(300);
    c.MP3Stop();
    c.MP3Close();
}

// Every kind of stream plays to its end at its own rate and channel count.
TEST_F(PlaybackTest, EveryStreamKindPlaysToItsEnd) {
    struct Kind {
        const char* name;
        const char* tool;
        int rate, channels;
        QStringList args;
    };
    // The list covers MPEG-1, 2 and 2.5 layer III at rates from 8 to 48 kHz in mono and stereo,
    // plus two layer II streams made by twolame.
    const Kind kinds[] = {
        {"mpeg1-l3-stereo-44k.mp3", "lame", 44100, 2, {"-b", "128"}},
        {"mpeg1-l3-mono-32k.mp3", "lame", 32000, 1, {"-b", "64", "-m", "m"}},
        {"mpeg1-l3-stereo-48k.mp3", "lame", 48000, 2, {"-b", "160"}},
        {"mpeg2-l3-stereo-22k.mp3", "lame", 22050, 2, {"-b", "64"}},
        {"mpeg2-l3-mono-16k.mp3", "lame", 16000, 1, {"-b", "32", "-m", "m"}},
        {"mpeg25-l3-mono-8k.mp3", "lame", 8000, 1, {"-b", "16", "-m", "m"}},
        {"mpeg25-l3-stereo-11k.mp3", "lame", 11025, 2, {"-b", "32"}},
        {"mpeg1-l2-stereo-48k.mp2", "twolame", 48000, 2, {"-b", "192"}},
        {"mpeg2-l2-mono-24k.mp2", "twolame", 24000, 1, {"-b", "64", "-m", "m"}},
    };
    // Without twolame the whole test is skipped, including the files lame could still make.
    if (!haveProgram("twolame")) {
        SONIVEX_SKIP_WITHOUT_ORACLE("twolame is not installed");
    }
    QStringList files;
    for (const Kind& k : kinds) {
        const QString path = dir_.filePath(QString::fromLatin1(k.name));
        const bool made = QLatin1String(k.tool) == QLatin1String("lame")
                              ? makeLameMp3(path, k.rate, k.channels, 1.5, k.args)
                              : makeTwolameMp2(path, k.rate, k.channels, 1.5, k.args);
        ASSERT_TRUE(made) << k.name;
        files << path;
    }
    const QString layer1 = QString::fromStdString(vectorsDir() + "/l1-fl1.bit");
    if (fileExists(layer1.toStdString())) files << layer1;

    CVireoCtrl c;
    EventLog log(c);
    for (const QString& f : files) {
        MonitorRecorder rec;
        // Every stream is recorded at 44100 Hz mono whatever its own format. Only the peak
        // loudness is judged from it.
        ASSERT_TRUE(rec.start(44100, 1));
        // This marks where this file's events begin, so the EOF wait and the state checks see only
        // this file.
        const int from = log.states().size();
        c.setFileName(f);
        c.MP3Open();
        const qint64 started = log.now();
        c.MP3Play();
        ASSERT_TRUE(log.waitState(QStringLiteral("EOF"), 8000, from)) << f.toStdString();
        const qint64 took = log.now() - started;
        const std::vector<int16_t> got = samples(rec.stop());
        EXPECT_EQ(log.states().mid(from), QStringList({QStringLiteral("PLAYING"), QStringLiteral("EOF")}))
            << f.toStdString();
        // The stream must not be decoded faster than real time. For example, a 1.5 s file
        // reporting a length of 1 must take at least 700 ms.
        EXPECT_GE(took, c.TimeLength() * 1000 - 300) << f.toStdString() << ": ended too soon";
        int peak = 0;
        for (int16_t s : got) peak = std::max(peak, std::abs(static_cast<int>(s)));
        // A peak above 1000 shows that real sound, not silence, reached the sink.
        EXPECT_GT(peak, 1000) << f.toStdString() << ": nothing was heard";
        c.MP3Stop();
        // The search starts past this file's PLAYING and EOF, so only a new STOPPED counts.
        ASSERT_TRUE(log.waitState(QStringLiteral("STOPPED"), 2000, from + 2));
        c.MP3Close();
    }
}

// Streams stopped together while the thread is too busy to run its events: their deletions
// fall due together, and deleting a stopped stream runs the thread's pending events. Each
// stream is deleted exactly once (a double deletion crashes here, or is reported under the
// address sanitizer), and the thread can still open streams afterwards.
TEST_F(PlaybackTest, StreamsStoppedTogetherAreEachDeletedOnce) {
    // This is 17640 zero bytes: 0.1 s of 16-bit stereo at 44100 Hz, at four bytes a frame.
    const QByteArray silence(44100 / 10 * 4, '\0');
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<vireo::AudioOutput>> outputs;
        for (int i = 0; i < 4; ++i) {
            outputs.push_back(vireo::createAudioOutput());
            ASSERT_TRUE(outputs.back()->open(44100, 2)) << "round " << round << ", stream " << i;
            outputs.back()->write(silence.constData(), silence.size());
        }
        // All four streams are destroyed at once, after each was opened and written to.
        outputs.clear();
        // The thread sleeps without running events, so the four deletions fall due together.
        // processEvents then runs them in one pass.
        QThread::msleep(1700);
        QCoreApplication::processEvents();
    }
    QTest::qWait(1800);
    // The retired outputs are released after the three rounds. A fresh stream must still open
    // afterwards.
    vireo::releaseRetiredOutputs();
    auto out = vireo::createAudioOutput();
    EXPECT_TRUE(out->open(44100, 2));
}
