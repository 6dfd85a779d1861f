#include "cInifile.h"

#include <QFile>
#include <QRegularExpression>

#include "RegularFile.h"

namespace sonivex {
namespace {

constexpr int kMaxValue = 254;
constexpr int kKeyListBuffer = 8192;
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

struct Entry {
    QString key;
    QString value;
};

// The entries of one section in file order, or nothing when the file or section is missing.
QList<Entry> readSection(const QString& path, const QString& section, bool* found) {
    *found = false;
    QList<Entry> entries;
    // Only a regular file of sane size: a FIFO or device must not block or flood the reader.
    const std::optional<QByteArray> bytes = readRegularFile(path, kMaxFileSize);
    if (!bytes) return entries;
    const QString text = QString::fromUtf8(*bytes);
    bool inSection = false;
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            if (inSection) break;
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) *found = true;
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            entries.append({line, QString()});
        } else {
            entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
        }
    }
    return entries;
}

}  // namespace

QString cInifile::ReadValue() const {
    bool found = false;
    const QList<Entry> entries = readSection(Path, Section, &found);
    for (const Entry& e : entries) {
        if (e.key.compare(Key, Qt::CaseInsensitive) == 0) return e.value.left(kMaxValue);
    }
    return Default;
}

QStringList cInifile::ListKeys() const {
    bool found = false;
    const QList<Entry> entries = readSection(Path, Section, &found);
    QStringList keys;
    // The names are copied into a buffer of 8192 characters, each ended by a separator, the
    // list by one more: what does not fit is cut.
    int room = kKeyListBuffer - 1;
    for (const Entry& e : entries) {
        if (e.key.isEmpty()) continue;
        if (room <= 1) break;
        const int take = std::min<int>(e.key.size(), room - 1);
        keys << e.key.left(take);
        room -= take + 1;
        if (take < e.key.size()) break;
    }
    return keys;
}

}  // namespace sonivex
