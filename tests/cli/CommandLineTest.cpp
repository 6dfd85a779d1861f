// The command line as a user meets it: every command's usage and usage errors, the program's
// list of commands, the one parser behind them, and the man page and README against what the
// commands themselves say.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "CommandLine.h"
#include "ConvertCommand.h"
#include "ProgramRun.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Every command, with an option of it that takes a value (nullptr: it has none).
const struct {
    const char* name;
    const char* valued;
} kCommands[] = {
    {"info", nullptr},     {"tag", "--title"},   {"defaults", "--artist"}, {"rename", "--pattern"}, {"convert", "-o"},
    {"split", "--start"},  {"join", "-o"},       {"rip", "--device"},      {"play", nullptr},
    {"gain", nullptr},
};

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The options a usage text lists ("-o", "--output", ...), -h and --help aside.
QSet<QString> optionsOfUsage(const QString& usage) {
    QSet<QString> found;
    const QString table = usage.section(QStringLiteral("\noptions:\n"), 1);
    static const QRegularExpression line(QStringLiteral("^  (?:(-\\w), )? *(--[\\w-]+)"), QRegularExpression::MultilineOption);
    for (auto m = line.globalMatch(table); m.hasNext();) {
        const QRegularExpressionMatch option = m.next();
        if (!option.captured(1).isEmpty()) found << option.captured(1);
        found << option.captured(2);
    }
    found.remove(QStringLiteral("-h"));
    found.remove(QStringLiteral("--help"));
    return found;
}

// The man page's section of a command (".SS \"tarnwick NAME ...\"" up to the next section),
// as plain text.
QString manSection(const QString& man, const QString& command) {
    const qsizetype start = man.indexOf(QStringLiteral(".SS \"tarnwick %1").arg(command));
    if (start < 0) return QString();
    static const QRegularExpression next(QStringLiteral("^\\.S[SH] "), QRegularExpression::MultilineOption);
    const qsizetype end = man.indexOf(next, start + 1);
    QString text = man.mid(start, end < 0 ? -1 : end - start);
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    static const QRegularExpression font(QStringLiteral("\\\\f[BIRP]"));
    return text.remove(font);
}

QSet<QString> optionsNamedIn(const QString& text) {
    QSet<QString> found;
    // "-0" is the one option named by a digit.
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[a-z][a-z0-9-]*|-0(?!\\w))"));
    for (auto m = option.globalMatch(text); m.hasNext();) found << m.next().captured(1);
    return found;
}

TEST(CommandLine, EveryCommandPrintsItsUsageForHelp) {
    for (const auto& c : kCommands) {
        const QString name = QLatin1String(c.name);
        SCOPED_TRACE(c.name);
        const ProgramRun help = runTarnwick({name, QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: tarnwick %1").arg(name))) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("\noptions:\n")));
        EXPECT_EQ(help.err, QString());
        // -h, "help COMMAND" and the help option among other arguments say the same.
        for (const QStringList& args : {QStringList{name, QStringLiteral("-h")}, QStringList{QStringLiteral("help"), name},
                                        QStringList{name, QStringLiteral("x.mp3"), QStringLiteral("--help")}}) {
            const ProgramRun again = runTarnwick(args);
            EXPECT_EQ(again.exitCode, 0) << args.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(again.out, help.out) << args.join(QLatin1Char(' ')).toStdString();
        }
    }
}

// An unknown option, an option without its value and operands a command does not take: one
// line naming the problem, the usage, exit status 2, nothing on standard output.
TEST(CommandLine, UsageErrorsGiveOneLineAndTheUsage) {
    for (const auto& c : kCommands) {
        const QString name = QLatin1String(c.name);
        SCOPED_TRACE(c.name);
        const QString usage = runTarnwick({name, QStringLiteral("--help")}).out;
        struct Case {
            QStringList args;
            QString line;
        };
        QList<Case> cases = {
            {{name, QStringLiteral("--no-such-option"), QStringLiteral("x.mp3")},
             QStringLiteral("tarnwick %1: Unknown option 'no-such-option'.").arg(name)},
            {{name, QStringLiteral("-Z"), QStringLiteral("x.mp3")}, QStringLiteral("tarnwick %1: Unknown option 'Z'.").arg(name)},
        };
        if (c.valued)
            cases.append({{name, QStringLiteral("x.mp3"), QLatin1String(c.valued)},
                          QStringLiteral("tarnwick %1: Missing value after '%2'.").arg(name, QLatin1String(c.valued))});
        for (const Case& k : cases) {
            const ProgramRun r = runTarnwick(k.args);
            EXPECT_EQ(r.exitCode, 2) << k.args.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(r.err, k.line + QLatin1Char('\n') + usage) << r.err.toStdString();
            EXPECT_EQ(r.out, QString());
        }
    }
    for (const char* name : {"defaults", "rip"}) {
        const ProgramRun r = runTarnwick({QLatin1String(name), QStringLiteral("stray")});
        EXPECT_EQ(r.exitCode, 2) << name;
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("tarnwick %1: unexpected argument \"stray\"\n").arg(QLatin1String(name))))
            << r.err.toStdString();
    }
}

