/*
 * Places a step's progress on a job's file bar and total bar, and holds the prompts that jobs put
 * through a JobHost: the stop confirmation, the overwrite question and their texts.
 */
#include "JobHost.h"

#include "mainbas.h"

namespace sonivex {

namespace {
int nearest(double x) { return int(RoundHalfEven(x)); }
}  // namespace

BarMap BarMap::forRow(const JobPosition& at, int scale) {
    BarMap m;
    // For row 3 of 4 with scale 100, the row starts at (3-1)/4*100 = 50 and gets a share of 100/4
    // = 25.
    m.totalBase = nearest(double(at.currentRow - 1) / at.rowCount * scale);
    m.totalShare = nearest(double(scale) / at.rowCount);
    return m;
}

int BarMap::fileValue(double fraction) const { return nearest(fileFrom + fraction * (fileTo - fileFrom)); }

// With that map, a file bar at 60 gives 50 + 25*60/100 = 65 on the total bar.
int BarMap::totalValue(int file) const { return nearest(totalBase + totalShare * file / 100.0); }

void StepBars::show(double fraction) {
    const int file = map_.fileValue(fraction);
    // Each bar is sent only when its whole percentage moved, which keeps host calls few.
    if (fileBar_.changed(file)) host_.setFileProgress(file);
    const int total = map_.totalValue(file);
    if (totalBar_.changed(total)) host_.setTotalProgress(total);
}

bool confirmStop(JobHost& host, const QString& question) {
    // Asks nothing when no cancel is pending.
    if (!host.cancelRequested()) return false;
    const PromptAnswer a = host.ask(PromptRequest{question, PromptIcon::Information, PromptButtons::YesNo, jobTitle()});
    if (a == PromptAnswer::Yes) {
        host.setCancelRequested(true);
        return true;
    }
    // A No clears the request, so the loop carries on and a later Cancel asks again.
    host.setCancelRequested(false);
    return false;
}

QString stopQuestionConverting() { return QStringLiteral("Really want to stop converting?"); }
QString stopQuestionCutting() { return QStringLiteral("Really want to stop cutting?"); }
QString stopQuestionCombining() { return QStringLiteral("Really want to stop combining?"); }
QString jobTitle() { return QStringLiteral("Sonivex"); }

PromptAnswer askOverwrite(JobHost& host, const QString& path, PromptButtons buttons) {
    return host.ask(PromptRequest{path + QStringLiteral(" existed, do you want to overwrite it?"),
                                  PromptIcon::Information, buttons, jobTitle()});
}

}  // namespace sonivex
