// The percentage bar of the job windows: white area, centred "N%" text in the bar colour, and
// the bar drawn with not-xor so that the covered part of the text shows inverted.
#pragma once
#include <QColor>
#include <QImage>

namespace sonivex {

void DrawProgress(QImage& area, double percent, const QColor& barColour);

}  // namespace sonivex
