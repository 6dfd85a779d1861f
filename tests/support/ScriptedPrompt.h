// A prompt service for tests: answers questions from a script and records what was asked.
#pragma once
#include <QList>
#include <QString>
#include <deque>
#include <stdexcept>

#include "Prompt.h"

namespace sonivex::test {

class ScriptedPrompt final : public Prompt {
public:
    ScriptedPrompt() { previous_ = Prompt::install(this); }
    ~ScriptedPrompt() override { Prompt::install(previous_); }

    // Queue the answer for the next question.
    ScriptedPrompt& answer(PromptAnswer a) {
        answers_.push_back(a);
        return *this;
    }

    PromptAnswer ask(const PromptRequest& r) override {
        asked.append(r);
        if (answers_.empty()) {
            // A message with only an OK button needs no scripted answer.
            if (r.buttons == PromptButtons::Ok) return PromptAnswer::Ok;
            throw std::logic_error("unscripted question: " + r.text.toStdString());
        }
        const PromptAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    }

    QStringList texts() const {
        QStringList t;
        for (const auto& r : asked) t << r.text;
        return t;
    }
    bool allAnswersUsed() const { return answers_.empty(); }

    QList<PromptRequest> asked;

private:
    std::deque<PromptAnswer> answers_;
    Prompt* previous_ = nullptr;
};

}  // namespace sonivex::test
