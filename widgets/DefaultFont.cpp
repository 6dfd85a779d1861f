#include "DefaultFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QWidget>

namespace sonivex {
namespace {

// A family is usable when the font system has it or substitutes a compatible one for it.
bool usableFamily(const QString& name) {
    if (name.isEmpty()) return false;
    if (QFontDatabase::hasFamily(name)) return true;
    return !QFontInfo(QFont(name)).family().isEmpty();
}

}  // namespace

QString ResourceText(int number) {
    switch (number) {
    case 950: return QStringLiteral("Arial");
    case 951: return QStringLiteral("9");
    case 952: return QStringLiteral("False");
    case 953: return QStringLiteral("Times New Roman");
    case 954: return QStringLiteral("System");
    default: return QString();
    }
}

QFont ProgramFont() {
    bool ok = false;
    int size = ResourceText(951).toInt(&ok);
    if (!ok || size <= 0) size = 9;
    QString name = ResourceText(950);
    if (!usableFamily(name)) name = ResourceText(953);
    if (!usableFamily(name)) name = ResourceText(954);
    QFont font(name);
    font.setPointSize(size);
    font.setBold(ResourceText(952) == QStringLiteral("True"));
    return font;
}

void ApplyDefaultFont(QWidget* window) {
    if (!window) return;
    bool ok = false;
    int size = ResourceText(951).toInt(&ok);
    if (!ok) size = 0;
    const bool bold = ResourceText(952) == QStringLiteral("True");
    QString name = ResourceText(950);
    if (!usableFamily(name)) name = ResourceText(953);
    if (!usableFamily(name)) name = ResourceText(954);

    QFont font = window->font();
    if (size > 0) font.setPointSize(size);
    font.setBold(bold);
    font.setFamily(name);
    window->setFont(font);

    for (QWidget* control : window->findChildren<QWidget*>()) {
        const QFont f = control->font();
        if (f.family() == name && f.pointSize() < size) continue;
        QFont g = f;
        if (size > 0) g.setPointSize(size);
        g.setFamily(name);
        g.setBold(bold);
        control->setFont(g);
    }
}

}  // namespace sonivex
