#pragma once
#include <QStringList>

namespace sonivex {

// tarnwick convert [-o DIR] [--overwrite] [--write-tags] FILE...
// Converts MP3 files to WAV and WAV files to MP3 with the stored encoding settings.
// Exit status 0 when every file was converted, 1 otherwise, 2 for a usage error.
int runConvertCommand(const QStringList& args);

}  // namespace sonivex
