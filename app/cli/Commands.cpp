/*
 * Lists tarnwick's commands in one table, in the order the program's usage prints them. The help
 * command is defined here too; its runner reuses programUsage() and commandUsage().
 */
#include "CommandLine.h"
#include "ConvertCommand.h"
#include "Mp3Commands.h"
#include "PlayCommand.h"
#include "RipCommand.h"
#include "SplitJoinCommands.h"

// The commands of tarnwick, one line each.

namespace sonivex {

namespace {

// tarnwick help [COMMAND]: the program's usage, or the command's.
int runHelpCommand(const CommandLine& commandLine) {
    const QStringList words = commandLine.operands();
    // More than one word is a usage error; no word prints the program's usage.
    if (words.size() > 1) return commandLine.usageError(QStringLiteral("one command at a time"));
    if (words.isEmpty()) {
        std::fputs(programUsage().toUtf8().constData(), stdout);
        return 0;
    }
    const Command* command = findCommand(words[0]);
    // An unknown name is a usage error with status 2.
    if (!command) return commandLine.usageError(QStringLiteral("unknown command \"%1\"").arg(words[0]));
    std::fputs(commandUsage(*command).toUtf8().constData(), stdout);
    return 0;
}

const Command kHelpCommand = {
    "help", runHelpCommand, "Print the usage of a command, or this list", "help [COMMAND]", {}, Operands::Any,
};

}  // namespace

std::span<const Command* const> commands() {
    static const Command* const table[] = {
        &kInfoCommand,  &kTagCommand,  &kGainCommand, &kDefaultsCommand, &kRenameCommand, &kConvertCommand,
        &kSplitCommand, &kJoinCommand, &kRipCommand,  &kPlayCommand,     &kHelpCommand,
    };
    return table;
}

}  // namespace sonivex
