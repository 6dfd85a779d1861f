#pragma once
#include "CommandLine.h"

namespace sonivex {

// tarnwick rip [--device PATH] [--tracks LIST] [--wav] [-o DIR] [--overwrite] [--cddb] [--write-tags]
// tarnwick rip --list [--device PATH]
// Rips tracks of a CD drive or CD image to MP3 (stored encoding settings) or WAV. Exit status
// 0 when every track was ripped, 1 otherwise, 2 for a usage error, 130 when stopped (Ctrl-C,
// SIGTERM, SIGHUP).
extern const Command kRipCommand;

// "1,3,5-7" as sorted, distinct positions within 1 .. trackCount; false for a bad list.
bool ParseTrackList(const QString& text, int trackCount, QList<int>* positions);

}  // namespace sonivex
