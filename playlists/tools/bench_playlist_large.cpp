// Times a large playlist in the manager tab (offscreen): loading the first playlist of the
// data folder until its first screen of rows is painted and until every row's file was read;
// then loading it again and scrolling to the end and back page by page (keys) and by the
// wheel while the rows are read; then the peak memory. Each paint of the grid is logged by the grid itself to
// stderr (SONIVEX_LOG_GRID_PAINT, set here); scripts/bench-playlist reads those lines.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdio>

#include "AppIdentity.h"
#include "ManagerPanel.h"
#include "PlaylistModel.h"
#include "vbalGrid.h"

namespace {

long long peakKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void key(QWidget* grid, int code) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &press);
}

void wheel(QWidget* viewport, int notches) {
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &e);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SONIVEX_LOG_GRID_PAINT", "1");
    QApplication app(argc, argv);
    sonivex::applyAppIdentity();

    QElapsedTimer timer;
    timer.start();
    sonivex::ManagerPanel panel;  // loads the first playlist
    panel.resize(620, 380);
    panel.show();
    sonivex::vbalGrid* grid = panel.gridmp3manage;
    grid->viewport()->repaint();
    const qint64 firstScreen = timer.elapsed();
    std::printf("rows %d, first screen painted after %lld ms\n", grid->Rows(), static_cast<long long>(firstScreen));
    while (panel.playlist().isFilling()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::printf("all rows read after %lld ms\n", static_cast<long long>(timer.elapsed()));
    std::fflush(stdout);

    // A click on another playlist and back: from the click to the first screen painted.
    if (panel.listProject->count() > 1) {
        panel.listProject->setCurrentRow(1);
        QCoreApplication::processEvents();
        timer.restart();
        panel.listProject->setCurrentRow(0);
        grid->viewport()->repaint();
        std::printf("clicked back to it: first screen painted after %lld ms\n", static_cast<long long>(timer.elapsed()));
    }

    // Loaded again, and scrolled while its rows are read.
    timer.restart();
    panel.loadPlaylist();
    std::fprintf(stderr, "scroll begins\n");

    // Page by page to the end and back with the keys, then with the wheel, each step painted.
    grid->setFocus();
    grid->setSelectedRow(1);
    QScrollBar* bar = grid->verticalScrollBar();
    int steps = 0;
    const auto step = [&](const auto& move) {
        move();
        QCoreApplication::processEvents();
        grid->viewport()->repaint();
        ++steps;
    };
    while (grid->SelectedRow() < grid->Rows()) step([&] { key(grid, Qt::Key_PageDown); });
    while (grid->SelectedRow() > 1) step([&] { key(grid, Qt::Key_PageUp); });
    while (bar->value() < bar->maximum()) step([&] { wheel(grid->viewport(), -3); });
    while (bar->value() > 0) step([&] { wheel(grid->viewport(), 3); });
    std::fprintf(stderr, "scroll ends\n");
    std::printf("reloaded and scrolled %d steps to the end and back (keys, then wheel) in %lld ms, %s\n", steps,
                static_cast<long long>(timer.elapsed()), panel.playlist().isFilling() ? "while rows were read" : "rows all read");
    std::printf("peak memory %lld kB\n", peakKilobytes());
    return 0;
}
