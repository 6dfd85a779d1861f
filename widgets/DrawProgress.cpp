#include "DrawProgress.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace sonivex {

void DrawProgress(QImage& area, double percent, const QColor& barColour) {
    if (area.isNull()) return;
    if (area.format() != QImage::Format_RGB32) area = area.convertToFormat(QImage::Format_RGB32);
    area.fill(Qt::white);
    QPainter p(&area);
    const int w = area.width();
    const int h = area.height();

    const long long shown = static_cast<long long>(std::floor(percent + 0.5));
    const QString text = QString::number(shown) + QLatin1Char('%');
    const QFontMetrics fm(p.font());
    const int tw = fm.horizontalAdvance(text);
    const int th = fm.height();
    const int x = static_cast<int>(std::lround(w / 2.0 - tw / 2.0));
    const int y = static_cast<int>(std::lround(h / 2.0 - th / 2.0));

    p.fillRect(QRect(x, y, tw, th), Qt::white);
    p.setPen(barColour);
    p.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignTop, text);

    const int filled = static_cast<int>(w * percent / 100.0);
    if (filled > 0) {
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.fillRect(QRect(0, 0, std::min(filled, w), h), barColour);
    }
}

}  // namespace sonivex
