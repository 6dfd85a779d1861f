#pragma once
#include "CommandLine.h"

namespace sonivex {

// tarnwick split --start MM:SS:CC --end MM:SS:CC [--wav] [-o DIR] [--overwrite] [--write-tags] FILE...
// Writes the segment of each MP3 as a new MP3 (or a WAV with --wav) into DIR (default: the
// stored split output folder). Exit status 0 when every file was split, 1 otherwise, 2 for a
// usage error, 130 when stopped (Ctrl-C, SIGTERM, SIGHUP).
extern const Command kSplitCommand;

// tarnwick join [--wav] -o OUTFILE [--overwrite] [--write-tags] FILE...
// Joins the MP3 files in the given order into one MP3 (or a WAV with --wav). Exit status 0
// when the output was written, 1 otherwise, 2 for a usage error, 130 when stopped.
extern const Command kJoinCommand;

}  // namespace sonivex
