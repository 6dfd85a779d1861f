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
    kQuietOption,
    kJsonOption,
    kFilesFromOption,
    kNulOption,
    kNoGaplessOption,
    {nullptr, "reencode", nullptr, "decode and encode MP3 segments again instead of cutting the source's frames"},
};

constexpr CommandOption kJoinOptions[] = {
    kWavOption,
    {nullptr, "lossless", nullptr, "copy the MP3 sources' frames into the output, without re-encoding"},
    {nullptr, "format", "mp3|wav|flac", "the output format (default: mp3; --wav is short for --format wav)"},
    {"o", "output", "OUTFILE", "the file written"},
    kOverwriteOption,
    kWriteTagsOption,
    kQuietOption,
    kJsonOption,
    kFilesFromOption,
    kNulOption,
    kNoGaplessOption,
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
    applyDecodingOptions(commandLine);

    setJobReportMode(commandLine);
    QStringList files;
    if (!jobOperands(commandLine, "split", files)) return 1;
    QList<SplitRow> rows;
    for (const QString& f : files) rows << MakeSplitRow(f, folder, outputType(commandLine), start, end);
    SplitOptions options;
    options.overwrite = commandLine.isSet("overwrite");
    options.writeTags = commandLine.isSet("write-tags");
    options.reencode = commandLine.isSet("reencode");
    if (!prepareCommandFolder(commandLine, "split", folder)) return 1;
    TerminalJobHost host(int(rows.size()));
    const SplitJobResult result = runCommandJob(host, [&] { return RunSplitJob(host, rows, options); });
    // Named on standard error; nothing written.
    if (!result.refusal.isEmpty()) return refuseJob(commandLine, 1, result.refusal);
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
    applyDecodingOptions(commandLine);
    setJobReportMode(commandLine);
    QStringList files;
    if (!jobOperands(commandLine, "join", files)) return 1;
    QList<JobRow> rows;
    for (const QString& f : files) {
        JobRow row;
        row.source = f;
        row.type = type;
        rows << row;
    }
    JoinOptions options;
    options.overwrite = commandLine.isSet("overwrite");
    options.writeTags = commandLine.isSet("write-tags");
    options.lossless = commandLine.isSet("lossless");
    if (options.lossless && type.to != OutputFormat::Mp3)
        return commandLine.usageError(QStringLiteral("--lossless joins MP3 files into an MP3 file, not into %1")
                                          .arg(OutputFormatName(type.to).toUpper()));
    if (!prepareCommandFolder(commandLine, "join", GetFolder(output))) return 1;
    TerminalJobHost host(int(rows.size()));
    const JoinJobResult result = runCommandJob(host, [&] { return RunJoinJob(host, rows, output, options); });
    const bool stopped = result.end == JoinJobResult::End::Cancelled;
    return endJobCommand({stopped, result.keptPartialFile, joinEndLine(result, output), result.succeeded()});
}

}  // namespace

const Command kSplitCommand = {
    "split", runSplitCommand, "Write a segment of each MP3 file as a new MP3 or WAV file",
    "split --start MM:SS:CC --end MM:SS:CC [--wav] [-o DIR] [--overwrite] [--write-tags] [--no-gapless] [--reencode] [--quiet] [--json] FILE...\n"
    "split --start MM:SS:CC --end MM:SS:CC [OPTIONS] --files-from LIST [-0]", kSplitOptions,
    Operands::Files,
};

const Command kJoinCommand = {
    "join", runJoinCommand, "Join MP3 files, in the order given, into one MP3, WAV or FLAC file",
    "join [--wav | --format mp3|wav|flac | --lossless] -o OUTFILE [--overwrite] [--write-tags] [--no-gapless] [--quiet] [--json] FILE...\n"
    "join [--wav | --format mp3|wav|flac | --lossless] -o OUTFILE [OPTIONS] --files-from LIST [-0]", kJoinOptions, Operands::Files,
};

}  // namespace sonivex
