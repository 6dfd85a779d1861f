#include "Commands.h"

#include "ConvertCommand.h"
#include "Mp3Commands.h"
#include "RipCommand.h"
#include "SplitJoinCommands.h"
#include "PlayCommand.h"

// Subcommands register here, one line each.

namespace sonivex {

const Command* commands() {
    static const Command table[] = {
        {"convert", runConvertCommand, "convert [-o DIR] [--overwrite] [--write-tags] [--jobs N] FILE..."},
        {"defaults", runDefaultsCommand,
         "defaults [--title T] [--artist A] [--album L] [--year Y] [--comment C] [--genre G]"},
        {"info", runInfoCommand, "info FILE..."},
        {"play", runPlayCommand, "play FILE..."},
        {"rename", runRenameCommand, "rename --pattern N [--dry-run] FILE..."},
        {"tag", runTagCommand,
         "tag [--title T] [--artist A] [--album L] [--year Y] [--comment C] [--genre G] "
         "[--from-defaults] FILE..."},
        {"split", runSplitCommand,
         "split --start MM:SS:CC --end MM:SS:CC [--wav] [-o DIR] [--overwrite] [--write-tags] FILE..."},
        {"join", runJoinCommand, "join [--wav] -o OUTFILE [--overwrite] [--write-tags] FILE..."},
        {"rip", runRipCommand,
         "rip [--device PATH] [--tracks LIST] [--wav] [-o DIR] [--overwrite] [--cddb] [--write-tags] | rip --list [--device PATH]"},
        {nullptr, nullptr, nullptr},
    };
    return table;
}

}  // namespace sonivex
