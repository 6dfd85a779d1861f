// A tag's year box: four digits at most, so that what is typed is what the tag stores (the
// tag's year field holds four characters).
#pragma once

class QLineEdit;

namespace sonivex {

void MakeYearBox(QLineEdit* box);

}  // namespace sonivex
