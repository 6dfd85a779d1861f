// The prompt service of the running program: a modal QMessageBox over the active window.
#pragma once
#include <QString>

#include "Prompt.h"

class QFont;
class QMessageBox;

namespace sonivex {

// The title the window manager shows for a window titled `title` (Qt adds the program's name).
QString ShownWindowTitle(const QString& title);
// The width a window needs to show `title` whole in its title bar.
int WidthForTitle(const QString& title, const QFont& font);
// Widens a message box so that its title is not cut.
void FitTitle(QMessageBox& box);

class MessageBoxPrompt final : public Prompt {
public:
    PromptAnswer ask(const PromptRequest& request) override;
};

}  // namespace sonivex
