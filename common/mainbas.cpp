/*
 * Stateless text, time and path helpers built on QString. The time parsers cut text with SplitText
 * and turn each part into a number with toNumber. ParseTimeHms and the formatters round with
 * RoundHalfEven, and the formatters pad each field with twoDigits. Path helpers split at the last
 * "/" or ".". The existence tests use PathEntryExists, which takes a name literally.
 */
#include "mainbas.h"
#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace sonivex {
namespace {

Qt::CaseSensitivity sensitivity(CompareMode mode) {
    return mode == CompareMode::Exact ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// Pads only below 10, so 100 minutes stays "100".
QString twoDigits(long long v) {
    return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v);
}

// Trims blanks first, so " 5" parses. On failure `value` is left untouched.
bool toNumber(const QString& part, double* value) {
    bool ok = false;
    const double v = part.trimmed().toDouble(&ok);
    if (ok && value) *value = v;
    return ok;
}

}  // namespace

// Example: 2.5 gives 2 and 3.5 gives 4. For -2.5, floor is -3, which is odd, so the result becomes
// -2.
long long RoundHalfEven(double value) {
    const double floor = std::floor(value);
    const double diff = value - floor;
    long long r = static_cast<long long>(floor);
    if (diff > 0.5 || (diff == 0.5 && (r % 2 != 0))) ++r;
    return r;
}

QStringList SplitText(const QString& text, const QString& delimiter, int limit, CompareMode mode) {
    if (delimiter.isEmpty()) return {text};
    QStringList parts;
    qsizetype from = 0;
    int cuts = 0;
    // With limit 1, "a,b,c" gives "a" and "b,c". With limit 0 the whole text is one element.
    while (limit < 0 || cuts < limit) {
        const qsizetype at = text.indexOf(delimiter, from, sensitivity(mode));
        if (at < 0) break;
        parts << text.mid(from, at - from);
        // The search resumes after the delimiter, so matches never overlap: "aaa" cut at "aa"
        // gives "" and "a".
        from = at + delimiter.size();
        ++cuts;
    }
    parts << text.mid(from);
    return parts;
}

QString ReplaceText(const QString& text, const QString& search, const QString& replacement,
                    int start, int count, CompareMode mode) {
    // An empty search would match at every position, so the text is returned as it is.
    if (search.isEmpty() || search == replacement) return text;
    QString result = text;
    // A start of 0 or less counts as 1. A start past the end finds nothing.
    qsizetype from = std::max(start, 1) - 1;
    int done = 0;
    while (count < 0 || done < count) {
        const qsizetype at = result.indexOf(search, from, sensitivity(mode));
        if (at < 0) break;
        result.replace(at, search.size(), replacement);
        // The search resumes after the inserted text, so replacing "a" by "aa" in "aa" gives
        // "aaaa" rather than looping.
        from = at + replacement.size();
        ++done;
    }
    return result;
}

QString BytesToText(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        // The unsigned cast maps bytes 128..255 to the Latin-1 characters with those codes instead
        // of negative values.
        if (c != 0) text += QChar(static_cast<unsigned char>(c));
    }
    return text;
}

int ParseTimeHms(const QString& text) {
    const QStringList parts = SplitText(text, QStringLiteral(":"));
    // Any other number of parts gives 0: "5" or "1:2:3:4" both give 0.
    if (parts.size() != 2 && parts.size() != 3) return 0;
    long long values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        double v = 0;
        if (!toNumber(parts[i], &v)) throw TimeTextError("Type mismatch: \"" + parts[i].toStdString() + "\"");
        // Each part is rounded before it is combined: "1:30.5" gives 60 + 30 = 90, because 30.5
        // rounds to the even 30.
        values[i] = RoundHalfEven(v);
    }
    // Example: "1:02:03" gives 3600 + 120 + 3 = 3723.
    if (parts.size() == 3) return static_cast<int>(values[0] * 3600 + values[1] * 60 + values[2]);
    return static_cast<int>(values[0] * 60 + values[1]);
}

float ParseTimeMsc(const QString& text) {
    const QStringList parts = SplitText(text, QStringLiteral(":"));
    double v[3] = {0, 0, 0};
    if (parts.size() != 2 && parts.size() != 3) return 0.0f;
    // A part that does not parse silently counts as 0: "1:x" gives 60.
    for (int i = 0; i < parts.size(); ++i) toNumber(parts[i], &v[i]);
    if (parts.size() == 3) return static_cast<float>(v[0] * 60 + v[1] + v[2] / 100.0);
    return static_cast<float>(v[0] * 60 + v[1]);
}

