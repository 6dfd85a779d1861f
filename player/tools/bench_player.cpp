// Measures the player against a running sound server whose sink monitor parec can read
// (scripts/bench-player starts a private one): Play to first sound, Stop to silence, and the
// CPU share of the whole process while a file plays.
//   bench_player FILE.mp3 [RUNS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

#include "CVireoCtrl.h"

namespace {

// Reads the monitor and notes when the last chunk with sound arrived.
class Monitor {
public:
    explicit Monitor(const QElapsedTimer& clock) : clock_(clock) {
        QObject::connect(&rec_, &QProcess::readyReadStandardOutput, [this] { read(); });
        rec_.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("testsink.monitor"),
                                             QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                                             QStringLiteral("--channels=2"), QStringLiteral("--raw"),
                                             QStringLiteral("--latency-msec=2")});
        rec_.waitForStarted();
        QTest::qWait(300);
    }
    ~Monitor() {
        rec_.kill();
        rec_.waitForFinished();
    }
    qint64 lastSound() const { return lastSound_; }
    qint64 firstSoundAfter(qint64 t) const {
        for (qint64 s : soundTimes_)
            if (s >= t) return s;
        return -1;
    }

private:
    void read() {
        const QByteArray d = rec_.readAllStandardOutput();
        const auto* s = reinterpret_cast<const qint16*>(d.constData());
        for (int i = 0; i < d.size() / 2; ++i) {
            if (std::abs(s[i]) > 64) {
                lastSound_ = clock_.elapsed();
                soundTimes_.push_back(lastSound_);
                return;
            }
        }
    }
    const QElapsedTimer& clock_;
    QProcess rec_;
    qint64 lastSound_ = -1;
    std::vector<qint64> soundTimes_;
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_player FILE.mp3 [RUNS]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QElapsedTimer clock;
    clock.start();
    CVireoCtrl player;
    auto monitorOwner = std::make_unique<Monitor>(clock);
    Monitor& monitor = *monitorOwner;
    std::vector<double> starts, stops;
    for (int r = 0; r < runs; ++r) {
        player.setFileName(file);
        player.MP3Open();
        QTest::qWait(200);
        const qint64 play = clock.elapsed();
        player.MP3Play();
        if (!QTest::qWaitFor([&] { return monitor.firstSoundAfter(play) >= 0; }, 3000)) std::fprintf(stderr, "no sound heard\n");
        starts.push_back(monitor.firstSoundAfter(play) - play);
        QTest::qWait(1000);
        const qint64 stop = clock.elapsed();
        player.MP3Stop();
        QTest::qWait(600);
        stops.push_back(std::max<qint64>(0, monitor.lastSound() - stop));
        player.MP3Close();
        QTest::qWait(200);
    }
    // CPU while playing: ten seconds of the file from its start, without the monitor reader.
    monitorOwner.reset();
    player.setFileName(file);
    player.MP3Open();
    player.MP3Play();
    QTest::qWait(500);
    const double cpu0 = cpuSeconds();
    const qint64 t0 = clock.elapsed();
    QTest::qWait(10000);
    const double cpu = cpuSeconds() - cpu0;
    const double wall = (clock.elapsed() - t0) / 1000.0;
    player.MP3Stop();
    player.MP3Close();

    std::printf("play to first sound: median %.0f ms (", median(starts));
    for (double s : starts) std::printf(" %.0f", s);
    std::printf(" )\nstop to silence:     median %.0f ms (", median(stops));
    for (double s : stops) std::printf(" %.0f", s);
    std::printf(" )\nCPU while playing:   %.2f %% of one core (%.3f s in %.1f s, whole process)\n",
                100.0 * cpu / wall, cpu, wall);
    return 0;
}
