#include "DrawProgress.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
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

    const QRect textBox(x, y, tw, th);
    const int filled = std::clamp(static_cast<int>(w * percent / 100.0), 0, w);
    // The text in the bar colour over the background, and in white over the filled part: two
    // clipped passes keep both halves of a digit crisp where the bar's edge crosses it.
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setClipRect(QRect(filled, 0, w - filled, h));
    p.setPen(barColour);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, text);
    if (filled > 0) {
        p.setClipRect(QRect(0, 0, filled, h));
        p.fillRect(QRect(0, 0, filled, h), barColour);
        p.setPen(Qt::white);
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, text);
    }
}

}  // namespace sonivex
