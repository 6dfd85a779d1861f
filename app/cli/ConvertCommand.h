#pragma once
#include "CommandLine.h"

namespace sonivex {

// tarnwick convert [-o DIR] [--overwrite] [--write-tags] [--jobs N] [--format mp3|wav] FILE...
// Converts MP3 files to WAV (or, with --format mp3, re-encodes them to MP3) and WAV files to
// MP3 with the stored encoding settings, up to
// N files at once (default: one per processor core); the rows' results are printed in the
// order given, as a run of one file at a time would print them.
// Exit status 0 when every file was converted, 1 otherwise, 2 for a usage error, 130 when
// stopped (Ctrl-C, SIGTERM, SIGHUP).
extern const Command kConvertCommand;

}  // namespace sonivex
