#include "SplitJoinCommands.h"

#include "JobCommand.h"
#include "JoinJob.h"
#include "SplitJob.h"
#include "TerminalJobHost.h"
#include "mainbas.h"

namespace sonivex {

namespace {

constexpr CommandOption kSplitOptions[] = {
    {nullptr, "start", "MM:SS:CC", "where the segment starts (minutes:seconds:hundredths)"},
    {nullptr, "end", "MM:SS:CC", "where the segment ends"},
    kWavOption,
    {"o", "output", "DIR", "the output folder (default: the stored split folder)"},
    kOverwriteOption,
    kWriteTagsOption,
};

constexpr CommandOption kJoinOptions[] = {
    kWavOption,
    {nullptr, "format", "mp3|wav|flac", "the output format (default: mp3; --wav is short for --format wav)"},
    {"o", "output", "OUTFILE", "the file written"},
    kOverwriteOption,
    kWriteTagsOption,
};

ConversionType outputType(const CommandLine& commandLine) {
    return commandLine.isSet("wav") ? ConversionType::Mp3ToWav : ConversionType::Mp3ToMp3;
}

int runSplitCommand(const CommandLine& commandLine) {
    if (!commandLine.isSet("start") || !commandLine.isSet("end"))
        return commandLine.usageError(QStringLiteral("--start and --end are needed"));
    double start = 0.0, end = 0.0;
    if (!ParseDigitTimeMsc(commandLine.value("start"), start) || !ParseDigitTimeMsc(commandLine.value("end"), end))
        return commandLine.usageError(QStringLiteral("times are minutes:seconds:hundredths, such as 01:05:30"));
    if (end < start) return commandLine.usageError(QStringLiteral("the end time lies before the start time"));
    const QString folder = commandOutputFolder(commandLine, "split", &ProgramValues::splitOutputFolder);

    QList<SplitRow> rows;
    for (const QString& f : commandLine.operands()) rows << MakeSplitRow(f, folder, outputType(commandLine), start, end);
    SplitOptions options;
    options.overwrite = commandLine.isSet("overwrite");
    options.writeTags = commandLine.isSet("write-tags");
    if (!prepareCommandFolder("split", folder)) return 1;
    TerminalJobHost host(int(rows.size()));
    const SplitJobResult result = runCommandJob(host, [&] { return RunSplitJob(host, rows, options); });
    if (!result.refusal.isEmpty()) return 1;  // named on standard error; nothing written
    return endJobCommand({result.cancelled, result.keptPartialFile, splitFinishText(result), result.allSucceeded()});
}

// The last line of a join that did not finish or stop.
QString joinEndLine(const JoinJobResult& result, const QString& output) {
    switch (result.end) {
    case JoinJobResult::End::SameFile: return QStringLiteral("Nothing written.");
    case JoinJobResult::End::Declined: return QStringLiteral("%1 exists; nothing written.").arg(output);
    default: return result.message;
    }
}

int runJoinCommand(const CommandLine& commandLine) {
    const QString output = commandLine.value("output");
    if (output.isEmpty()) return commandLine.usageError(QStringLiteral("-o OUTFILE is needed"));
    ConversionType type = outputType(commandLine);
    if (commandLine.isSet("format")) {
        const std::optional<OutputFormat> named = OutputFormatNamed(commandLine.value("format"));
        if (!named)
            return commandLine.usageError(QStringLiteral("--format takes %1, not \"%2\"")
                                              .arg(OutputFormatNames(QStringLiteral(" or ")), commandLine.value("format")));
        type = {SourceKind::Mp3, *named};
    }
    QList<JobRow> rows;
    for (const QString& f : commandLine.operands()) {
        JobRow row;
        row.source = f;
        row.type = type;
        rows << row;
    }
    JoinOptions options;
    options.overwrite = commandLine.isSet("overwrite");
    options.writeTags = commandLine.isSet("write-tags");
    if (!prepareCommandFolder("join", GetFolder(output))) return 1;
    TerminalJobHost host(int(rows.size()));
    const JoinJobResult result = runCommandJob(host, [&] { return RunJoinJob(host, rows, output, options); });
    const bool stopped = result.end == JoinJobResult::End::Cancelled;
    return endJobCommand({stopped, result.keptPartialFile, joinEndLine(result, output), result.succeeded()});
}

}  // namespace

const Command kSplitCommand = {
    "split", runSplitCommand, "Write a segment of each MP3 file as a new MP3 or WAV file",
    "split --start MM:SS:CC --end MM:SS:CC [--wav] [-o DIR] [--overwrite] [--write-tags] FILE...", kSplitOptions,
    Operands::Files,
};

const Command kJoinCommand = {
    "join", runJoinCommand, "Join MP3 files, in the order given, into one MP3, WAV or FLAC file",
    "join [--wav | --format mp3|wav|flac] -o OUTFILE [--overwrite] [--write-tags] FILE...", kJoinOptions, Operands::Files,
};

}  // namespace sonivex
