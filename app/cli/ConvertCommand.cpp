/*
 * Runs the convert command. It reads the options, builds one row per accepted source file, and
 * decides whether the rows run in this process or are spread over copied worker processes. Both
 * paths run inside runCommandJob with one TerminalJobHost sized to the row count. The result then
 * becomes the exit status: 1 for a refusal, otherwise what endJobCommand returns. Usage errors are
 * reported before any file is looked at.
 */
#include "ConvertCommand.h"

#include <QThread>

#include <cstdio>

#include "ConvertJob.h"
#include "ConvertWorkerPool.h"
#include "JobCommand.h"
#include "TerminalJobHost.h"
#include "mainbas.h"

namespace sonivex {

namespace {

constexpr CommandOption kConvertOptions[] = {
    {"o", "output", "DIR", "the output folder (default: the stored convert folder)"},
    kOverwriteOption,
    kWriteTagsOption,
    kNoGaplessOption,
    {"j", "jobs", "N", "convert up to N files at once (default: one per processor)"},
    // The value's name lists the formats as OutputFormatNames("|") does (a test holds them equal).
    {nullptr, "format", "mp3|wav|flac", "the output of every file in another format: MP3 files become wav (decoded, the "
                                        "default), mp3 (re-encoded with the stored encoding settings) or flac; WAV files "
                                        "become mp3 (the default) or flac"},
    kQuietOption,
    kJsonOption,
    kFilesFromOption,
    kNulOption,
};

// The output of MP3 sources from --format: WAV when not given; false for an unknown name.
bool mp3OutputOf(const CommandLine& commandLine, OutputFormat& format) {
    // Set first, so the caller gets WAV when --format is absent and also when an unknown name
    // makes the call fail.
    format = OutputFormat::Wave;
    if (!commandLine.isSet("format")) return true;
    const std::optional<OutputFormat> named = OutputFormatNamed(commandLine.value("format"));
    if (named) format = *named;
    return named.has_value();
}

// A question about an existing file could reach the terminal: such batches run one row at a
// time, so that questions come one at a time as they do without --jobs.
bool mayAskOnTerminal(const QList<ConvertRow>& rows, bool overwrite) {
    // No question can come with --overwrite, or when standard input is not a terminal.
    if (overwrite || !isatty(STDIN_FILENO)) return false;
    for (const ConvertRow& row : rows)
        if (!ExistingNameIgnoringCase(row.destination).isEmpty()) return true;
    return false;
}

int runConvertCommand(const CommandLine& commandLine) {
    ConvertOptions options;
    options.overwrite = commandLine.isSet("overwrite");
    options.writeTags = commandLine.isSet("write-tags");
    // The default stays when --jobs is absent, because number() leaves it untouched then.
    int jobs = QThread::idealThreadCount();
    // For example, "--jobs 0" or "--jobs x" fails here.
    if (!commandLine.number("jobs", 1, 1024, jobs)) return commandLine.usageError(QStringLiteral("--jobs takes a number from 1 to 1024"));
    OutputFormat mp3Output = OutputFormat::Wave;
    if (!mp3OutputOf(commandLine, mp3Output))
        return commandLine.usageError(QStringLiteral("--format takes %1, not \"%2\"")
                                          .arg(OutputFormatNames(QStringLiteral(" or ")), commandLine.value("format")));
    const QString folder = commandOutputFolder(commandLine, "convert", &ProgramValues::convertOutputFolder);
    applyDecodingOptions(commandLine);

    setJobReportMode(commandLine);
    QStringList files;
    if (!jobOperands(commandLine, "convert", files)) return 1;
    QList<ConvertRow> rows;
    for (const QString& f : files) {
        ConvertRow row;
        // Files MakeConvertRow rejects are skipped with a message, and the remaining rows go on.
        if (MakeConvertRow(f, folder, mp3Output, row, mp3Output)) rows << row;
        else std::fprintf(stderr, "tarnwick convert: %s skipped: only .mp3 and .wav files are converted\n", f.toLocal8Bit().constData());
    }
    // Even when every file was skipped, the refusal is still reported through the job report.
    if (rows.isEmpty()) return refuseJob(commandLine, 1, QStringLiteral("no .mp3 or .wav file to convert"));
    if (!prepareCommandFolder(commandLine, "convert", folder)) return 1;

    // Workers are used only with more than one job and more than one row, no possible terminal
    // question, and a single-threaded process, since fork copies only the calling thread.
    const bool onWorkers = jobs > 1 && rows.size() > 1 && !mayAskOnTerminal(rows, options.overwrite) && ProcessCanBeCopied();
    // The workers see one row at a time: the whole batch is checked here first.
    if (const QString refusal = onWorkers ? CheckConvertBatch(rows) : QString(); !refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", refusal.toLocal8Bit().constData());
        return refuseJob(commandLine, 1, refusal);
    }
    TerminalJobHost host(int(rows.size()));
    const ConvertJobResult result = runCommandJob(host, [&] {
        return onWorkers ? RunConvertBatchOnWorkers(host, rows, folder, options, jobs) : RunConvertJob(host, rows, options);
    });
    if (!result.refusal.isEmpty()) return refuseJob(commandLine, 1, result.refusal);
    // The job's refusal is handled before this, so endJobCommand sees only cancelled,
    // partial-file, text and success results.
    return endJobCommand({result.cancelled, result.keptPartialFile, convertFinishText(result), result.allSucceeded()});
}

}  // namespace

// The synopsis has two lines, split at '\n'; commandUsage indents the second under the first.
const Command kConvertCommand = {
    "convert", runConvertCommand, "Convert MP3 files to WAV (or MP3, FLAC) and WAV files to MP3 (or FLAC)",
    "convert [-o DIR] [--overwrite] [--write-tags] [--no-gapless] [--jobs N] [--format mp3|wav|flac] [--quiet] [--json] FILE...\n"
    "convert [OPTIONS] --files-from LIST [-0]", kConvertOptions, Operands::Files,
};

}  // namespace sonivex
