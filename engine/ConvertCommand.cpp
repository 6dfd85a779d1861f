#include "ConvertCommand.h"

#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

#include "ConvertJob.h"
#include "CrashGuard.h"
#include "Settings.h"

namespace sonivex {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_terminated = 0;  // SIGTERM or SIGHUP: stop without asking
void onInterrupt(int signal) {
    g_interrupted = 1;
    if (signal != SIGINT) g_terminated = 1;
}

// The job host of the command line: rows on standard output, a bar on a terminal's standard
// error, questions on the terminal.
class TerminalJobHost final : public JobHost {
public:
    explicit TerminalJobHost(int rowCount) : rowCount_(rowCount) {}

    void setJobLine(const QString& text) override {
        ++row_;
        out("[%1/%2] %3", QString::number(row_), QString::number(rowCount_), text);
    }
    void setSource(const QString& path) override { out("  source:      %1", path); }
    void setDestination(const QString& path) override { out("  destination: %1", path); }
    void setFileProgress(int percent) override {
        file_ = percent;
        drawBar();
    }
    void setTotalProgress(int percent) override {
        total_ = percent;
        drawBar();
    }
    void setStatus(const QString&, JobStatus) override {}
    bool cancelRequested() const override { return cancel_ || g_interrupted; }
    void setCancelRequested(bool requested) override {
        cancel_ = requested;
        g_interrupted = 0;
    }

    PromptAnswer ask(const PromptRequest& r) override {
        clearBar();
        const bool terminal = isatty(STDIN_FILENO);
        if (r.buttons == PromptButtons::Ok) {
            std::fprintf(stderr, "%s\n", r.text.toLocal8Bit().constData());
            return PromptAnswer::Ok;
        }
        const bool withCancel = r.buttons == PromptButtons::YesNoCancel;
        if (g_terminated) return withCancel ? PromptAnswer::Cancel : PromptAnswer::Yes;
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
    void pumpEvents() override {}

    void rowFinished(int, RowEnd end, const QString& result) override {
        clearBar();
        if (end == RowEnd::Skipped) out("  result:      skipped (destination exists)");
        else out("  result:      %1", result.isEmpty() ? QStringLiteral("ok") : result);
    }

    void finish() { clearBar(); }

private:
    void out(const char* format, const QString& a = QString(), const QString& b = QString(), const QString& c = QString()) {
        clearBar();
        QString text = QString::fromLatin1(format);
        if (!a.isNull()) text = text.arg(a);
        if (!b.isNull()) text = text.arg(b);
        if (!c.isNull()) text = text.arg(c);
        std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    void drawBar() {
        if (!barOnTerminal_) return;
        const int width = 30;
        const int filled = std::clamp(file_, 0, 100) * width / 100;
        std::fprintf(stderr, "\r  [%s%s] %3d%%  total %3d%%", std::string(filled, '#').c_str(),
                     std::string(width - filled, ' ').c_str(), file_, total_);
        std::fflush(stderr);
        barShown_ = true;
    }
    void clearBar() {
        if (!barShown_) return;
        std::fprintf(stderr, "\r%60s\r", "");
        std::fflush(stderr);
        barShown_ = false;
    }

    int rowCount_;
    int row_ = 0;
    int file_ = 0, total_ = 0;
    bool cancel_ = false;
    bool barOnTerminal_ = isatty(STDERR_FILENO);
    bool barShown_ = false;
};

int usage() {
    std::fprintf(stderr, "usage: tarnwick convert [-o DIR] [--overwrite] [--write-tags] FILE...\n");
    return 2;
}

}  // namespace

int runConvertCommand(const QStringList& args) {
    QString folder;
    bool folderGiven = false;
    ConvertOptions options;
    options.overwrite = false;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (++i >= args.size()) return usage();
            folder = args[i];
            folderGiven = true;
        } else if (a == QLatin1String("--overwrite")) {
            options.overwrite = true;
        } else if (a == QLatin1String("--write-tags")) {
            options.writeTags = true;
        } else if (a == QLatin1String("--")) {
            files += args.mid(i + 1);
            break;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            std::fprintf(stderr, "tarnwick convert: unknown option %s\n", a.toLocal8Bit().constData());
            return usage();
        } else {
            files << a;
        }
    }
    if (files.isEmpty()) return usage();
    if (!folderGiven) {
        loadStartupValues();
        folder = programValues().convertOutputFolder;
        if (!programValues().outputFolderNotice.isEmpty())
            std::fprintf(stderr, "tarnwick convert: %s\n", programValues().outputFolderNotice.toLocal8Bit().constData());
    }
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);

    QList<ConvertRow> rows;
    for (const QString& f : files) {
        ConvertRow row;
        if (MakeConvertRow(f, folder, row)) rows << row;
        else std::fprintf(stderr, "tarnwick convert: %s skipped: only .mp3 and .wav files are converted\n", f.toLocal8Bit().constData());
    }
    if (rows.isEmpty()) return 1;

    if (const QString error = PrepareOutputFolder(folder); !error.isEmpty()) {
        std::fprintf(stderr, "tarnwick convert: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    TerminalJobHost host(int(rows.size()));
    // Ctrl-C, a terminal hang-up and a termination request are the Cancel button: the job
    // stops at the next frame or chunk and finishes its files as a cancel does.
    const int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction sa = {}, previous[3] = {};
    sa.sa_handler = onInterrupt;
    for (int i = 0; i < 3; ++i) sigaction(stopSignals[i], &sa, &previous[i]);
    // As in the job window: a fault inside a step becomes that row's error text.
    InstallCrashGuard();
    const ConvertJobResult result = RunConvertJob(host, rows, options);
    RemoveCrashGuard();
    for (int i = 0; i < 3; ++i) sigaction(stopSignals[i], &previous[i], nullptr);
    host.finish();
    if (!result.refusal.isEmpty()) return 1;
    const QString last = result.cancelled ? convertStoppedText(result) : convertFinishText(result);
    std::fprintf(stdout, "%s\n", last.toLocal8Bit().constData());
    if (result.cancelled) return 130;
    return result.allSucceeded() ? 0 : 1;
}

}  // namespace sonivex
