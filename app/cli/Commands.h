// Headless subcommands of tarnwick ("tarnwick info FILE...", ...). Each subsystem provides
// its own runner; main() looks the first argument up in this table.
#pragma once
#include <QStringList>

namespace sonivex {

using CommandRunner = int (*)(const QStringList& args);

struct Command {
    const char* name;
    CommandRunner run;
    const char* usage;
};

// The table of subcommands (ends with a null name).
const Command* commands();

}  // namespace sonivex
