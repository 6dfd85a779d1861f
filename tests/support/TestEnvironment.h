#pragma once
#include <string>

namespace sonivex::test {

// Points HOME and the XDG folders at a fresh temporary folder for the whole test process,
// so that no test reads or writes a real user's settings or data. Removed at exit.
void isolateEnvironment();

// The temporary home folder made by isolateEnvironment().
const std::string& testHome();

// Folder of the shared conformance streams: $SONIVEX_VECTORS, else the build's default.
std::string vectorsDir();

// True when `path` names an existing regular file.
bool fileExists(const std::string& path);

// Whether an external program (mpg123, lame, twolame...) is on PATH.
bool haveProgram(const std::string& name);

}  // namespace sonivex::test
