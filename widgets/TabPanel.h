// One of the main window's five tab panels. The window calls these when tabs switch and when
// it closes; each tab's own panel overrides what applies to it.
#pragma once
#include <QWidget>

namespace sonivex {

class TabPanel : public QWidget {
    Q_OBJECT
public:
    explicit TabPanel(QWidget* parent = nullptr) : QWidget(parent) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(238, 242, 246));
        setPalette(pal);
    }

    // Stops whatever this tab is playing (manager, split preview, CD).
    virtual void stopPlayback() {}
    // The tab was selected: refresh its encoding summary (convert, split, join; CD format).
    virtual void refreshOutputInfo() {}
    // The CD tab's one-second status refresh.
    virtual void refreshCdInfo() {}
    // The window is closing: release devices (mixer, level meter).
    virtual void shutdown() {}
    // The main window's player reported a time code or a state while this tab is shown.
    virtual void playerTimeCode(const QString& /*timestr*/) {}
    virtual void playerState(const QString& /*state*/) {}
};

}  // namespace sonivex
