// Files played one after another follow without a gap: a 440 Hz tone cut in two inside an
// MPEG frame, each half encoded by the program's own encoder, is recorded from the null
// sink's monitor as one continuous tone, through the play command and through the manager
// tab's automatic continuation; the manager moves to the second row when it is heard.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <cmath>
#include <vector>

#include "CVireoCtrl.h"
#include "ManagerPanel.h"
#include "PcmCompare.h"
#include "PlayerFixtures.h"
#include "PlaylistStore.h"
#include "ProgramRun.h"
#include "PulseFixture.h"
#include "PulseServer.h"
#include "Settings.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kToneFrames = 4 * kRate;
constexpr int kCut = 90001;           // not a multiple of the 1152 samples of a frame
constexpr int kWindow = kRate / 20;   // 50 ms either side of the seam
constexpr double kAmplitude = 16000;  // about -6 dBFS

double tone(long frame) { return kAmplitude * std::sin(2 * M_PI * 440.0 * frame / kRate); }

// Frames [from, to) of the tone as a 16-bit stereo WAV file.
bool writeToneWav(const QString& path, int from, int to) {
    QByteArray pcm;
    for (int i = from; i < to; ++i) {
        const auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lround(tone(i))));
        for (int c = 0; c < kChannels; ++c) putLe(pcm, v, 2);
    }
    return writeWav(path, pcm, kRate, kChannels);
}

// Root-mean-square difference (first channel) between `pcm` from frame `at` and the tone from
// frame `toneAt`, over `frames` frames.
double rmsFromTone(const std::vector<int16_t>& pcm, long at, long toneAt, long frames) {
    double sum = 0;
    for (long i = 0; i < frames; ++i) {
        const double d = pcm[static_cast<size_t>((at + i) * kChannels)] - tone(toneAt + i);
        sum += d * d;
    }
    return std::sqrt(sum / frames);
}

// Root-mean-square difference (first channel) between `a` from frame `aAt` and `b` from frame
// `bAt`, over `frames` frames.
double rmsBetween(const std::vector<int16_t>& a, long aAt, const std::vector<int16_t>& b, long bAt, long frames) {
    double sum = 0;
    for (long i = 0; i < frames; ++i) {
        const double d = static_cast<double>(a[static_cast<size_t>((aAt + i) * kChannels)]) -
                         b[static_cast<size_t>((bAt + i) * kChannels)];
        sum += d * d;
    }
    return std::sqrt(sum / frames);
}

// What the recording shows around the seam.
struct Seam {
    long endOfFirst = -1;   // recording frame after the first half's last
    long startOfSecond = -1;  // recording frame of the second half's first
    long gap() const { return startOfSecond - endOfFirst; }
};

// Finds the last 50 ms of the first half and the first 50 ms of the second in the recording
// (both as decoded, so they match exactly).
Seam locateSeam(const std::vector<int16_t>& rec, const std::vector<int16_t>& halves, long cut) {
    const size_t w = static_cast<size_t>(kWindow) * kChannels;
    const size_t seam = static_cast<size_t>(cut) * kChannels;
    Seam s;
    const long before = findStretch(rec, halves, seam - w, w, kChannels);
    const long after = findStretch(rec, halves, seam, w, kChannels);
    if (before >= 0) s.endOfFirst = static_cast<long>((before + w) / kChannels);
    if (after >= 0) s.startOfSecond = after / kChannels;
    return s;
}

// The halves are encoded by the program itself: lame is not needed.
class GaplessPlayback : public PulseFixture {
protected:
    GaplessPlayback() : PulseFixture(false) {}

