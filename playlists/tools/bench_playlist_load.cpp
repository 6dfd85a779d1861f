// Times loading the first playlist of the data folder into the manager tab (offscreen) and
// reloading it (until the rows show, and until every row's file was read, with the processor
// time the process spent meanwhile), then adding 2,000 files to it as a drop adds them: until
// the rows show, and until every row's file was read. Run by scripts/bench-playlist and
// scripts/bench-tags with HOME pointed at a scratch folder.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

#include "AppIdentity.h"
#include "PlaylistModel.h"
#include "ManagerPanel.h"
#include "vbalGrid.h"

namespace {
// Processor time (user + system) of the whole process so far, in milliseconds.
qint64 cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    sonivex::applyAppIdentity();
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;

    QElapsedTimer timer;
    timer.start();
    sonivex::ManagerPanel panel;  // loads the first playlist
    const qint64 first = timer.elapsed();
    std::printf("playlist \"%s\": %d rows, first load %lld ms\n", panel.selectedPlaylist().toUtf8().constData(),
                panel.gridmp3manage->Rows(), static_cast<long long>(first));
    while (panel.playlist().isFilling()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int i = 0; i < runs; ++i) {
        const qint64 cpuBefore = cpuMs();
        timer.restart();
        panel.loadPlaylist();
        const qint64 shown = timer.elapsed();
        // A long list's files are read after it shows: until the last row is read. The loop
        // sleeps until the reader hands over rows, so that it takes no processor time itself.
        while (panel.playlist().isFilling()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 all = timer.elapsed();
        std::printf("reload %d: %lld ms, every row read after %lld ms, processor time %lld ms\n", i + 1,
                    static_cast<long long>(shown), static_cast<long long>(all),
                    static_cast<long long>(cpuMs() - cpuBefore));
    }

    QStringList many;
    const QStringList paths = panel.playlist().paths();
    for (int i = 0; many.size() < 2000 && !paths.isEmpty(); ++i) many << paths.at(i % paths.size());
    const int before = panel.gridmp3manage->Rows();
    timer.restart();
    panel.addOutsidePaths(many);
    const qint64 shown = timer.elapsed();
    while (panel.playlist().isFilling()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("add %lld files: rows shown after %lld ms, all read after %lld ms\n",
                static_cast<long long>(panel.gridmp3manage->Rows() - before), static_cast<long long>(shown),
                static_cast<long long>(timer.elapsed()));
    return 0;
}
