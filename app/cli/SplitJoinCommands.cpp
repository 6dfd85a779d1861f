/*
 * Implements the split and join commands. Both take the output format from --wav or --format,
 * apply the decoding options, set the job report mode and gather the source files. Both then
 * prepare the output folder, run their job on a TerminalJobHost and end through endJobCommand.
 * Split either cuts one --start/--end segment from every file or, given exactly one of --parts,
 * --every, --silence or --cue, plans a whole-file split for each source before any job starts.
 * Join makes one row of the chosen type per file and writes them, in order, into the single -o
 * file.
 */
#include "SplitJoinCommands.h"

#include "JobCommand.h"
#include "JoinJob.h"
#include "SplitJob.h"
#include "SplitPresets.h"
#include "TerminalJobHost.h"
#include "mainbas.h"

namespace sonivex {

namespace {

constexpr CommandOption kSplitOptions[] = {
    {nullptr, "start", "MM:SS:CC", "where the segment starts (minutes:seconds:hundredths)"},
    {nullptr, "end", "MM:SS:CC", "where the segment ends"},
    kWavOption,
    {nullptr, "format", "mp3|wav|flac", "the output format (default: mp3; --wav is short for --format wav)"},
    {"o", "output", "DIR", "the output folder (default: the stored split folder)"},
    kOverwriteOption,
    kWriteTagsOption,
    kQuietOption,
    kJsonOption,
    kFilesFromOption,
    kNulOption,
    kNoGaplessOption,
    {nullptr, "reencode", nullptr, "decode and encode MP3 segments again instead of cutting the source's frames"},
    {nullptr, "parts", "N", "split each file into N parts of equal length"},
    {nullptr, "every", "MM:SS", "split each file into parts of this length (the last one holds the rest)"},
    {nullptr, "silence", nullptr, "split each file in the middle of each silence"},
    {nullptr, "threshold", "DB", "with --silence: the level below which audio is silent (default -50)"},
    {nullptr, "min-silence", "SECONDS", "with --silence: the shortest silence that splits (default 1.0)"},
    {nullptr, "cue", "SHEET", "split the file the CUE sheet names (or the one FILE given) into its tracks, tagged"},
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

// The output format of --wav or --format; false (with `problem` set) for an unknown format.
bool outputType(const CommandLine& commandLine, ConversionType& type, QString& problem) {
    // --wav gives MP3 to WAV and anything else MP3 to MP3; a valid --format overrides either, so
    // --wav --format flac gives FLAC.
    type = commandLine.isSet("wav") ? ConversionType::Mp3ToWav : ConversionType::Mp3ToMp3;
    if (!commandLine.isSet("format")) return true;
    const std::optional<OutputFormat> named = OutputFormatNamed(commandLine.value("format"));
    if (!named) {
        problem = QStringLiteral("--format takes %1, not \"%2\"").arg(OutputFormatNames(QStringLiteral(" or ")), commandLine.value("format"));
        return false;
    }
    type = {SourceKind::Mp3, *named};
    return true;
}

// The preset the options choose; false (with `problem` set) for a usage error. `chosen` tells
// whether one was given at all.
bool splitPreset(const CommandLine& commandLine, SplitPreset& preset, bool& chosen, QString& problem) {
    // The preset options are counted first, so that two at once are refused before any value is
    // parsed.
    const char* const kinds[] = {"parts", "every", "silence", "cue"};
    int given = 0;
    for (const char* k : kinds) given += commandLine.isSet(k) ? 1 : 0;
    chosen = given > 0;
    if (given > 1) problem = QStringLiteral("give one of --parts, --every, --silence and --cue");
    else if (chosen && (commandLine.isSet("start") || commandLine.isSet("end")))
        problem = QStringLiteral("--start and --end cut one segment; --parts, --every, --silence and --cue cut the whole file");
    else if (!commandLine.isSet("silence") && (commandLine.isSet("threshold") || commandLine.isSet("min-silence")))
        problem = QStringLiteral("--threshold and --min-silence go with --silence");
    // Returns false on a conflict, or true with chosen false when no preset was given. The
    // branches below therefore run only for exactly one preset.
    if (!problem.isEmpty() || !chosen) return problem.isEmpty();
    if (commandLine.isSet("parts")) {
        preset.kind = SplitPreset::Kind::Parts;
        // number() writes straight into preset.parts and accepts 1 to 9999.
        if (!commandLine.number("parts", 1, 9999, preset.parts)) problem = QStringLiteral("--parts takes a number from 1 to 9999");
    } else if (commandLine.isSet("every")) {
        preset.kind = SplitPreset::Kind::Every;
        if (!ParsePartLength(commandLine.value("every"), preset.everySeconds))
            problem = QStringLiteral("--every takes a length such as 05:00 (minutes:seconds)");
    } else if (commandLine.isSet("silence")) {
        preset.kind = SplitPreset::Kind::Silence;
        bool dbOk = true, secondsOk = true;
        if (commandLine.isSet("threshold")) preset.silence.thresholdDb = commandLine.value("threshold").toDouble(&dbOk);
        if (commandLine.isSet("min-silence")) preset.silence.minSeconds = commandLine.value("min-silence").toDouble(&secondsOk);
        // The threshold must lie strictly between -100 and 0 dB. The negated form also rejects
        // NaN, and the check runs on the preset's own value when --threshold is absent.
        if (!dbOk || !(preset.silence.thresholdDb < 0 && preset.silence.thresholdDb > -100))
            problem = QStringLiteral("--threshold takes decibels below full scale, such as -50");
        else if (!secondsOk || !(preset.silence.minSeconds > 0 && preset.silence.minSeconds <= 3600))
            problem = QStringLiteral("--min-silence takes seconds, such as 1.5");
    } else {
        preset.kind = SplitPreset::Kind::Cue;
        preset.sheet = commandLine.value("cue");
        // --cue allows at most one operand and no --files-from, because the source is either the
        // sheet's file or that one FILE.
        if (commandLine.operands().size() > 1 || commandLine.isSet("files-from"))
            problem = QStringLiteral("--cue splits one file: the sheet's, or the one FILE given");
    }
    return problem.isEmpty();
}

// The rows of every file split by `preset`; false when a file cannot be split (named on
// standard error; nothing is written then).
bool presetRows(const SplitPreset& preset, const QStringList& files, const QString& folder, ConversionType type,
                QList<SplitRow>& rows) {
    // With no files, one empty source path is planned, so PlanPresetSplit gets no file name from
    // the command line; this is the --cue case with a sheet alone.
    const QStringList sources = files.isEmpty() ? QStringList{QString()} : files;
    for (QString source : sources) {
        int rate = 0;
        QList<PresetSegment> segments;
        // The first source that cannot be planned ends the loop and returns false, so no job runs
        // and the rows of earlier files are dropped.
        if (const QString why = PlanPresetSplit(preset, source, rate, segments); !why.isEmpty()) {
            printLine(stderr, QStringLiteral("tarnwick split: %1").arg(why));
            return false;
        }
        rows << MakePresetRows(source, folder, type, rate, segments);
    }
    return true;
}

int runSplitCommand(const CommandLine& commandLine) {
    SplitPreset preset;
    bool usePreset = false;
    QString problem;
    if (!splitPreset(commandLine, preset, usePreset, problem)) return commandLine.usageError(problem);
    ConversionType type;
    if (!outputType(commandLine, type, problem)) return commandLine.usageError(problem);
    double start = 0.0, end = 0.0;
    // Without a preset both times are required. Equal times pass, but an end before the start does
    // not.
    if (!usePreset) {
        if (!commandLine.isSet("start") || !commandLine.isSet("end"))
            return commandLine.usageError(QStringLiteral("--start and --end are needed (or one of --parts, --every, --silence, --cue)"));
        if (!ParseDigitTimeMsc(commandLine.value("start"), start) || !ParseDigitTimeMsc(commandLine.value("end"), end))
            return commandLine.usageError(QStringLiteral("times are minutes:seconds:hundredths, such as 01:05:30"));
        if (end < start) return commandLine.usageError(QStringLiteral("the end time lies before the start time"));
    }
    const QString folder = commandOutputFolder(commandLine, "split", &ProgramValues::splitOutputFolder);
    applyDecodingOptions(commandLine);

    setJobReportMode(commandLine);
    QStringList files;
    // jobOperands takes the FILE operands or the --files-from list; when it returns false the
    // command ends with 1.
    if (!jobOperands(commandLine, "split", files)) return 1;
    QList<SplitRow> rows;
    if (usePreset) {
        if (!presetRows(preset, files, folder, type, rows)) return 1;
    } else {
        // Every file gets the same start and end times.
        for (const QString& f : files) rows << MakeSplitRow(f, folder, type, start, end);
    }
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
    // SameFile and Declined have fixed texts; any other end uses the job's own message.
    switch (result.end) {
    case JoinJobResult::End::SameFile: return QStringLiteral("Nothing written.");
    case JoinJobResult::End::Declined: return QStringLiteral("%1 exists; nothing written.").arg(output);
    default: return result.message;
    }
}

int runJoinCommand(const CommandLine& commandLine) {
    const QString output = commandLine.value("output");
    if (output.isEmpty()) return commandLine.usageError(QStringLiteral("-o OUTFILE is needed"));
    ConversionType type;
    QString problem;
    if (!outputType(commandLine, type, problem)) return commandLine.usageError(problem);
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
    // This check comes after outputType, so --lossless with --wav or --format wav|flac is a usage
    // error that names the format in capitals, such as WAV.
    if (options.lossless && type.to != OutputFormat::Mp3)
        return commandLine.usageError(QStringLiteral("--lossless joins MP3 files into an MP3 file, not into %1")
                                          .arg(OutputFormatName(type.to).toUpper()));
    // The folder prepared is the one that holds OUTFILE.
    if (!prepareCommandFolder(commandLine, "join", GetFolder(output))) return 1;
    TerminalJobHost host(int(rows.size()));
    const JoinJobResult result = runCommandJob(host, [&] { return RunJoinJob(host, rows, output, options); });
    // Only a Cancelled end counts as stopped. SameFile and Declined finish with their joinEndLine
    // text and with the outcome of result.succeeded().
    const bool stopped = result.end == JoinJobResult::End::Cancelled;
    return endJobCommand({stopped, result.keptPartialFile, joinEndLine(result, output), result.succeeded()});
}

}  // namespace

const Command kSplitCommand = {
    "split", runSplitCommand, "Write a segment of each MP3 file, or each file in parts, as new MP3 or WAV files",
    "split --start MM:SS:CC --end MM:SS:CC [--wav | --format mp3|wav|flac] [-o DIR] [--overwrite] [--write-tags] [--no-gapless] [--reencode] [--quiet] [--json] FILE...\n"
    "split --start MM:SS:CC --end MM:SS:CC [OPTIONS] --files-from LIST [-0]\n"
    "split --parts N | --every MM:SS | --silence [--threshold DB] [--min-silence SECONDS] [OPTIONS] FILE...\n"
    "split --cue SHEET [OPTIONS] [FILE]", kSplitOptions,
    Operands::Files,
};

const Command kJoinCommand = {
    "join", runJoinCommand, "Join MP3 files, in the order given, into one MP3, WAV or FLAC file",
    "join [--wav | --format mp3|wav|flac | --lossless] -o OUTFILE [--overwrite] [--write-tags] [--no-gapless] [--quiet] [--json] FILE...\n"
    "join [--wav | --format mp3|wav|flac | --lossless] -o OUTFILE [OPTIONS] --files-from LIST [-0]", kJoinOptions, Operands::Files,
};

}  // namespace sonivex
