#include "ProgressArea.h"

#include <QPainter>

#include "DrawProgress.h"

namespace sonivex {

ProgressArea::ProgressArea(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(16);
}

void ProgressArea::setProgress(double percent, const QColor& colour) {
    if (percent == percent_ && colour == colour_) return;
    percent_ = percent;
    colour_ = colour;
    update();
}

QImage ProgressArea::picture() const {
    QImage image(size().isEmpty() ? QSize(1, 1) : size(), QImage::Format_RGB32);
    DrawProgress(image, percent_, colour_);
    return image;
}

void ProgressArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, picture());
    p.setPen(QColor(120, 130, 140));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace sonivex
