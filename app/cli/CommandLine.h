// The one option parser of tarnwick's commands: each command describes its options in a
// table, and a QCommandLineParser built from that table reads its arguments. The same table
// gives the command's usage text (`tarnwick COMMAND --help`, `tarnwick help COMMAND`) and the
// words the shell completion offers.
#pragma once
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <span>

namespace sonivex {

// One option of a command.
struct CommandOption {
    const char* shortName;    // "o", or nullptr
    const char* longName;     // "output"
    const char* valueName;    // "DIR" for an option taking a value, nullptr for a switch
    const char* description;  // one line of the usage
};

// What a command takes besides its options.
enum class Operands {
    None,   // nothing: any other argument is a usage error
    Files,  // one file or more
    Any,    // any number of words
};

class CommandLine;
using CommandRunner = int (*)(const CommandLine& commandLine);

struct Command {
    const char* name;
    CommandRunner run;
    const char* summary;   // what it does, one line for `tarnwick --help`
    const char* synopsis;  // the usage line(s) after "tarnwick "; more lines separated by '\n'
    std::span<const CommandOption> options;
    Operands operands;
    QString (*notes)() = nullptr;  // further lines of the usage text, if any
};

// The parsed arguments of one command run.
class CommandLine {
public:
    explicit CommandLine(const Command& command);

    // Parses the arguments after the command name. False on a malformed or unknown option or
    // operands the command does not take; error() then tells why.
    [[nodiscard]] bool parse(const QStringList& args);
    const QString& error() const { return error_; }
    bool helpRequested() const { return parser_.isSet(QStringLiteral("help")); }

    bool isSet(const char* longName) const { return parser_.isSet(QLatin1String(longName)); }
    // The option's value (the last one when given more than once); a null string when not given.
    QString value(const char* longName) const;
    // The option's value as a whole number from `min` to `max`, stored into `into`; false when
    // it is given but is not such a number (`into` then keeps its value).
    [[nodiscard]] bool number(const char* longName, int min, int max, int& into) const;
    // The operands (files) in the order given.
    QStringList operands() const { return parser_.positionalArguments(); }

    // "tarnwick NAME: problem" and the command's usage on standard error (with --json, the
    // summary object on standard output too); returns 2, the exit status of a usage error.
    int usageError(const QString& problem) const;
    // Whether the command takes --json and was given it (before any "--"), known even when
    // the arguments did not parse.
    bool jsonAsked() const { return jsonAsked_; }

private:
    const Command& command_;
    QCommandLineParser parser_;
    QString error_;
    bool jsonAsked_ = false;
};

// The table of commands (see Commands.cpp), in the order `tarnwick --help` lists them.
std::span<const Command* const> commands();
const Command* findCommand(const QString& name);

// The usage text of a command: its usage lines, what it does and its options.
QString commandUsage(const Command& command);
// The program's usage: how it is started and one line for each command.
QString programUsage();

// Runs a command on the arguments after its name: its usage for -h/--help (exit 0), a usage
// error for arguments it does not take (exit 2), else whatever the command returns.
int runCommand(const Command& command, const QStringList& args);

// The words the shell completion offers, one a line on standard output:
//   --complete-commands          the command names
//   --complete-options           the program's own options
//   --complete-options COMMAND   the command's options
// An option taking a value is followed by a blank and the value's name ("--output DIR").
// 0, or 2 for other arguments.
int printCompletionWords(const QStringList& args);

// Prints `text` (UTF-8) and a line end.
void printLine(FILE* to, const QString& text);

}  // namespace sonivex
