/*
 * Implements the rename command. It first checks the pattern number against the rename pattern
 * list and turns every operand into an absolute path. It then previews each file's new name from
 * its tags and prints every row before any check runs. A refusal from CheckRenameRows ends the
 * command with status 1 before anything is renamed, and --dry-run ends with 0 right after that
 * check. Otherwise RunRenames renames the files, and a failure part-way reports how many of the
 * rows were renamed.
 */
#include <QFileInfo>
#include <cstdio>

#include "Mp3Commands.h"
#include "Renamer.h"
#include "cMP3Info.h"
#include "mainbas.h"

namespace sonivex {
namespace {

constexpr CommandOption kRenameOptions[] = {
    {nullptr, "pattern", "N", "the naming pattern, 0 to 5 (see below)"},
    {nullptr, "dry-run", nullptr, "print the new names only"},
};

// The patterns' list under the usage.
QString patternNotes() {
    QString text = QStringLiteral("patterns (row numbers follow the order of the files given):");
    for (qsizetype i = 0; i < RenamePatterns().size(); ++i) text += QStringLiteral("\n  %1  %2").arg(i).arg(RenamePatterns().at(i));
    return text;
}

int runRenameCommand(const CommandLine& commandLine) {
    if (!commandLine.isSet("pattern")) return commandLine.usageError(QStringLiteral("no pattern given"));
    int pattern = -1;
    // The accepted range runs from 0 to the pattern count minus one, the same bound the usage
    // message names; with six patterns it is 0 to 5.
    if (!commandLine.number("pattern", 0, int(RenamePatterns().size()) - 1, pattern))
        return commandLine.usageError(QStringLiteral("the pattern must be a number from 0 to %1").arg(RenamePatterns().size() - 1));
    const bool dryRun = commandLine.isSet("dry-run");
    QStringList files;
    for (const QString& file : commandLine.operands()) files.append(QFileInfo(file).absoluteFilePath());

    cMP3Info reader;
    const QList<RenameRow> rows = BuildRenamePreview(reader, files, pattern);
    for (const RenameRow& row : rows) printLine(stdout, row.sourcePath + QStringLiteral(" -> ") + row.newName);
    // Flushed so the preview reaches standard output before any refusal or error is printed on
    // standard error.
    std::fflush(stdout);

    const QString refusal = CheckRenameRows(rows);
    if (!refusal.isEmpty()) {
        printLine(stderr, refusal);
        return 1;
    }
    if (dryRun) return 0;

    const RenameRunResult result = RunRenames(rows);
    if (!result.ok()) {
        printLine(stderr, result.error);
        printLine(stderr, QStringLiteral("%1 of %2 files renamed; the rest keep their names.")
                          .arg(result.renamed)
                          .arg(rows.size()));
        return 1;
    }
    printLine(stdout, RenamedMessage(result.renamed));
    return 0;
}

}  // namespace

const Command kRenameCommand = {
    "rename", runRenameCommand, "Rename MP3 files after their ID3v1 tags", "rename --pattern N [--dry-run] FILE...",
    kRenameOptions, Operands::Files, patternNotes,
};

}  // namespace sonivex
