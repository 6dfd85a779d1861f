#include <QFileInfo>
#include <cstdio>

#include "Mp3Commands.h"
#include "Renamer.h"
#include "cMP3Info.h"
#include "mainbas.h"

namespace sonivex {
namespace {

void print(FILE* to, const QString& line) {
    std::fputs(line.toUtf8().constData(), to);
    std::fputc('\n', to);
}

int usage(const QString& problem) {
    print(stderr, QStringLiteral("tarnwick rename: ") + problem);
    print(stderr, QStringLiteral("usage: tarnwick rename --pattern N [--dry-run] FILE..."));
    for (qsizetype i = 0; i < RenamePatterns().size(); ++i) {
        print(stderr, QStringLiteral("  %1  %2").arg(i).arg(RenamePatterns().at(i)));
    }
    return 2;
}

}  // namespace

int runRenameCommand(const QStringList& args) {
    int pattern = -1;
    bool dryRun = false;
    QStringList files;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (optionsEnded || !a.startsWith(QStringLiteral("--"))) {
            files.append(QFileInfo(a).absoluteFilePath());
        } else if (a == QStringLiteral("--")) {
            optionsEnded = true;
        } else if (a == QStringLiteral("--dry-run")) {
            dryRun = true;
        } else if (a == QStringLiteral("--pattern") || a.startsWith(QStringLiteral("--pattern="))) {
            QString value;
            if (a.contains(QLatin1Char('='))) {
                value = a.section(QLatin1Char('='), 1);
            } else if (i + 1 < args.size()) {
                value = args.at(++i);
            } else {
                return usage(QStringLiteral("missing value for --pattern"));
            }
            bool ok = false;
            pattern = value.toInt(&ok);
            if (!ok || pattern < 0 || pattern >= RenamePatterns().size()) {
                return usage(QStringLiteral("the pattern must be a number from 0 to 5"));
            }
        } else {
            return usage(QStringLiteral("unknown option ") + a);
        }
    }
    if (pattern < 0) return usage(QStringLiteral("no pattern given"));
    if (files.isEmpty()) return usage(QStringLiteral("no file given"));

    cMP3Info reader;
    const QList<RenameRow> rows = BuildRenamePreview(reader, files, pattern);
    for (const RenameRow& row : rows) print(stdout, row.sourcePath + QStringLiteral(" -> ") + row.newName);
    std::fflush(stdout);

    const QString refusal = CheckRenameRows(rows);
    if (!refusal.isEmpty()) {
        print(stderr, refusal);
        return 1;
    }
    if (dryRun) return 0;

    const RenameRunResult result = RunRenames(rows);
    print(result.ok() ? stdout : stderr, RenameRunMessage(result, static_cast<int>(rows.size())));
    return result.ok() ? 0 : 1;
}

}  // namespace sonivex
