#include "ConvertCommand.h"

#include <QFileInfo>
#include <QThread>

#include <cstdio>

#include "ConvertJob.h"
#include "ConvertWorkerPool.h"
#include "Settings.h"
#include "TerminalJobHost.h"
#include "mainbas.h"

namespace sonivex {

namespace {

int usage() {
    std::fprintf(stderr, "usage: tarnwick convert [-o DIR] [--overwrite] [--write-tags] [--jobs N] FILE...\n");
    return 2;
}

// A question about an existing file could reach the terminal: such batches run one row at a
// time, so that questions come one at a time as they do without --jobs.
bool mayAskOnTerminal(const QList<ConvertRow>& rows, bool overwrite) {
    if (overwrite || !isatty(STDIN_FILENO)) return false;
    for (const ConvertRow& row : rows)
        if (FileExists(row.destination)) return true;
    return false;
}

}  // namespace

int runConvertCommand(const QStringList& args) {
    QString folder;
    bool folderGiven = false;
    ConvertOptions options;
    options.overwrite = false;
    QStringList files;
    int jobs = QThread::idealThreadCount();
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
        } else if (a == QLatin1String("--jobs") || a == QLatin1String("-j")) {
            bool ok = false;
            if (++i >= args.size() || (jobs = args[i].toInt(&ok), !ok) || jobs < 1) return usage();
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
    ConvertJobResult result;
    {
        // Ctrl-C, a terminal hang-up and a termination request are the Cancel button; a fault
        // inside a step becomes that row's error text.
        CommandJobScope scope;
        if (jobs > 1 && rows.size() > 1 && !mayAskOnTerminal(rows, options.overwrite) && ProcessCanBeCopied()) {
            // The workers see one row at a time: the whole batch is checked here first.
            if (const QString refusal = CheckConvertBatch(rows); !refusal.isEmpty()) {
                std::fprintf(stderr, "%s\n", refusal.toLocal8Bit().constData());
                return 1;
            }
            result = RunConvertBatchOnWorkers(rows, folder, options, jobs);
        } else {
            result = RunConvertJob(host, rows, options);
        }
    }
    host.finish();
    if (!result.refusal.isEmpty()) return 1;
    const QString last = result.cancelled ? convertStoppedText(result) : convertFinishText(result);
    std::fprintf(stdout, "%s\n", last.toLocal8Bit().constData());
    if (result.cancelled) return 130;
    return result.allSucceeded() ? 0 : 1;
}

}  // namespace sonivex
