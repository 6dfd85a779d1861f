// The temporary output files that are being written right now. A job's fault path (the crash
// guard's jump skips destructors) removes them, so a fault never leaves a half-written file.
#pragma once
#include <QString>

namespace sonivex {

void registerTemporaryOutput(const QString& path);
void unregisterTemporaryOutput(const QString& path);
// Removes every registered file (regular files only) and forgets them.
void removeTemporaryOutputs();

}  // namespace sonivex
