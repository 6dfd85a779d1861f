#include "GradientScrollBar.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace sonivex {

namespace {
constexpr int kThumbWidth = 10;
}

GradientScrollBar::GradientScrollBar(QWidget* parent) : QWidget(parent) {
    setMinimumSize(40, 12);
    setCursor(Qt::PointingHandCursor);
}

void GradientScrollBar::setValue(int value) {
    if (value > max_) value = max_;
    if (value < min_) value = min_;
    value_ = value;
    emit changed();
    update();
}

// The thumb's place covers the whole track from 0 to Max; Min only limits where it may go.
QRect GradientScrollBar::thumbRect() const {
    const int span = width() - kThumbWidth;
    const double f = max_ > 0 ? qBound(0.0, double(value_) / max_, 1.0) : 0.0;
    return QRect(int(f * span), 0, kThumbWidth, height());
}

int GradientScrollBar::valueAt(int x) const {
    const int span = qMax(1, width() - kThumbWidth);
    return int(double(x - kThumbWidth / 2) / span * max_ + 0.5);
}

void GradientScrollBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient track(0, 0, width(), 0);
    track.setColorAt(0.0, QColor(16, 80, 128));
    track.setColorAt(1.0, QColor(150, 200, 235));
    p.fillRect(rect().adjusted(0, height() / 4, 0, -height() / 4), track);
    const QRect thumb = thumbRect();
    QLinearGradient knob(thumb.topLeft(), thumb.bottomLeft());
    knob.setColorAt(0.0, QColor(250, 250, 250));
    knob.setColorAt(1.0, QColor(150, 150, 160));
    p.fillRect(thumb, knob);
    p.setPen(QColor(60, 60, 70));
    p.drawRect(thumb.adjusted(0, 0, -1, -1));
}

void GradientScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) setValue(valueAt(event->position().toPoint().x()));
}

void GradientScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) setValue(valueAt(event->position().toPoint().x()));
}

}  // namespace sonivex
