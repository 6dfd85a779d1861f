// The skin: every picture of the main window painted in code from one colour scheme.
#pragma once
#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QString>

namespace sonivex::Skin {

enum class ButtonState { Up, Hover, Down };
enum class TopButton { WebPage, Minimise, Close };

// Colour scheme.
inline const QColor kNight(22, 34, 46);
inline const QColor kDeep(34, 52, 71);
inline const QColor kSteel(47, 74, 98);
inline const QColor kSteelHover(63, 106, 140);
inline const QColor kSteelDown(27, 45, 61);
inline const QColor kAccent(63, 167, 201);
inline const QColor kPanel(238, 242, 246);
inline const QColor kInk(29, 52, 71);
inline const QColor kMist(207, 224, 236);

QPixmap background(int width, int height);
QPixmap tabButton(const QString& caption, bool down, bool hover, int width, int height);
QPixmap pictureButton(const QString& caption, ButtonState state, int width, int height);
QPixmap topButton(TopButton kind, ButtonState state, int width, int height);
QPixmap splash(const QString& versionLine);
QPixmap aboutPicture(int width, int height);

// The skin's colours for every window of the program, the plain Qt dialogs too (message
// boxes, file and folder pickers): panel background, ink, accent selection.
QPalette palette();

}  // namespace sonivex::Skin
