// A small reader of INI files with the classic private-profile semantics: sections and keys
// are found without regard to case, keys are listed in file order, a value is everything after
// the first "=" (trimmed) and is cut at 254 characters. Files are UTF-8.
#pragma once
#include <QString>
#include <QStringList>

namespace sonivex {

class cInifile {
public:
    QString Path;
    QString Section;
    QString Key;
    QString Default = QStringLiteral("DEFAULT");

    // The value of Key in Section of Path, or Default when the file, section or key is missing.
    QString ReadValue() const;
    // The key names of Section in file order; the count is 0 when it is missing or empty.
    // The list is cut where it would pass 8192 characters (names plus one separator each).
    QStringList ListKeys() const;
    int KeyCount() const { return static_cast<int>(ListKeys().size()); }
};

}  // namespace sonivex
