/*
 * Draws the volume picture as two layered pixmaps: a background rebuilt on every resize, and a
 * transparent trace layer that meterTick() draws into. meterTick() asks LevelTrace for one step
 * and draws a column, red above the middle line and green below it. Mouse presses and drags go
 * through setFromY() and PercentAtY(), while the wheel and keys go through step(). Both paths
 * update the VolumeControl and emit volumeChanged with the new percent.
 */
#include "VolumePicture.h"

#include <QLinearGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace sonivex {

namespace {

// The project's own background: a dark panel with a faint middle line and volume steps.
QPixmap makeBackground(const QSize& size) {
    QPixmap p(size);
    QPainter g(&p);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0.0, QColor(34, 44, 58));
    fill.setColorAt(1.0, QColor(14, 20, 28));
    g.fillRect(p.rect(), fill);
    g.setPen(QColor(60, 76, 96));
    for (int i = 1; i < 10; ++i) {
        // The ticks sit at the tenths of the height: for a height of 100 they are at y = 10
        // through 90, nine ticks running from 8 to 3 pixels in from the right edge.
        const int y = size.height() * i / 10;
        g.drawLine(size.width() - 8, y, size.width() - 3, y);
    }
    g.setPen(QColor(70, 90, 112));
    // The -1 adjustments keep the one-pixel frame inside the pixmap.
    g.drawRect(p.rect().adjusted(0, 0, -1, -1));
    return p;
}

}  // namespace

VolumePicture::VolumePicture(VolumeControl& volume, LevelTrace& trace, QWidget* parent)
    : QWidget(parent), volume_(volume), trace_(trace) {
    setObjectName(QStringLiteral("PicVolume"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Volume (wheel, arrow keys)"));
    setFocusPolicy(Qt::StrongFocus);
}

void VolumePicture::resizeEvent(QResizeEvent*) {
    // A resize rebuilds the background and throws the trace away, because the trace layer must
    // match the new size.
    background_ = makeBackground(size());
    drawing_ = QPixmap(size());
    drawing_.fill(Qt::transparent);
}

void VolumePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
    p.drawPixmap(0, 0, drawing_);
    // Painting goes background, then trace, then the focus frame, so the frame is drawn on top of
    // the trace.
    if (hasFocus()) {
        // The keyboard's place must be seen: a bright frame inside the edge.
        p.setPen(QPen(QColor(63, 167, 201), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void VolumePicture::clearTrace() {
    drawing_.fill(Qt::transparent);
    update();
}

void VolumePicture::meterTick() {
    // The step says whether to wipe the layer (clear) and whether to draw one column at s.x
    // (draw). It can ask for both in one tick.
    const TraceStep s = trace_.tick(LevelTrace::currentPeak(), width(), height());
    if (s.clear) drawing_.fill(Qt::transparent);
    if (s.draw) {
        QPainter g(&drawing_);
        // The brightness is the level plus 155, capped at 255: a level of 50 gives 205, and 120 or
        // more gives 255.
        g.setPen(QColor(std::min(s.level + 155, 255), 0, 0));
        g.drawLine(s.x, s.mid, s.x, s.top);
        g.setPen(QColor(0, std::min(s.level + 155, 255), 0));
        g.drawLine(s.x, s.mid, s.x, s.mid + s.below);
    }
    // The widget repaints only when the layer actually changed.
    if (s.clear || s.draw) update();
}

void VolumePicture::setFromY(int y) {
    const std::optional<int> percent = PercentAtY(y, height());
    if (!percent) return;  // outside the picture
    volume_.setPercent(*percent);
    emit volumeChanged(*percent);
}

void VolumePicture::mousePressEvent(QMouseEvent* e) {
    const int y = static_cast<int>(e->position().y());
    // A press outside the vertical range neither sets the volume nor starts a drag. During a drag,
    // out-of-range y values still reach setFromY(), where PercentAtY() rejects them.
    if (y < 0 || y > height()) return;
    setFromY(y);
    dragging_ = true;
}

void VolumePicture::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_) setFromY(static_cast<int>(e->position().y()));
}

void VolumePicture::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void VolumePicture::step(int delta) {
    // No signal is sent when stepPercent() reports that nothing changed.
    if (!volume_.stepPercent(delta)) return;
    emit volumeChanged(volume_.percent());
}

void VolumePicture::wheelEvent(QWheelEvent* e) {
    // One notch (15 degrees) is 5 percent; fine-grained wheels add up to whole notches.
    wheelRest_ += e->angleDelta().y();
    // One notch is 120 eighths of a degree. Two events of 60 give 0 notches and then 1 notch (+5
    // percent). An event of -200 gives -1 notch with -80 left over, because integer division
    // truncates toward zero.
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches != 0) step(notches * 5);
    e->accept();
}

void VolumePicture::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: step(5); break;
    case Qt::Key_Down:
    case Qt::Key_Left: step(-5); break;
    case Qt::Key_PageUp: step(20); break;
    case Qt::Key_PageDown: step(-20); break;
    // Keys that are not volume keys go to the base class and are not accepted here.
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

void VolumePicture::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // The repaint shows or hides the focus frame.
    update();
}

void VolumePicture::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

}  // namespace sonivex
