// What the program remembers between runs in the settings store: the window's position, the
// last tab, each job tab's output folder (or file) and output format, and the volume.
#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <utility>

namespace sonivex {

// Value names in the settings store.
namespace RememberedName {
inline const QString WindowLeft = QStringLiteral("WindowLeft");
inline const QString WindowTop = QStringLiteral("WindowTop");
inline const QString LastTab = QStringLiteral("LastTab");
inline const QString ConvertOutputFolder = QStringLiteral("ConvertOutputFolder");
inline const QString SplitOutputFolder = QStringLiteral("SplitOutputFolder");
inline const QString JoinOutputFile = QStringLiteral("JoinOutputFile");
// What the convert tab makes of MP3 files. A name of its own: the buttons' old value under
// "ConvertOutputFormat" ("MP3" by default) changed nothing, and must not turn on re-encoding.
inline const QString ConvertMp3Output = QStringLiteral("ConvertMp3Output");
inline const QString SplitOutputFormat = QStringLiteral("SplitOutputFormat");
inline const QString JoinOutputFormat = QStringLiteral("JoinOutputFormat");
inline const QString Volume = QStringLiteral("Volume");
}  // namespace RememberedName

// The stored text, or "" when the value is missing.
QString RememberedText(const QString& name);
void Remember(const QString& name, const QString& text);
// Several values in one write of the settings file.
void Remember(const QList<std::pair<QString, QString>>& values);

// The saved top-left corner of the window, when both coordinates are stored as numbers.
std::optional<QPoint> RememberedWindowPosition();
void RememberWindowPosition(const QPoint& topLeft);
// The saved tab (0..tabCount-1), or 0.
int RememberedTab(int tabCount);

// The player's volume in percent (0..100) as last left, when one is stored.
std::optional<int> RememberedVolume();
void RememberVolume(int percent);

// Where a window of `size` opens: at `saved` when that keeps the window's title area (its
// top 24 pixels, at least half of its width) on one of `screens`; otherwise centred on `primary`.
QPoint PlaceWindow(const std::optional<QPoint>& saved, const QSize& size, const QList<QRect>& screens,
                   const QRect& primary);

}  // namespace sonivex