TEST(CommandLine, ProgramHelpListsTheCommandsWithWhatTheyDo) {
    const ProgramRun r = runTarnwick({QStringLiteral("--help")});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(runTarnwick({QStringLiteral("-h")}).out, r.out);
    EXPECT_EQ(runTarnwick({QStringLiteral("help")}).out, r.out);
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    for (const auto& c : kCommands) {
        const QString start = QStringLiteral("  tarnwick %1 ").arg(QLatin1String(c.name));
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
        ASSERT_NE(line, lines.end()) << c.name;
        EXPECT_GT(line->mid(start.size()).trimmed().size(), 10) << "a short description: " << line->toStdString();
    }
    // An unknown command, alone or asked about.
    for (const QStringList& args : {QStringList{QStringLiteral("frobnicate")}, QStringList{QStringLiteral("help"), QStringLiteral("frobnicate")}}) {
        const ProgramRun unknown = runTarnwick(args);
        EXPECT_EQ(unknown.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(unknown.err.contains(QStringLiteral("unknown command \"frobnicate\""))) << unknown.err.toStdString();
        EXPECT_EQ(unknown.out, QString());
    }
}

// The parser behind every command: options before, between and after the files, both forms
// of a value, compacted short options, "--", and values that look like options.
TEST(CommandLine, ParsesOptionsWhereverTheyStand) {
    const struct {
        QStringList args;
        bool ok;
        const char* output;  // the value of --output
        int jobs;            // the value of --jobs (0: not a number in range)
        QStringList operands;
    } cases[] = {
        {{"-o", "out", "a.wav"}, true, "out", 7, {"a.wav"}},
        {{"a.wav", "--output=out", "b.wav"}, true, "out", 7, {"a.wav", "b.wav"}},
        {{"-oout", "-j4", "a.wav"}, true, "out", 4, {"a.wav"}},
        {{"--jobs", "2", "--output", "x", "--output", "y", "a.wav"}, true, "y", 2, {"a.wav"}},
        {{"--", "-o", "--jobs"}, true, "", 7, {"-o", "--jobs"}},
        {{"-", "a.wav"}, true, "", 7, {"-", "a.wav"}},
        {{"--jobs", "-2", "a.wav"}, true, "", 0, {"a.wav"}},
        {{"--jobs", "many", "a.wav"}, true, "", 0, {"a.wav"}},
        {{"--bogus", "a.wav"}, false, "", 7, {}},
        {{"a.wav", "-o"}, false, "", 7, {}},
        {{"--overwrite"}, false, "", 7, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        CommandLine commandLine(kConvertCommand);
        ASSERT_EQ(commandLine.parse(c.args), c.ok) << commandLine.error().toStdString();
        if (!c.ok) {
            EXPECT_FALSE(commandLine.error().isEmpty());
            continue;
        }
        EXPECT_EQ(commandLine.value("output"), QLatin1String(c.output));
        int jobs = 7;
        EXPECT_EQ(commandLine.number("jobs", 1, 64, jobs), c.jobs != 0);
        if (c.jobs) {
            EXPECT_EQ(jobs, c.jobs);
        }
        EXPECT_EQ(commandLine.operands(), c.operands);
    }
}

// Every option a command's usage names is described in the man page's section of that
// command, and the section names no option the command does not take.
TEST(CommandLine, ManPageDescribesEachCommandsOptions) {
    const QString man = readText(QStringLiteral(SONIVEX_SOURCE_DIR "/app/tarnwick.1"));
    ASSERT_FALSE(man.isEmpty());
    const QString synopsis = man.section(QStringLiteral(".SH SYNOPSIS"), 1).section(QStringLiteral(".SH "), 0, 0);
    for (const auto& c : kCommands) {
        SCOPED_TRACE(c.name);
        const QString section = manSection(man, QLatin1String(c.name));
        ASSERT_FALSE(section.isEmpty()) << "no section for the command";
        const QSet<QString> usage = optionsOfUsage(runTarnwick({QLatin1String(c.name), QStringLiteral("--help")}).out);
        const QSet<QString> described = optionsNamedIn(section);
        for (const QString& option : usage) EXPECT_TRUE(described.contains(option)) << "not in the man page: " << option.toStdString();
        for (const QString& option : described) EXPECT_TRUE(usage.contains(option)) << "not taken: " << option.toStdString();
        EXPECT_TRUE(synopsis.contains(QStringLiteral(".B tarnwick %1").arg(QLatin1String(c.name)))) << "not in the synopsis";
    }
}

// The README's terminal examples name every command and the way to its usage.
TEST(CommandLine, ReadmeNamesEveryCommand) {
    const QString readme = readText(QStringLiteral(SONIVEX_SOURCE_DIR "/README.md"));
    ASSERT_FALSE(readme.isEmpty());
    for (const auto& c : kCommands)
        EXPECT_TRUE(readme.contains(QStringLiteral("tarnwick %1 ").arg(QLatin1String(c.name)))) << c.name;
    EXPECT_TRUE(readme.contains(QStringLiteral("tarnwick help COMMAND")));
}

}  // namespace
