#include "SplitJoinCommands.h"

#include <cstdio>
#include <functional>

#include "JoinJob.h"
#include "Settings.h"
#include "SplitJob.h"
#include "TerminalJobHost.h"
#include "mainbas.h"

namespace sonivex {

namespace {

const char* kSplitUsage =
    "usage: tarnwick split --start MM:SS:CC --end MM:SS:CC [--wav] [-o DIR] [--overwrite] [--write-tags] FILE...\n";
const char* kJoinUsage = "usage: tarnwick join [--wav] -o OUTFILE [--overwrite] [--write-tags] FILE...\n";

int usage(const char* text) {
    std::fputs(text, stderr);
    return 2;
}

void say(const QString& text) { std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData()); }

// The options both commands share; the rest goes to `files` or, for the command's own
// options taking a value, to `valued`.
struct CommonArgs {
    QString output;
    bool outputGiven = false;
    bool wav = false;
    bool overwrite = false;
    bool writeTags = false;
    QStringList files;
};

// Parses `args`; `takeValue` handles the command's own options with a value ("--start").
// False on a usage error (already reported).
bool parseArgs(const QStringList& args, const char* command, CommonArgs& a,
               const std::function<bool(const QString& option, const QString& value)>& takeValue) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            if (++i >= args.size()) return false;
            a.output = args[i];
            a.outputGiven = true;
        } else if (arg == QLatin1String("--wav")) {
            a.wav = true;
        } else if (arg == QLatin1String("--overwrite")) {
            a.overwrite = true;
        } else if (arg == QLatin1String("--write-tags")) {
            a.writeTags = true;
        } else if (arg == QLatin1String("--")) {
            a.files += args.mid(i + 1);
            break;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            if (i + 1 < args.size() && takeValue && takeValue(arg, args[i + 1])) {
                ++i;
                continue;
            }
            std::fprintf(stderr, "tarnwick %s: unknown option %s\n", command, arg.toLocal8Bit().constData());
            return false;
        } else {
            a.files << arg;
        }
    }
    return !a.files.isEmpty();
}

// A segment time as the split tab's boxes take it, but all three parts present.
bool parseSegmentTime(const QString& text, double& seconds) {
    const QString t = text.trimmed();
    if (!IsValidTimeText(t) || t.split(QLatin1Char(':')).size() != 3) return false;
    seconds = ParseTimeMsc(t);
    return true;
}

}  // namespace

int runSplitCommand(const QStringList& args) {
    QString startText, endText;
    CommonArgs a;
    const bool parsed = parseArgs(args, "split", a, [&](const QString& option, const QString& value) {
        if (option == QLatin1String("--start")) startText = value;
        else if (option == QLatin1String("--end")) endText = value;
        else return false;
        return true;
    });
    if (!parsed || startText.isNull() || endText.isNull()) return usage(kSplitUsage);
    double start = 0.0, end = 0.0;
    if (!parseSegmentTime(startText, start) || !parseSegmentTime(endText, end)) {
        std::fprintf(stderr, "tarnwick split: times are minutes:seconds:hundredths, such as 01:05:30\n");
        return usage(kSplitUsage);
    }
    if (end < start) {
        std::fprintf(stderr, "tarnwick split: the end time lies before the start time\n");
        return usage(kSplitUsage);
    }
    if (!a.outputGiven) {
        loadStartupValues();
        a.output = programValues().splitOutputFolder;
        if (!programValues().outputFolderNotice.isEmpty())
            std::fprintf(stderr, "tarnwick split: %s\n", programValues().outputFolderNotice.toLocal8Bit().constData());
    }
    while (a.output.size() > 1 && a.output.endsWith(QLatin1Char('/'))) a.output.chop(1);

    const ConversionType type = a.wav ? ConversionType::Mp3ToWav : ConversionType::Mp3ToMp3;
    QList<SplitRow> rows;
    for (const QString& f : a.files) rows << MakeSplitRow(f, a.output, type, start, end);

    SplitOptions options;
    options.overwrite = a.overwrite;
    options.writeTags = a.writeTags;
    if (const QString error = PrepareOutputFolder(a.output); !error.isEmpty()) {
        std::fprintf(stderr, "tarnwick split: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    TerminalJobHost host(int(rows.size()));
    SplitJobResult result;
    {
        CommandJobScope scope;
        result = RunSplitJob(host, rows, options);
    }
    host.finish();
    if (!result.refusal.isEmpty()) return 1;
    say(result.cancelled ? convertStoppedText(result) : splitFinishText(result));
    return !result.cancelled && result.allSucceeded() ? 0 : 1;
}

int runJoinCommand(const QStringList& args) {
    CommonArgs a;
    if (!parseArgs(args, "join", a, nullptr) || !a.outputGiven || a.output.isEmpty()) return usage(kJoinUsage);

    const ConversionType type = a.wav ? ConversionType::Mp3ToWav : ConversionType::Mp3ToMp3;
    QList<JobRow> rows;
    for (const QString& f : a.files) {
        JobRow row;
        row.source = f;
        row.type = type;
        rows << row;
    }
    JoinOptions options;
    options.overwrite = a.overwrite;
    options.writeTags = a.writeTags;
    if (const QString error = PrepareOutputFolder(GetFolder(a.output)); !error.isEmpty()) {
        std::fprintf(stderr, "tarnwick join: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    TerminalJobHost host(int(rows.size()));
    JoinJobResult result;
    {
        CommandJobScope scope;
        result = RunJoinJob(host, rows, a.output, options);
    }
    host.finish();
    switch (result.end) {
    case JoinJobResult::End::SameFile: say(QStringLiteral("Nothing written.")); break;
    case JoinJobResult::End::Declined: say(QStringLiteral("%1 exists; nothing written.").arg(a.output)); break;
    default: say(result.message);
    }
    return result.succeeded() ? 0 : 1;
}

}  // namespace sonivex
