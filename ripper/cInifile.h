// A small reader of INI files with the classic private-profile semantics: sections and keys
// are found without regard to case, keys are listed in file order, a value is everything after
// the first "=" (trimmed) and is cut at 254 characters. Files are UTF-8.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace sonivex {

// One INI file read once: its sections' entries in file order. Lines without "=" are keys
// without a value.
class IniDocument {
public:
    struct Entry {
        QString key;
        QString value;
    };
    // The file at `path` (a regular file of at most 16 MB); empty when it cannot be read.
    static IniDocument read(const QString& path);
    static IniDocument parse(const QByteArray& bytes);

    // The entries of `section` (found without regard to case); empty when it is missing.
    const QList<Entry>& entries(const QString& section) const;
    // The value of the first `key` in `section` (case ignored), or `fallback`.
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;

private:
    QHash<QString, QList<Entry>> sections_;                    // by lower-case name
    QHash<QString, QHash<QString, QString>> firstValues_;      // section → lower-case key → value
};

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
