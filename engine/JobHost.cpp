#include "JobHost.h"

namespace sonivex {

bool confirmStop(JobHost& host, const QString& question) {
    if (!host.cancelRequested()) return false;
    const PromptAnswer a = host.ask(PromptRequest{question, PromptIcon::Information, PromptButtons::YesNo, jobTitle()});
    if (a == PromptAnswer::Yes) {
        host.setCancelRequested(true);
        return true;
    }
    host.setCancelRequested(false);
    return false;
}

QString stopQuestionConverting() { return QStringLiteral("Really want to stop converting?"); }
QString stopQuestionCutting() { return QStringLiteral("Really want to stop cutting?"); }
QString stopQuestionCombining() { return QStringLiteral("Really want to stop combining?"); }
QString jobTitle() { return QStringLiteral("Sonivex"); }

}  // namespace sonivex
