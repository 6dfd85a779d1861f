// "tarnwick play FILE...": plays the files in order through the default output.
#pragma once
#include "CommandLine.h"

namespace sonivex {

// Exit status: 0 every file played to its end, 1 a file could not be played or there is no
// audio output, 2 usage error, 130 stopped by Ctrl-C, SIGTERM or SIGHUP (the last line
// "Stopped.").
extern const Command kPlayCommand;

}  // namespace sonivex
