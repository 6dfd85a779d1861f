#include "Prompt.h"

#include <cstdio>

namespace sonivex {
namespace {

class StderrPrompt final : public Prompt {
public:
    PromptAnswer ask(const PromptRequest& r) override {
        // No one to ask: report the text and take the answer that changes nothing.
        std::fprintf(stderr, "%s\n", r.text.toLocal8Bit().constData());
        switch (r.buttons) {
        case PromptButtons::Ok: return PromptAnswer::Ok;
        case PromptButtons::YesNo: return PromptAnswer::No;
        case PromptButtons::AbortRetryIgnore: return PromptAnswer::Abort;
        default: return PromptAnswer::Cancel;
        }
    }
};

StderrPrompt g_fallback;
Prompt* g_current = nullptr;

}  // namespace

Prompt& Prompt::instance() { return g_current ? *g_current : g_fallback; }

Prompt* Prompt::install(Prompt* prompt) {
    Prompt* previous = g_current;
    g_current = prompt;
    return previous;
}

PromptAnswer ask(const QString& text, PromptIcon icon, PromptButtons buttons, const QString& title) {
    return Prompt::instance().ask(PromptRequest{text, icon, buttons, title});
}

void inform(const QString& text, PromptIcon icon, const QString& title) {
    Prompt::instance().ask(PromptRequest{text, icon, PromptButtons::Ok, title});
}

void ShowLinkMessage(const QString& text, const QString& linkCaption, const QString& linkTarget) {
    PromptRequest r{text, PromptIcon::Information, PromptButtons::Ok, QStringLiteral("Sonivex Message")};
    r.linkCaption = linkCaption;
    r.linkTarget = linkTarget;
    Prompt::instance().ask(r);
}

QString defaultPromptTitle() { return QStringLiteral("Tarnwick"); }

}  // namespace sonivex
