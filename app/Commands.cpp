#include "Commands.h"

// Subcommands register here, one line each.

namespace sonivex {

const Command* commands() {
    static const Command table[] = {
        {nullptr, nullptr, nullptr},
    };
    return table;
}

}  // namespace sonivex
