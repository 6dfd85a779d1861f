// Every message box and question of the program goes through one injectable service:
// the real one shows a QMessageBox, tests and the command line answer from a script.
#pragma once
#include <QString>

namespace sonivex {

enum class PromptIcon { None, Information, Question, Warning, Critical };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct PromptRequest {
    QString text;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
    QString title;  // empty: the program's default title
    // An information box with a link below the text (ShowLinkMessage).
    QString linkCaption;
    QString linkTarget;
};

class Prompt {
public:
    virtual ~Prompt() = default;
    virtual PromptAnswer ask(const PromptRequest& request) = 0;

    // The process-wide service. Until one is installed, answers come from a fallback that
    // writes the text to standard error and gives the answer that changes nothing
    // (OK, No, Cancel or Abort); it never blocks.
    static Prompt& instance();
    // Installs `prompt` (not owned); nullptr restores the fallback. Returns the previous one.
    static Prompt* install(Prompt* prompt);
};

// Shorthands for the common cases.
PromptAnswer ask(const QString& text, PromptIcon icon, PromptButtons buttons,
                 const QString& title = QString());
void inform(const QString& text, PromptIcon icon = PromptIcon::None,
            const QString& title = QString());

// The information box with a clickable link, titled "Sonivex Message".
void ShowLinkMessage(const QString& text, const QString& linkCaption, const QString& linkTarget);

// The default message-box title.
QString defaultPromptTitle();

}  // namespace sonivex
