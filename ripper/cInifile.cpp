#include "cInifile.h"

#include <QFile>
#include <QRegularExpression>

#include "RegularFile.h"

namespace sonivex {
namespace {

constexpr int kMaxValue = 254;
constexpr int kKeyListBuffer = 8192;
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

}  // namespace

IniDocument IniDocument::read(const QString& path) {
    // Only a regular file of sane size: a FIFO or device must not block or flood the reader.
    const std::optional<QByteArray> bytes = readRegularFile(path, kMaxFileSize);
    return bytes ? parse(*bytes) : IniDocument();
}

IniDocument IniDocument::parse(const QByteArray& bytes) {
    IniDocument doc;
    const QString text = QString::fromUtf8(bytes);
    QList<Entry>* current = nullptr;
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed().toLower();
            // A section named twice is read where it first stands.
            current = doc.sections_.contains(name) ? nullptr : &doc.sections_[name];
            continue;
        }
        if (!current) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        current->append(eq < 0 ? Entry{line, QString()} : Entry{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    // The first of equal keys wins: walk back and put the first values in place.
    for (auto s = doc.sections_.cbegin(); s != doc.sections_.cend(); ++s) {
        QHash<QString, QString>& firsts = doc.firstValues_[s.key()];
        for (qsizetype k = s.value().size() - 1; k >= 0; --k) firsts.insert(s.value()[k].key.toLower(), s.value()[k].value);
    }
    return doc;
}

const QList<IniDocument::Entry>& IniDocument::entries(const QString& section) const {
    static const QList<Entry> none;
    const auto it = sections_.constFind(section.trimmed().toLower());
    return it == sections_.cend() ? none : *it;
}

QString IniDocument::value(const QString& section, const QString& key, const QString& fallback) const {
    const auto s = firstValues_.constFind(section.trimmed().toLower());
    if (s == firstValues_.cend()) return fallback;
    const auto v = s->constFind(key.toLower());
    return v == s->cend() ? fallback : *v;
}


QString cInifile::ReadValue() const {
    const QString value = IniDocument::read(Path).value(Section, Key, Default);
    return value == Default ? Default : value.left(kMaxValue);
}

QStringList cInifile::ListKeys() const {
    const IniDocument doc = IniDocument::read(Path);
    QStringList keys;
    // The names are copied into a buffer of 8192 characters, each ended by a separator, the
    // list by one more: what does not fit is cut.
    int room = kKeyListBuffer - 1;
    for (const IniDocument::Entry& e : doc.entries(Section)) {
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
