// Files the program keeps in its per-user data folder.
#pragma once
#include <QString>

namespace sonivex {

// Creates the data folder and installs the shipped default-tag file into it when missing.
// Returns false when the folder cannot be created.
[[nodiscard]] bool prepareDataFolder();

// The shipped default-tag file (share/sonivex/zqdata.dat beside the program).
QString installedDefaultTagFile();

}  // namespace sonivex
