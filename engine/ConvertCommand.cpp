#include "ConvertCommand.h"

#include <cstdio>

#include "ConvertJob.h"
#include "CrashGuard.h"
#include "Settings.h"
#include "TerminalJobHost.h"

namespace sonivex {

namespace {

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
    }
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);

    QList<ConvertRow> rows;
    for (const QString& f : files) {
        ConvertRow row;
        if (MakeConvertRow(f, folder, row)) rows << row;
        else std::fprintf(stderr, "tarnwick convert: %s skipped: only .mp3 and .wav files are converted\n", f.toLocal8Bit().constData());
    }
    if (rows.isEmpty()) return 1;

    PrepareOutputFolder(folder);
    TerminalJobHost host(int(rows.size()));
    ConvertJobResult result;
    {
        const InterruptAsStop interrupt;
        // As in the job window: a fault inside a step becomes that row's error text.
        InstallCrashGuard();
        result = RunConvertJob(host, rows, options);
        RemoveCrashGuard();
    }
    host.finish();
    const QString last = result.cancelled ? convertStoppedText(result) : convertFinishText(result);
    std::fprintf(stdout, "%s\n", last.toLocal8Bit().constData());
    return result.allSucceeded() ? 0 : 1;
}

}  // namespace sonivex
