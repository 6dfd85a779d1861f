/*
 * Keeps the program's remembered values as text in the settings store and parses them back into
 * positions, tab indexes and percentages. Each reader goes through RememberedText, so a missing
 * value arrives as "" and fails number parsing like any bad text. A stored number outside its
 * range is dropped: the window position then comes back empty, the tab becomes 0 and the volume
 * comes back empty. PlaceWindow is pure arithmetic on the saved corner and the screen rectangles,
 * and uses no stored values itself.
 */
#include "Remembered.h"

#include "Registry.h"

namespace sonivex {

QString RememberedText(const QString& name) {
    const QString text = Registry::ReadText(kSettingsKey, name);
    // The store's kMissing marker becomes "", so callers only need to test for empty text.
    return text == kMissing ? QString() : text;
}

void Remember(const QString& name, const QString& text) { Registry::WriteSetting(name, name, text); }

void Remember(const QList<std::pair<QString, QString>>& values) {
    if (!values.isEmpty()) Registry::WriteSettings(values.first().first, values);
}

std::optional<QPoint> RememberedWindowPosition() {
    bool okX = false, okY = false;
    const int x = RememberedText(RememberedName::WindowLeft).toInt(&okX);
    const int y = RememberedText(RememberedName::WindowTop).toInt(&okY);
    // Both coordinates must parse, so a stored left edge without a top edge gives no position at
    // all.
    if (!okX || !okY) return std::nullopt;
    return QPoint(x, y);
}

void RememberWindowPosition(const QPoint& topLeft) {
    Remember(RememberedName::WindowLeft, QString::number(topLeft.x()));
    Remember(RememberedName::WindowTop, QString::number(topLeft.y()));
}

int RememberedTab(int tabCount) {
    bool ok = false;
    const int tab = RememberedText(RememberedName::LastTab).toInt(&ok);
    // A stored 5 with tabCount 3 gives 0, as does unparsable text.
    return ok && tab >= 0 && tab < tabCount ? tab : 0;
}

std::optional<int> RememberedVolume() {
    bool ok = false;
    const int percent = RememberedText(RememberedName::Volume).toInt(&ok);
    if (!ok || percent < 0 || percent > 100) return std::nullopt;
    return percent;
}

void RememberVolume(int percent) { Remember(RememberedName::Volume, QString::number(percent)); }

QPoint PlaceWindow(const std::optional<QPoint>& saved, const QSize& size, const QList<QRect>& screens,
                   const QRect& primary) {
    if (saved) {
        // The title area is what the user grabs to move the window: it must be reachable.
        const QRect titleArea(*saved, QSize(size.width(), qMin(24, size.height())));
        for (const QRect& screen : screens) {
            const QRect seen = screen.intersected(titleArea);
            // Example: an 800x600 window has an 800x24 title area, so a screen must hold all 24
            // rows and at least 400 columns of it.
            if (seen.height() == titleArea.height() && seen.width() * 2 >= titleArea.width()) return *saved;
        }
    }
    // Centres the window on the primary screen: primary (0,0,1920x1080) has centre (959,539), and
    // size 800x600 has centre (399,299), so the window opens at (560,240).
    return primary.center() - QRect(QPoint(0, 0), size).center();
}

}  // namespace sonivex
