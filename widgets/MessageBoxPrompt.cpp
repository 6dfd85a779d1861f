#include "MessageBoxPrompt.h"

#include <QApplication>
#include <QMessageBox>

#include "FormMessagebox.h"

namespace sonivex {
namespace {

QMessageBox::Icon iconOf(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Critical: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons buttonsOf(PromptButtons b) {
    switch (b) {
    case PromptButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case PromptButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    default: return QMessageBox::Ok;
    }
}

PromptAnswer answerOf(int button) {
    switch (button) {
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Retry: return PromptAnswer::Retry;
    case QMessageBox::Abort: return PromptAnswer::Abort;
    case QMessageBox::Ignore: return PromptAnswer::Ignore;
    default: return PromptAnswer::Ok;
    }
}

}  // namespace

PromptAnswer MessageBoxPrompt::ask(const PromptRequest& r) {
    QWidget* owner = QApplication::activeWindow();
    if (!r.linkTarget.isEmpty()) {
        FormMessagebox box(r.text, r.linkCaption, r.linkTarget, owner);
        box.exec();
        return PromptAnswer::Ok;
    }
    QMessageBox box(iconOf(r.icon), r.title.isEmpty() ? defaultPromptTitle() : r.title, r.text,
                    buttonsOf(r.buttons), owner);
    return answerOf(box.exec());
}

}  // namespace sonivex
