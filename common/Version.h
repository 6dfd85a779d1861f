// The program version and the texts that show it.
#pragma once
#include <QString>

namespace sonivex {

// "Sonivex V" + major + "." + minor + revision (version 5.8.0 reads "Sonivex V5.80").
QString versionLine();

// The product web page and the support mail address (about window, top-right button).
inline const QString kWebPage = QStringLiteral("https://sonivex.velmora.example/");
inline const QString kSupportMail = QStringLiteral("support@velmora.example");

}  // namespace sonivex
