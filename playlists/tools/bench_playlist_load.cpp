// Times loading the first playlist of the data folder into the manager tab (offscreen).
// Run by scripts/bench-playlist with HOME pointed at a scratch folder.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "AppIdentity.h"
#include "ManagerPanel.h"
#include "vbalGrid.h"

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
    for (int i = 0; i < runs; ++i) {
        timer.restart();
        panel.loadPlaylist();
        std::printf("reload %d: %lld ms\n", i + 1, static_cast<long long>(timer.elapsed()));
    }
    return 0;
}
