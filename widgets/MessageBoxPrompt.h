// The prompt service of the running program: a modal QMessageBox over the active window.
#pragma once
#include "Prompt.h"

namespace sonivex {

class MessageBoxPrompt final : public Prompt {
public:
    PromptAnswer ask(const PromptRequest& request) override;
};

}  // namespace sonivex
