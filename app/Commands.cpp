#include "Commands.h"

#include "ConvertCommand.h"

// Subcommands register here, one line each.

namespace sonivex {

const Command* commands() {
    static const Command table[] = {
        {"convert", runConvertCommand, "convert [-o DIR] [--overwrite] [--write-tags] FILE..."},
        {nullptr, nullptr, nullptr},
    };
    return table;
}

}  // namespace sonivex
