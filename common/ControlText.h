// Outside texts (discs, servers, CUE sheets) made safe to show: escape sequences must never
// reach a terminal.
#pragma once
#include <QString>

namespace sonivex {

// The text without control characters: line breaks and tabs become blanks, other control
// characters go.
QString WithoutControls(const QString& text);
// The text with every control character shown as "\xNN", for printing on a terminal.
QString EscapedControls(const QString& text);

}  // namespace sonivex
