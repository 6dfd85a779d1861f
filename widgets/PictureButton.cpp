#include "PictureButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace sonivex {

PictureButton::PictureButton(const QPixmap& up, const QPixmap& hover, const QPixmap& down, QWidget* parent)
    : QAbstractButton(parent), up_(up), hover_(hover), down_(down) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

void PictureButton::setDown(bool down) {
    shownDown_ = down;
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap& pic = (shownDown_ || QAbstractButton::isDown()) ? down_ : hovered_ ? hover_ : up_;
    p.drawPixmap(rect(), pic);
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit mouseDown();
}

void PictureButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void PictureButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

}  // namespace sonivex
