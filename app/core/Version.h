// The program version and the texts that show it.
#pragma once
#include <QString>

namespace sonivex {

// "Sonivex V" + major + "." + minor + revision (version 5.8.0 reads "Sonivex V5.80").
QString versionLine();

}  // namespace sonivex
