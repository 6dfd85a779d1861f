#include "TerminalJobHost.h"

#include "CrashGuard.h"
#include "JobReport.h"
#include "RowJob.h"

namespace sonivex {

volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_terminated = 0;

namespace {
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onStopSignal(int signal) {
    g_interrupted = 1;
    if (signal != SIGINT) g_terminated = 1;
}
}  // namespace

StopSignalScope::StopSignalScope() {
    struct sigaction sa = {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &sa, &old_[i]);
}

StopSignalScope::~StopSignalScope() {
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &old_[i], nullptr);
}

CommandJobScope::CommandJobScope() { InstallCrashGuard(); }

CommandJobScope::~CommandJobScope() { RemoveCrashGuard(); }

TerminalJobHost::TerminalJobHost(int rowCount, int firstRow, bool bar)
    : rowCount_(rowCount),
      row_(firstRow - 1),
      barOnTerminal_(bar && !jobReportMode().quiet && isatty(STDERR_FILENO)),
      json_(jobReportMode().json) {
    job_.start();
}

void TerminalJobHost::setJobLine(const QString& text) {
    ++row_;
    source_.clear();
    destination_.clear();
    soundRow_ = 0;
    rowClock_.start();
    out("[%1/%2] %3", QString::number(row_), QString::number(rowCount_), text);
}

void TerminalJobHost::setSource(const QString& path) {
    source_ = path;
    if (barOnTerminal_) soundRow_ = SourceSeconds(path);
    out("  source:      %1", path);
}

void TerminalJobHost::setDestination(const QString& path) {
    destination_ = path;
    out("  destination: %1", path);
}

void TerminalJobHost::rowFinished(int, RowEnd end, const QString& result) {
    clearBar();
    const RowStatus status = end == RowEnd::Skipped ? RowStatus::Skipped
                             : result.isEmpty()     ? RowStatus::Done
                                                    : RowStatus::Failed;
    jobTally().add(status);
    soundDone_ += soundRow_;
    soundRow_ = 0;
    if (json_) {
        const double seconds = rowClock_.isValid() ? rowClock_.elapsed() / 1000.0 : 0.0;
        const QByteArray line = JsonRowLine(row_, source_, destination_, status,
                                            status == RowStatus::Skipped ? QStringLiteral("destination exists") : result,
                                            seconds);
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
        return;
    }
    if (end == RowEnd::Skipped) out("  result:      skipped (destination exists)");
    else out("  result:      %1", result.isEmpty() ? QStringLiteral("ok") : result);
}

void TerminalJobHost::showBatchProgress(int done, const QStringList& finished) {
    if (!barOnTerminal_) return;
    for (const QString& source : finished) soundDone_ += SourceSeconds(source);
    row_ = std::min(done + 1, rowCount_);
    total_ = rowCount_ > 0 ? done * 100 / rowCount_ : 0;
    file_ = total_;  // rows run side by side: the bar shows the whole batch
    drawBar();
}

void TerminalJobHost::drawBar() {
    if (!barOnTerminal_) return;
    const int width = 20;
    const int filled = std::clamp(file_, 0, 100) * width / 100;
    const QString words = BarLine(std::max(row_, 1), rowCount_, file_, total_, soundDone_ + soundRow_ * file_ / 100.0,
                                  job_.elapsed() / 1000.0);
    const QByteArray line = QStringLiteral("\r  [%1%2] %3")
                                .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char(' ')), words)
                                .toLocal8Bit();
    // A shorter line than the last one leaves no letters of it behind.
    const int shown = int(line.size()) - 1;
    std::fprintf(stderr, "%s%*s", line.constData(), std::max(0, barWidth_ - shown), "");
    std::fflush(stderr);
    barWidth_ = std::max(barWidth_, shown);
    barShown_ = true;
}

QString stoppedLine(const QString& keptPartialFile) { return jobStoppedText(keptPartialFile); }

int endJobCommand(const JobCommandEnd& end) {
    const QString line = end.stopped ? stoppedLine(end.keptPartialFile) : end.finishLine;
    const int status = end.stopped ? kStoppedExitStatus : end.succeeded ? 0 : 1;
    if (jobReportMode().json) {
        const QByteArray summary = JsonSummaryLine(jobTally(), end.stopped, status, line);
        std::fwrite(summary.constData(), 1, size_t(summary.size()), stdout);
    } else if (!line.isEmpty()) {
        std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    }
    std::fflush(stdout);
    return status;
}

}  // namespace sonivex
