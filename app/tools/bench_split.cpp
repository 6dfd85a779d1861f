// Times `tarnwick split` inside one process, so that the figures are the cut's own and not
// the program's start-up (the same for both ways): the lossless cut and the re-encoding cut
// of the same segment, best wall and CPU time of RUNS rounds each, and their ratio.
//   bench_split FILE.mp3 START END OUTDIR [RUNS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "AppIdentity.h"
#include "CommandLine.h"
#include "SplitJoinCommands.h"
#include "TagSettings.h"

using namespace sonivex;

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Best {
    double wall = 1e30, cpu = 1e30;
};

// Runs the split with `extra` options RUNS times; the best times, or a negative wall time when
// a run failed.
Best timeSplit(const QStringList& args, int runs) {
    Best best;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer wall;
        const double cpu0 = cpuSeconds();
        wall.start();
        const int status = runCommand(kSplitCommand, args);
        const double w = double(wall.nsecsElapsed()) / 1e9, c = cpuSeconds() - cpu0;
        if (status != 0) return {-1, -1};
        best.wall = std::min(best.wall, w);
        best.cpu = std::min(best.cpu, c);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    applyAppIdentity();
    ApplyTagSettings();
    const QStringList a = app.arguments();
    if (a.size() < 5) {
        std::fprintf(stderr, "usage: bench_split FILE.mp3 START END OUTDIR [RUNS]\n");
        return 2;
    }
    const int runs = a.size() > 5 ? std::max(1, a[5].toInt()) : 3;
    const QStringList cut = {QStringLiteral("--start"), a[2], QStringLiteral("--end"), a[3], QStringLiteral("--overwrite"),
                             QStringLiteral("--quiet")};
    const Best lossless = timeSplit(cut + QStringList{QStringLiteral("-o"), a[4] + QStringLiteral("/lossless"), a[1]}, runs);
    const Best reencode = timeSplit(
        cut + QStringList{QStringLiteral("--reencode"), QStringLiteral("-o"), a[4] + QStringLiteral("/reencode"), a[1]}, runs);
    if (lossless.wall < 0 || reencode.wall < 0) {
        std::fprintf(stderr, "bench_split: a split failed\n");
        return 1;
    }
    std::printf("lossless split:    wall %.4f s, CPU %.4f s\n", lossless.wall, lossless.cpu);
    std::printf("re-encoding split: wall %.4f s, CPU %.4f s\n", reencode.wall, reencode.cpu);
    std::printf("ratio: %.1f times faster in wall time (target >= 50), %.1f in CPU time\n", reencode.wall / lossless.wall,
                reencode.cpu / lossless.cpu);
    return 0;
}