bool IsValidTimeText(const QString& text) {
    const QStringList parts = SplitText(text, QStringLiteral(":"));
    // Other shapes pass the test, and ParseTimeMsc then returns 0 for them.
    if (parts.size() != 2 && parts.size() != 3) return true;
    for (const QString& p : parts) {
        if (!toNumber(p, nullptr)) return false;
    }
    return true;
}

bool ParseDigitTimeMsc(const QString& text, double& seconds) {
    // Accepts "5", "5.", ".5" and "5.25". A sign, an exponent or a blank inside a part fails,
    // because only the whole text is trimmed.
    static const QRegularExpression part(QStringLiteral("^(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3) return false;
    for (const QString& p : parts)
        if (!part.match(p).hasMatch()) return false;
    // Example: "01:05:30" gives 60 + 5 + 0.30 = 65.3 seconds.
    const double value = parts[0].toDouble() * 60 + parts[1].toDouble() + parts[2].toDouble() / 100.0;
    if (!std::isfinite(value)) return false;  // hundreds of digits
    seconds = value;
    return true;
}

QString FormatTimeMs(int seconds) {
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

QString FormatTimeMsc(double seconds) {
    if (!(seconds > 0)) seconds = 0;  // also catches NaN
    // Example: 59.996 gives 5999.6 hundredths, which rounds to 6000. That makes 60 whole seconds,
    // shown as "01:00:00".
    const long long hundredths = RoundHalfEven(seconds * 100.0);
    const long long whole = hundredths / 100;
    return twoDigits(whole / 60) + QLatin1Char(':') + twoDigits(whole % 60) + QLatin1Char(':') +
           twoDigits(hundredths % 100);
}

QString FormatKilobytes(qint64 bytes) {
    if (bytes == 0) return QStringLiteral("0K");
    // Adding 0.5 before rounding gives any positive size at least "1K": 1 byte is 0.501, which
    // rounds to 1.
    const double k = static_cast<double>(bytes) / 1000.0 + 0.5;
    const long long rounded = static_cast<long long>(std::llround(k));  // half away from zero
    QString digits = QString::number(std::llabs(rounded));
    // Commas go in every three digits from the right: "1234567" becomes "1,234,567".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return (rounded < 0 ? QStringLiteral("-") : QString()) + digits + QLatin1Char('K');
}

QString AddBackslash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString RemoveBackslash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path.left(path.size() - 1) : path;
}

QString GetFileName(const QString& path) {
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    return at < 0 ? path : path.mid(at + 1);
}

QString GetFolder(const QString& path) {
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    return at < 0 ? QString() : path.left(at);
}

QString GetBaseName(const QString& path) {
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString GetExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Example: "x.tar.gz" gives "GZ".
    return dot < 0 ? QString() : path.mid(dot + 1).toUpper();
}

bool FileExists(const QString& path) { return PathEntryExists(path); }

QString ExistingNameIgnoringCase(const QString& path) {
    if (FileExists(path)) return path;
    const QString name = GetFileName(path);
    if (name.isEmpty()) return QString();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // The prefix keeps its trailing "/", so prefix + entry is a full name. A bare name searches
    // the current folder and returns the bare entry.
    const QString prefix = path.left(slash + 1);
    // Broken symbolic links are System entries: they hold the name too.
    const QStringList entries = QDir(prefix.isEmpty() ? QStringLiteral(".") : prefix)
                                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return prefix + entry;
    return QString();
}

QString ListCdRomDrives() {
    QString result;
    // Optical drives of the system.
    const QStringList devices =
        QDir(QStringLiteral("/dev")).entryList({QStringLiteral("sr[0-9]*")}, QDir::System, QDir::Name);
    for (const QString& d : devices) result += QStringLiteral("/dev/") + d + QLatin1Char('|');
    // CD images named by the user (images stand in for discs, e.g. in tests).
    const QString images = qEnvironmentVariable("SONIVEX_CD_IMAGES");
    // The variable holds a ":"-separated list with empty items skipped. Only names that resolve to
    // regular files are listed.
    for (const QString& image : images.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QFileInfo(image).isFile()) result += image + QLatin1Char('|');
    }
    return result;
}

}  // namespace sonivex