    void SetUp() override {
        PulseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const QString a = dir_.filePath(QStringLiteral("first.wav")), b = dir_.filePath(QStringLiteral("second.wav")),
                      whole = dir_.filePath(QStringLiteral("whole.wav"));
        ASSERT_TRUE(writeToneWav(a, 0, kCut) && writeToneWav(b, kCut, kToneFrames) &&
                    writeToneWav(whole, 0, kToneFrames));
        const ProgramRun r = runTarnwick({QStringLiteral("convert"), QStringLiteral("--quiet"), QStringLiteral("-o"),
                                          dir_.path(), a, b, whole});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        first_ = dir_.filePath(QStringLiteral("first.mp3"));
        second_ = dir_.filePath(QStringLiteral("second.mp3"));
        int rate = 0, channels = 0;
        halves_ = decodeAll(first_, &rate, &channels);
        // The encoder's delay and padding are dropped: the first half decodes to its length.
        ASSERT_EQ(halves_.size(), static_cast<size_t>(kCut) * kChannels);
        const std::vector<int16_t> tail = decodeAll(second_, &rate, &channels);
        ASSERT_EQ(tail.size(), static_cast<size_t>(kToneFrames - kCut) * kChannels);
        halves_.insert(halves_.end(), tail.begin(), tail.end());
        whole_ = decodeAll(dir_.filePath(QStringLiteral("whole.mp3")), &rate, &channels);
        ASSERT_EQ(whole_.size(), static_cast<size_t>(kToneFrames) * kChannels);
    }

    // The recording is one continuous tone across the seam; returns where the seam is.
    Seam expectContinuous(const QByteArray& raw) {
        const std::vector<int16_t> rec = samples(raw);
        const Seam s = locateSeam(rec, halves_, kCut);
        EXPECT_GE(s.endOfFirst, 0) << "the end of the first half is not in the recording";
        EXPECT_GE(s.startOfSecond, 0) << "the start of the second half is not in the recording";
        if (s.endOfFirst < 0 || s.startOfSecond < 0) return s;
        std::printf("gap at the seam: %ld samples\n", s.gap());
        EXPECT_EQ(s.gap(), 0) << "samples between the halves (negative: lost)";
        // Around the seam the recording is the halves' decoding, sample for sample, and differs
        // from the tone no more than the tone encoded and decoded in one piece does there.
        const long from = s.endOfFirst - kWindow;
        if (from < 0 || static_cast<size_t>((s.endOfFirst + kWindow) * kChannels) > rec.size()) {
            ADD_FAILURE() << "the recording does not hold 50 ms either side of the seam";
            return s;
        }
        EXPECT_LE(rmsBetween(rec, from, halves_, kCut - kWindow, 2 * kWindow), 1.0);
        const double played = rmsFromTone(rec, from, kCut - kWindow, 2 * kWindow);
        const double inOnePiece = rmsFromTone(whole_, kCut - kWindow, kCut - kWindow, 2 * kWindow);
        std::printf("difference from the tone around the seam: %.2f (decoded in one piece: %.2f)\n", played,
                    inOnePiece);
        // One sample lost or added at the seam would put the second half out of phase (about
        // 1.4 times the difference).
        EXPECT_LE(played, 1.1 * inOnePiece + 16) << "a step at the seam";
        return s;
    }

    QString first_, second_;
    std::vector<int16_t> halves_;  // each half decoded, one after the other
    std::vector<int16_t> whole_;   // the whole tone encoded and decoded in one piece
};

}  // namespace

TEST_F(GaplessPlayback, PlayCommandJoinsTheHalves) {
    MonitorRecorder rec;
    ASSERT_TRUE(rec.start(kRate, kChannels));
    QProcess p;
    p.start(QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick"), {QStringLiteral("play"), first_, second_});
    ASSERT_TRUE(p.waitForStarted());
    p.closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        rec.collect();
        return p.state() == QProcess::NotRunning;
    }, 30000));
    QTest::qWait(200);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError(), QByteArray());
    expectContinuous(rec.stop());
}

