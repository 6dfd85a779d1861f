// PicVolume: the picture in the manager tab's top-left corner. A press or drag sets the
// output volume, so do the mouse wheel and the arrow and page keys; while a file plays it
// shows the scrolling level trace over its background.
#pragma once
#include <QPixmap>
#include <QWidget>

#include "VolumeControl.h"

namespace sonivex {

class VolumePicture final : public QWidget {
    Q_OBJECT
public:
    VolumePicture(VolumeControl& volume, LevelTrace& trace, QWidget* parent = nullptr);

    // One meter tick with the output's current peak.
    void meterTick();
    // Clears the trace; the background stays.
    void clearTrace();

signals:
    // The volume was set from the mouse to this percent.
    void volumeChanged(int percent);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void setFromY(int y);
    void step(int delta);

    VolumeControl& volume_;
    LevelTrace& trace_;
    QPixmap background_;
    QPixmap drawing_;  // the trace, transparent where nothing was drawn
    bool dragging_ = false;
    int wheelRest_ = 0;  // eighths of a degree not yet turned into a step
};

}  // namespace sonivex
