/*
 * Turns a command's option table into a QCommandLineParser, checks the command's arguments, and
 * builds both the usage text and the shell-completion words from that same table. A CommandLine is
 * made for one command, and parse() must run before helpRequested(), value(), number() or
 * operands() give meaningful answers. runCommand() is the usual path and ends in the command's
 * runner or in its usage. The parser, the usage text and the completion words each add -h/--help
 * after the command's own options.
 */
#include "CommandLine.h"

#include "JobReport.h"

#include <algorithm>
#include <cstring>

#include <QCommandLineOption>

#include <algorithm>

namespace sonivex {

namespace {

// Every command takes these besides its own options.
constexpr CommandOption kHelpOption{"h", "help", nullptr, "print this usage and exit"};

// The program's own options (the window reads --screenshot, --tab and --add).
constexpr CommandOption kProgramOptions[] = {
    {nullptr, "version", nullptr, "print the version line and exit"},
    kHelpOption,
    {nullptr, "screenshot", "FILE.png", "render the window offscreen into a PNG picture and exit"},
    {nullptr, "tab", "N", "with --screenshot: the tab shown"},
    {nullptr, "add", "FILE", "with --screenshot: a file put into the job lists first"},
};

// Short name first when there is one, so -o and --output both name the same parser option.
QStringList optionNames(const CommandOption& o) {
    QStringList names;
    if (o.shortName) names << QLatin1String(o.shortName);
    names << QLatin1String(o.longName);
    return names;
}

// An option's names as the completion offers them, each with the value's name if any.
void printCompletionOptions(std::span<const CommandOption> options) {
    for (const CommandOption& o : options) {
        // For {"o", "output", "DIR"} this prints "-o DIR" and then "--output DIR".
        const QString value = o.valueName ? QLatin1Char(' ') + QLatin1String(o.valueName) : QString();
        if (o.shortName) printLine(stdout, QStringLiteral("-") + QLatin1String(o.shortName) + value);
        printLine(stdout, QStringLiteral("--") + QLatin1String(o.longName) + value);
    }
}

QCommandLineOption parserOption(const CommandOption& o) {
    QCommandLineOption option(optionNames(o), QLatin1String(o.description));
    if (o.valueName) option.setValueName(QLatin1String(o.valueName));
    return option;
}

// "-o, --output DIR" as the usage shows an option.
QString optionColumn(const CommandOption& o) {
    // Four blanks stand in for a missing "-o, " (also four characters), so every long name starts
    // in the same column, e.g. "    --json" under "-o, --output DIR".
    QString text = o.shortName ? QStringLiteral("-%1, ").arg(QLatin1String(o.shortName)) : QStringLiteral("    ");
    text += QStringLiteral("--") + QLatin1String(o.longName);
    if (o.valueName) text += QLatin1Char(' ') + QLatin1String(o.valueName);
    return text;
}

// Lines of two columns, the second one aligned.
QString twoColumns(const QList<std::pair<QString, QString>>& rows) {
    qsizetype width = 0;
    // The widest left cell sets the width; each left cell is padded to width + 3, so with cells of
    // 16 and 10 characters both become 19 and the right column starts at character 22.
    for (const auto& row : rows) width = std::max(width, row.first.size());
    QString text;
    for (const auto& [left, right] : rows) text += QStringLiteral("  ") + left.leftJustified(width + 3) + right + QLatin1Char('\n');
    return text;
}

}  // namespace

CommandLine::CommandLine(const Command& command) : command_(command) {
    // A single-dash word is read as clustered short options ("-ab" is -a and -b), so long names
    // need two dashes.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    for (const CommandOption& o : command.options) parser_.addOption(parserOption(o));
    parser_.addOption(parserOption(kHelpOption));
}

bool CommandLine::parse(const QStringList& args) {
    // Worked out before parsing, so it is known even when parse() fails.
    const bool takesJson = std::any_of(command_.options.begin(), command_.options.end(),
                                       [](const CommandOption& o) { return std::strcmp(o.longName, "json") == 0; });
    // Only arguments before "--" count: for ["a", "--", "--json"] end is 1 and nothing is asked.
    // When there is no "--", indexOf gives -1 and the whole list is searched.
    const qsizetype end = args.indexOf(QStringLiteral("--"));
    jsonAsked_ = takesJson && args.mid(0, end < 0 ? args.size() : end).contains(QStringLiteral("--json"));
    // QCommandLineParser takes the first word as the program name, so one is put in front.
    if (!parser_.parse(QStringList{QStringLiteral("tarnwick")} + args)) {
        error_ = parser_.errorText();
        return false;
    }
    // Help skips the operand checks, so "COMMAND --help" without files succeeds.
    if (helpRequested()) return true;
    const QStringList given = operands();
    if (command_.operands == Operands::None && !given.isEmpty()) {
        error_ = QStringLiteral("unexpected argument \"%1\"").arg(given.first());
        return false;
    }
    // A command that finds its files elsewhere (a list with --files-from, the file a CUE sheet
    // names with --cue) may be given none itself.
    const bool listed = std::any_of(command_.options.begin(), command_.options.end(), [this](const CommandOption& o) {
        return (std::strcmp(o.longName, "files-from") == 0 || std::strcmp(o.longName, "cue") == 0) && isSet(o.longName);
    });
    if (command_.operands == Operands::Files && given.isEmpty() && !listed) {
        error_ = QStringLiteral("no file given");
        return false;
    }
    return true;
}

QString CommandLine::value(const char* longName) const {
    if (!isSet(longName)) return QString();
    // The last value wins: "-o a -o b" gives "b".
    return parser_.values(QLatin1String(longName)).constLast();
}

bool CommandLine::number(const char* longName, int min, int max, int& into) const {
    // When the option is absent, `into` keeps its default and the call succeeds.
    if (!isSet(longName)) return true;
    bool ok = false;
    const int n = value(longName).trimmed().toInt(&ok);
    // With min 1, " 4 " gives 4, while "0" or "x" fails and leaves `into` unchanged.
    if (!ok || n < min || n > max) return false;
    into = n;
    return true;
}

int CommandLine::usageError(const QString& problem) const {
    printLine(stderr, QStringLiteral("tarnwick %1: %2").arg(QLatin1String(command_.name), problem));
    std::fputs(commandUsage(command_).toUtf8().constData(), stderr);
    // The message and usage go to standard error first; refuseJob is handed the exit status 2 and
    // the problem text.
    return refuseJob(*this, 2, problem);
}

QString commandUsage(const Command& command) {
    QString text;
    const QStringList lines = QString::fromUtf8(command.synopsis).split(QLatin1Char('\n'));
    // Later synopsis lines are indented by seven blanks, the width of "usage: ", so every
    // "tarnwick" lines up.
    for (qsizetype i = 0; i < lines.size(); ++i)
        text += (i == 0 ? QStringLiteral("usage: tarnwick ") : QStringLiteral("       tarnwick ")) + lines[i] + QLatin1Char('\n');
    text += QLatin1String(command.summary) + QStringLiteral(".\n");
    QList<std::pair<QString, QString>> rows;
    for (const CommandOption& o : command.options) rows.append({optionColumn(o), QLatin1String(o.description)});
    rows.append({optionColumn(kHelpOption), QLatin1String(kHelpOption.description)});
    text += QStringLiteral("\noptions:\n") + twoColumns(rows);
    // Notes are optional and called only when the pointer is set.
    if (command.notes) text += QLatin1Char('\n') + command.notes() + QLatin1Char('\n');
    return text;
}

QString programUsage() {
    QString text = QStringLiteral(
        "usage: tarnwick [FILE|FOLDER]...\n"
        "       tarnwick [--version] [--screenshot FILE.png [--tab N] [--add FILE]...]\n"
        "The Sonivex window (with the MP3 files and folders given in the current playlist), or one of the\n"
        "commands below. `tarnwick help COMMAND` or `tarnwick COMMAND --help` prints a command's usage.\n"
        "\ncommands:\n");
    QList<std::pair<QString, QString>> rows;
    for (const Command* c : commands()) rows.append({QStringLiteral("tarnwick ") + QLatin1String(c->name), QLatin1String(c->summary)});
    return text + twoColumns(rows);
}

const Command* findCommand(const QString& name) {
    // Exact, case-sensitive match; nullptr for an unknown name.
    for (const Command* c : commands())
        if (name == QLatin1String(c->name)) return c;
    return nullptr;
}

int runCommand(const Command& command, const QStringList& args) {
    CommandLine commandLine(command);
    // Parse failures return before help is checked, so "--help" with a bad option still yields a
    // usage error.
    if (!commandLine.parse(args)) return commandLine.usageError(commandLine.error());
    if (commandLine.helpRequested()) {
        std::fputs(commandUsage(command).toUtf8().constData(), stdout);
        return 0;
    }
    return command.run(commandLine);
}

int printCompletionWords(const QStringList& args) {
    if (args == QStringList{QStringLiteral("--complete-commands")}) {
        for (const Command* c : commands()) printLine(stdout, QLatin1String(c->name));
        return 0;
    }
    // A single word "--complete-options" lists the program's own options; with a command name as a
    // second word, it lists that command's options.
    if (args.size() == 1 && args[0] == QLatin1String("--complete-options")) {
        printCompletionOptions(kProgramOptions);
        return 0;
    }
    const Command* command = args.size() == 2 && args[0] == QLatin1String("--complete-options") ? findCommand(args[1]) : nullptr;
    // An unknown command, or any other argument shape, gives 2 and prints nothing.
    if (!command) return 2;
    printCompletionOptions(command->options);
    printCompletionOptions(std::span(&kHelpOption, 1));
    return 0;
}

void printLine(FILE* to, const QString& text) {
    // Text goes out as UTF-8 whatever the locale.
    std::fputs(text.toUtf8().constData(), to);
    std::fputc('\n', to);
}

}  // namespace sonivex