TEST_F(GaplessPlayback, ManagerContinuesWithoutAGapAndMovesToTheRowWhenItIsHeard) {
    QDir(PlaylistFolder()).removeRecursively();
    EnsurePlaylistFolder();
    ASSERT_EQ(WritePlaylist(QStringLiteral("halves"), {first_, second_}), QString());
    programValues().autoPlayNext = true;
    CVireoCtrl player;
    ManagerPanel panel;
    panel.setPlayer(&player);
    QObject::connect(&player, &CVireoCtrl::TimerCode, &panel, &ManagerPanel::playerTimeCode);
    QObject::connect(&player, &CVireoCtrl::StateEvent, &panel, &ManagerPanel::playerState);
    panel.openMixer();
    ASSERT_EQ(panel.playlist().count(), 2);
    panel.playlist().setCurrentRow(0);
    panel.selectionChanged();

    MonitorRecorder rec;
    ASSERT_TRUE(rec.start(kRate, kChannels));
    // Where the recording was when the manager showed the second row.
    long recordedAtMove = -1;
    QString fileShown, nameShown;
    QObject::connect(&panel, &ManagerPanel::playbackChanged, &panel, [&] {
        if (recordedAtMove >= 0 || panel.playlist().currentRow() != 1) return;
        rec.collect();
        recordedAtMove = rec.data().size() / (2 * kChannels);
        fileShown = panel.playedPath();
        nameShown = panel.labelFileName->text();
    });
    panel.play();
    ASSERT_TRUE(panel.isPlaying());
    // Past the end of the second half (the list then starts again from the top).
    const qint64 tone = 1000LL * kToneFrames / kRate;
    QTest::qWait(500);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        rec.collect();
        return rec.data().size() / (2 * kChannels) > (recordedAtMove + kToneFrames - kCut + kRate / 2) &&
               recordedAtMove >= 0;
    }, static_cast<int>(tone) + 15000));
    panel.stopPlayback();
    const Seam s = expectContinuous(rec.stop());

    EXPECT_EQ(fileShown, second_);
    EXPECT_EQ(nameShown, QStringLiteral("second.mp3"));
    // The row moved when the seam was heard: not when the second file was opened (that is
    // while the first one's last quarter second or so still plays), and not long after.
    std::printf("row moved %ld samples after the seam was recorded\n", recordedAtMove - s.startOfSecond);
    EXPECT_GE(recordedAtMove, s.startOfSecond - kRate / 20);
    EXPECT_LE(recordedAtMove, s.startOfSecond + kRate / 5);
}

namespace {

// The control with a queued file, its events counted.
struct QueueRun {
    QStringList states;
    QStringList started;  // NextStarted names
    QList<qint64> lengths;
};

QueueRun playQueued(CVireoCtrl& c, const QString& first, const QString& queued,
                    const std::function<void(CVireoCtrl&, QueueRun&)>& meanwhile = {}) {
    QueueRun run;
    QObject::connect(&c, &CVireoCtrl::StateEvent, &c, [&run](const QString& s) { run.states << s; });
    QObject::connect(&c, &CVireoCtrl::NextStarted, &c, [&run](const QString& s) { run.started << s; });
    QObject::connect(&c, &CVireoCtrl::LengthNow, &c, [&run](qint64 ms) { run.lengths << ms; });
    c.setFileName(first);
    c.MP3Open();
    c.MP3Play();
    c.MP3Queue(queued);
    if (meanwhile) meanwhile(c, run);
    const bool ended = QTest::qWaitFor(
        [&] { return run.states.contains(QStringLiteral("EOF")) || run.states.endsWith(QStringLiteral("STOPPED")); },
        15000);
    EXPECT_TRUE(ended) << run.states.join(u',').toStdString();
    QTest::qWait(200);
    QObject::disconnect(&c, nullptr, &c, nullptr);
    return run;
}

class QueuedFiles : public PulseFixture {
protected:
    QString mp3(const QString& name, int rate, double seconds) {
        return PulseFixture::mp3(name, rate, 2, seconds, {QStringLiteral("-b"), QStringLiteral("128")});
    }
};

}  // namespace

