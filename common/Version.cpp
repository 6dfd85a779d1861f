/*
 * Builds the version text from the three build version macros.
 */
#include "Version.h"

namespace sonivex {

QString versionLine() {
    return QStringLiteral("Sonivex V%1.%2%3")
        .arg(SONIVEX_VERSION_MAJOR)
        .arg(SONIVEX_VERSION_MINOR)
        .arg(SONIVEX_VERSION_PATCH);
}

}  // namespace sonivex
