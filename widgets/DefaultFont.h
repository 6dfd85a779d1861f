// The program's font ("Arial" 9, not bold, from its resource texts) applied to a window and its
// controls; controls designed with a smaller size of the same font keep theirs.
#pragma once
#include <QFont>
#include <QString>

class QWidget;

namespace sonivex {

// The program's resource texts 950 to 954 (font name, size, bold flag, two fallback names).
QString ResourceText(int number);

void ApplyDefaultFont(QWidget* window);

// The program's font as one QFont (the whole application uses it, plain dialogs too).
QFont ProgramFont();

}  // namespace sonivex
