#include "TerminalJobHost.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace sonivex {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void onInterrupt(int) { g_interrupted = 1; }

}  // namespace

InterruptAsStop::InterruptAsStop() {
    struct sigaction sa = {};
    sa.sa_handler = onInterrupt;
    sigaction(SIGINT, &sa, &old_);
}

InterruptAsStop::~InterruptAsStop() { sigaction(SIGINT, &old_, nullptr); }

bool TerminalJobHost::barOnTerminal() { return isatty(STDERR_FILENO); }

void TerminalJobHost::setJobLine(const QString& text) {
    ++row_;
    out("[%1/%2] %3", QString::number(row_), QString::number(rowCount_), text);
}

void TerminalJobHost::setSource(const QString& path) { out("  source:      %1", path); }
void TerminalJobHost::setDestination(const QString& path) { out("  destination: %1", path); }

void TerminalJobHost::setFileProgress(int percent) {
    file_ = percent;
    drawBar();
}

void TerminalJobHost::setTotalProgress(int percent) {
    total_ = percent;
    drawBar();
}

bool TerminalJobHost::cancelRequested() const { return cancel_ || g_interrupted; }

void TerminalJobHost::setCancelRequested(bool requested) {
    cancel_ = requested;
    g_interrupted = 0;
}

PromptAnswer TerminalJobHost::ask(const PromptRequest& r) {
    clearBar();
    const bool terminal = isatty(STDIN_FILENO);
    if (r.buttons == PromptButtons::Ok) {
        std::fprintf(stderr, "%s\n", r.text.toLocal8Bit().constData());
        return PromptAnswer::Ok;
    }
    const bool withCancel = r.buttons == PromptButtons::YesNoCancel;
    if (!terminal) {
        // Nobody to ask: overwrite nothing; a stop request (Ctrl-C) stops.
        std::fprintf(stderr, "%s %s\n", r.text.toLocal8Bit().constData(), withCancel ? "no" : "yes");
        return withCancel ? PromptAnswer::No : PromptAnswer::Yes;
    }
    for (;;) {
        std::fprintf(stderr, "%s [%s] ", r.text.toLocal8Bit().constData(), withCancel ? "y/n/c" : "y/n");
        std::fflush(stderr);
        std::string line;
        if (!std::getline(std::cin, line)) return withCancel ? PromptAnswer::Cancel : PromptAnswer::Yes;
        const char c = line.empty() ? '\0' : char(std::tolower(static_cast<unsigned char>(line[0])));
        if (c == 'y') return PromptAnswer::Yes;
        if (c == 'n') return PromptAnswer::No;
        if (c == 'c' && withCancel) return PromptAnswer::Cancel;
    }
}

void TerminalJobHost::rowFinished(int, RowEnd end, const QString& result) {
    clearBar();
    if (end == RowEnd::Skipped) out("  result:      skipped (destination exists)");
    else out("  result:      %1", result.isEmpty() ? QStringLiteral("ok") : result);
}

void TerminalJobHost::out(const char* format, const QString& a, const QString& b, const QString& c) {
    clearBar();
    QString text = QString::fromLatin1(format);
    if (!a.isNull()) text = text.arg(a);
    if (!b.isNull()) text = text.arg(b);
    if (!c.isNull()) text = text.arg(c);
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

void TerminalJobHost::drawBar() {
    if (!barOnTerminal_) return;
    const int width = 30;
    const int filled = std::clamp(file_, 0, 100) * width / 100;
    std::fprintf(stderr, "\r  [%s%s] %3d%%  total %3d%%", std::string(filled, '#').c_str(),
                 std::string(width - filled, ' ').c_str(), file_, total_);
    std::fflush(stderr);
    barShown_ = true;
}

void TerminalJobHost::clearBar() {
    if (!barShown_) return;
    std::fprintf(stderr, "\r%60s\r", "");
    std::fflush(stderr);
    barShown_ = false;
}

}  // namespace sonivex
