/*
 * Holds the subcommand table: each row gives a name, its runner and a usage line, and a row of
 * null pointers ends it, so callers walk the table until the name is null.
 */
#include "Commands.h"

#include "ConvertCommand.h"
#include "Mp3Commands.h"

// Subcommands register here, one line each.

namespace sonivex {

const Command* commands() {
    // Static, so the returned pointer stays valid after the call.
    static const Command table[] = {
        {"convert", runConvertCommand, "convert [-o DIR] [--overwrite] [--write-tags] FILE..."},
        {"defaults", runDefaultsCommand,
         "defaults [--title T] [--artist A] [--album L] [--year Y] [--comment C] [--genre G]"},
        {"info", runInfoCommand, "info FILE..."},
        {"rename", runRenameCommand, "rename --pattern N [--dry-run] FILE..."},
        {"tag", runTagCommand,
         "tag [--title T] [--artist A] [--album L] [--year Y] [--comment C] [--genre G] "
         "[--from-defaults] FILE..."},
        {nullptr, nullptr, nullptr},
    };
    return table;
}

}  // namespace sonivex
