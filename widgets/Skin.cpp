#include "Skin.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace sonivex::Skin {
namespace {

QFont skinFont(int pointSize, bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

QPixmap canvas(int w, int h) {
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

void drawTitle(QPainter& p, int x, int y, int pointSize) {
    p.setFont(skinFont(pointSize, true));
    p.setPen(kAccent);
    p.drawText(x, y, QStringLiteral("S"));
    const int sw = p.fontMetrics().horizontalAdvance(QStringLiteral("S"));
    p.setPen(QColor(232, 241, 248));
    p.drawText(x + sw, y, QStringLiteral("onivex"));
}

}  // namespace

QPixmap background(int w, int h) {
    QPixmap pm(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, kNight);
    g.setColorAt(1, kDeep);
    p.fillRect(0, 0, w, h, g);

    // Title area: the name, a tag line and a row of equaliser bars.
    drawTitle(p, 14, 27, 17);
    p.setFont(skinFont(8, false));
    p.setPen(QColor(143, 179, 204));
    p.drawText(132, 26, QStringLiteral("MP3 manager  \u00b7  converter  \u00b7  CD ripper"));
    static const int bars[] = {6, 11, 16, 9, 13, 18, 12, 7, 14, 10};
    for (int i = 0; i < 10; ++i) {
        const int bh = bars[i];
        p.fillRect(QRect(470 + i * 7, 30 - bh, 4, bh), QColor(63, 167, 201, 90 + i * 12));
    }

    // Accent line under the tab row and the frame around the panel area.
    p.setPen(QPen(kAccent, 2));
    p.drawLine(10, 67, w - 10, 67);
    p.setPen(QPen(QColor(58, 88, 114), 1));
    p.setBrush(kPanel);
    p.drawRect(QRectF(9.5, 67.5, w - 19, h - 68 - 43 + 1));

    // Bottom band behind the picture buttons.
    p.fillRect(QRect(0, h - 38, w, 38), QColor(18, 28, 38, 160));
    p.setPen(QColor(58, 88, 114));
    p.drawLine(0, h - 38, w, h - 38);
    p.setFont(skinFont(7, false));
    p.setPen(QColor(110, 140, 162));
    p.drawText(QRect(10, h - 18, 150, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velmora"));
    return pm;
}

QPixmap tabButton(const QString& caption, bool down, bool hover, int w, int h) {
    QPixmap pm = canvas(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const qreal r = 6;
    path.moveTo(0.5, h + 1);
    path.lineTo(0.5, r);
    path.quadTo(0.5, 0.5, r, 0.5);
    path.lineTo(w - r, 0.5);
    path.quadTo(w - 0.5, 0.5, w - 0.5, r);
    path.lineTo(w - 0.5, h + 1);
    path.closeSubpath();
    QColor fill = down ? kPanel : hover ? kSteelHover : kSteel;
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, fill.lighter(down ? 100 : 118));
    g.setColorAt(1, fill);
    p.setPen(QPen(down ? kAccent : QColor(79, 115, 145), 1));
    p.setBrush(g);
    p.drawPath(path);
    p.setFont(skinFont(9, true));
    p.setPen(down ? kInk : kMist);
    p.drawText(QRect(0, 1, w, h), Qt::AlignCenter, caption);
    return pm;
}

QPixmap pictureButton(const QString& caption, ButtonState state, int w, int h) {
    QPixmap pm = canvas(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = state == ButtonState::Down ? kSteelDown : state == ButtonState::Hover ? kSteelHover : kSteel;
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, fill.lighter(125));
    g.setColorAt(1, fill);
    p.setPen(QPen(state == ButtonState::Hover ? kAccent : QColor(79, 115, 145), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    p.setFont(skinFont(8, true));
    p.setPen(state == ButtonState::Hover ? Qt::white : kMist);
    const int shift = state == ButtonState::Down ? 1 : 0;
    p.drawText(QRect(shift, shift, w, h), Qt::AlignCenter, caption);
    return pm;
}

QPixmap topButton(TopButton kind, ButtonState state, int w, int h) {
    QPixmap pm = canvas(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (state != ButtonState::Up) {
        const QColor bg = kind == TopButton::Close ? QColor(192, 57, 43) : kSteelHover;
        p.setPen(Qt::NoPen);
        p.setBrush(state == ButtonState::Down ? bg.darker(130) : bg);
        p.drawRoundedRect(QRectF(0, 0, w, h), 3, 3);
    }
    QPen pen(state == ButtonState::Up ? QColor(143, 179, 204) : Qt::white, 1.6);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF box(3.5, 3.5, w - 7, h - 7);
    switch (kind) {
    case TopButton::WebPage:
        p.drawEllipse(box);
        p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
        p.drawEllipse(QRectF(box.center().x() - box.width() / 4, box.top(), box.width() / 2, box.height()));
        break;
    case TopButton::Minimise:
        p.drawLine(QPointF(box.left(), box.bottom()), QPointF(box.right(), box.bottom()));
        break;
    case TopButton::Close:
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        break;
    }
    return pm;
}

QPixmap splash(const QString& versionLine) {
    const int w = 420, h = 220;
    QPixmap pm(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, kNight);
    g.setColorAt(1, kSteel);
    p.fillRect(0, 0, w, h, g);
    p.setPen(QPen(kAccent, 2));
    p.drawRect(QRectF(1, 1, w - 2, h - 2));
    drawTitle(p, 36, 100, 34);
    p.setFont(skinFont(10, false));
    p.setPen(kMist);
    p.drawText(38, 132, QStringLiteral("Play, tag, convert, split, join and rip."));
    p.setFont(skinFont(8, false));
    p.setPen(QColor(143, 179, 204));
    p.drawText(38, 190, versionLine);
    p.drawText(QRect(0, 176, w - 30, 20), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Loading\u2026"));
    return pm;
}

QPixmap aboutPicture(int w, int h) {
    QPixmap pm(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, kNight);
    g.setColorAt(1, kSteel);
    p.fillRect(0, 0, w, h, g);
    drawTitle(p, 18, h / 2 + 10, 22);
    return pm;
}

QPalette palette() {
    QPalette p;
    p.setColor(QPalette::Window, kPanel);
    p.setColor(QPalette::WindowText, kInk);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(246, 249, 251));
    p.setColor(QPalette::Text, kInk);
    p.setColor(QPalette::Button, kMist);
    p.setColor(QPalette::ButtonText, kInk);
    p.setColor(QPalette::Highlight, kSteel);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, kInk);
    p.setColor(QPalette::Link, QColor(16, 80, 128));
    p.setColor(QPalette::PlaceholderText, QColor(107, 107, 107));
    // Disabled texts stay readable (about 4.6:1 on the panel colour).
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(108, 114, 120));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(108, 114, 120));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(108, 114, 120));
    return p;
}

}  // namespace sonivex::Skin
