#include "PictureButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "Skin.h"

namespace sonivex {

PictureButton* PictureButton::skinned(const QString& caption, const QRect& g, QWidget* parent, const QString& name) {
    using Skin::ButtonState;
    auto* b = new PictureButton(Skin::pictureButton(caption, ButtonState::Up, g.width(), g.height()),
                                Skin::pictureButton(caption, ButtonState::Hover, g.width(), g.height()),
                                Skin::pictureButton(caption, ButtonState::Down, g.width(), g.height()), parent);
    b->setGeometry(g);
    b->setObjectName(name);
    return b;
}

PictureButton::PictureButton(const QPixmap& up, const QPixmap& hover, const QPixmap& down, QWidget* parent)
    : QAbstractButton(parent), up_(up), hover_(hover), down_(down) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    resize(sizeHint());
}

void PictureButton::setDown(bool down) {
    shownDown_ = down;
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap& pic = (shownDown_ || QAbstractButton::isDown()) ? down_ : hovered_ ? hover_ : up_;
    if (!isEnabled()) p.setOpacity(0.45);
    p.drawPixmap(rect(), pic);
    if (hasFocus()) {
        p.setOpacity(1.0);
        QPen pen(Skin::kAccent);
        pen.setWidth(2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The same as a mouse click: buttons that act when the mouse goes down act too.
        if (!event->isAutoRepeat()) {
            emit mouseDown();
            click();
        }
        event->accept();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void PictureButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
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