// Queued files of the same or another sample rate follow; one that does not open is passed
// over (the first ends as usual); a stop forgets the queued file.
TEST_F(QueuedFiles, FollowReopenEndOrStop) {
    const QString a = mp3(QStringLiteral("a.mp3"), 44100, 0.8), b = mp3(QStringLiteral("b.mp3"), 44100, 0.8),
                  other = mp3(QStringLiteral("other.mp3"), 32000, 0.8);
    const QString missing = dir_.filePath(QStringLiteral("missing.mp3"));
    struct Case {
        const char* what;
        QString queued;
        QStringList started;
    } cases[] = {
        {"same format", b, {b}},
        {"another rate (the output reopens)", other, {other}},
        {"a file that does not open", missing, {}},
    };
    for (const Case& k : cases) {
        CVireoCtrl c;
        const QueueRun run = playQueued(c, a, k.queued);
        EXPECT_EQ(run.states, QStringList({QStringLiteral("PLAYING"), QStringLiteral("EOF")})) << k.what;
        EXPECT_EQ(run.started, k.started) << k.what;
        EXPECT_EQ(c.FileName(), k.started.isEmpty() ? a : k.started.first()) << k.what;
        // The length shown is the first file's, then the next one's once it is heard.
        EXPECT_EQ(run.lengths.size(), 1 + k.started.size()) << k.what;
    }

    CVireoCtrl c;
    const QueueRun stopped = playQueued(c, a, b, [](CVireoCtrl& control, QueueRun& run) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return run.states.contains(QStringLiteral("PLAYING")); }, 5000));
        QTest::qWait(300);
        control.MP3Stop();
    });
    EXPECT_EQ(stopped.states, QStringList({QStringLiteral("PLAYING"), QStringLiteral("STOPPED")}));
    EXPECT_TRUE(stopped.started.isEmpty());
    EXPECT_EQ(c.queuedFileName(), QString());
    // Played again after the stop, the file ends alone.
    QueueRun again;
    QObject::connect(&c, &CVireoCtrl::StateEvent, &c, [&again](const QString& s) { again.states << s; });
    QObject::connect(&c, &CVireoCtrl::NextStarted, &c, [&again](const QString& s) { again.started << s; });
    c.MP3Play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.states.contains(QStringLiteral("EOF")); }, 5000));
    EXPECT_TRUE(again.started.isEmpty());
}

// With gapless decoding off the files play as decoded, encoder delay and padding included:
// the pair lasts longer by both files' delay and padding.
TEST_F(QueuedFiles, GaplessSettingDecidesWhatIsPlayed) {
    const QString a = mp3(QStringLiteral("a.mp3"), 44100, 0.5), b = mp3(QStringLiteral("b.mp3"), 44100, 0.5);
    qint64 recorded[2] = {0, 0};
    for (int gapless = 0; gapless < 2; ++gapless) {
        MonitorRecorder rec;
        ASSERT_TRUE(rec.start(44100, 2));
        CVireoCtrl c;
        c.setGapless(gapless == 1);
        const QueueRun run = playQueued(c, a, b);
        ASSERT_EQ(run.started, QStringList({b}));
        const std::vector<int16_t> got = samples(rec.stop());
        long first = -1, last = -1;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != 0) {
                if (first < 0) first = static_cast<long>(i);
                last = static_cast<long>(i);
            }
        ASSERT_GE(first, 0);
        recorded[gapless] = (last - first) / 2;
    }
    // Each file: 576 + 528 + 1 samples of delay at least, and padding; both files, the
    // silent edges of the sound aside.
    std::printf("sounding samples: %lld as decoded, %lld gapless\n", static_cast<long long>(recorded[0]),
                static_cast<long long>(recorded[1]));
    EXPECT_GT(recorded[0] - recorded[1], 2 * 1105);
}

// A seek or a pause near the end of the first file: the queued one still follows, once.
TEST_F(QueuedFiles, SeekAndPauseNearTheSeam) {
    const QString a = mp3(QStringLiteral("a.mp3"), 44100, 2.0), b = mp3(QStringLiteral("b.mp3"), 44100, 0.6);
    CVireoCtrl c;
    const QueueRun sought = playQueued(c, a, b, [](CVireoCtrl& control, QueueRun& run) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return run.states.contains(QStringLiteral("PLAYING")); }, 5000));
        control.MP3Seek(380, 400);  // 0.1 s before the end: the next file opens at once
        QTest::qWait(30);
        control.MP3Seek(360, 400);  // back, while the next one waits to be heard
    });
    EXPECT_EQ(sought.started, QStringList({b}));
    EXPECT_EQ(sought.states.last(), QStringLiteral("EOF"));

    CVireoCtrl d;
    const QueueRun paused = playQueued(d, a, b, [](CVireoCtrl& control, QueueRun& run) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return run.states.contains(QStringLiteral("PLAYING")); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return control.positionMs() >= 1850; }, 5000));
        control.MP3Pause();
        QTest::qWait(800);
        EXPECT_TRUE(run.started.isEmpty()) << "the next file started while paused";
        control.MP3Play();
    });
    EXPECT_EQ(paused.started, QStringList({b}));
    EXPECT_EQ(paused.states, QStringList({QStringLiteral("PLAYING"), QStringLiteral("PAUSED"), QStringLiteral("PLAYING"),
                                          QStringLiteral("EOF")}));
}
