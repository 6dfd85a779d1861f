#include "Commands.h"

#include "Mp3Commands.h"
#include "ConvertCommand.h"

// Subcommands register here, one line each.

namespace sonivex {

const Command* commands() {
    static const Command table[] = {
        {"info", runInfoCommand, "info FILE..."},
        {"tag", runTagCommand,
         "tag [--title T] [--artist A] [--album L] [--year Y] [--comment C] [--genre G] "
         "[--from-defaults] FILE..."},
        {"convert", runConvertCommand, "convert [-o DIR] [--overwrite] [--write-tags] FILE..."},
        {nullptr, nullptr, nullptr},
    };
    return table;
}

}  // namespace sonivex
