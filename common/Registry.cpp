#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <QTemporaryFile>

#include <cstdio>
#include <functional>
#include <unistd.h>

#include "RegularFile.h"

namespace sonivex::Registry {
namespace {

constexpr int kMaxTextLength = 254;

// The settings file; sub-keys of the settings key become INI groups. The name is the one the
// INI format uses for the user scope, worked out without a QSettings object, which would
// read the file at once (and block on a FIFO put in its place).
QString settingsFile() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Velmora/Sonivex.ini");
}

// The INI group for a key path, relative to the settings key; "" for the key itself.
QString groupOf(const QString& keyPath) {
    QString path = keyPath;
    while (path.endsWith(QLatin1Char('\\'))) path.chop(1);
    const QString root = kSettingsKey;
    if (path.compare(root, Qt::CaseInsensitive) == 0) return QString();
    if (path.startsWith(root + QLatin1Char('\\'), Qt::CaseInsensitive)) {
        return path.mid(root.size() + 1).replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    // Keys outside the program's own live in their own groups of the same file.
    return QStringLiteral("Other/") + QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Whether the settings file may be handed to the INI reader: missing (it is created on the
// first write) or a regular file. A FIFO, a device or a folder under its name is never read:
// it would block the start-up or flood memory. Told once on standard error.
bool settingsFileUsable(const QString& file) {
    if (!PathEntryExists(file)) return true;
    QString reason;
    if (openRegularFileDescriptor(file, &reason)) return true;
    static bool told = false;
    if (!told) {
        told = true;
        qWarning("settings ignored: cannot read %s: %s", qPrintable(file), qPrintable(reason));
    }
    return false;
}

bool groupExists(const QSettings& s, const QString& group) {
    if (group.isEmpty()) return true;
    return s.childGroups().contains(group.section(QLatin1Char('/'), 0, 0)) ||
           s.contains(group + QStringLiteral("/.exists"));
}

bool keyExists(const QString& group) {
    const QString file = settingsFile();
    if (!QFileInfo::exists(file) || !settingsFileUsable(file)) return false;
    const SettingsSnapshot snapshot(file);
    return snapshot.settings() && groupExists(*snapshot.settings(), group);
}

// Changes the settings without ever opening the settings file for writing: the change is made
// on a copy in the same folder, which then replaces the file in one rename. A crash never
// leaves half a file, and a FIFO or device put under the name is replaced, never opened.
void changeSettings(const std::function<void(QSettings&)>& change) {
    const QString file = settingsFile();
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) return;
    QTemporaryFile copy(folder + QStringLiteral("/.Sonivex-XXXXXX.ini"));
    if (!copy.open()) return;
    const bool existed = PathEntryExists(file);
    if (existed) {
        QString reason;
        const std::optional<QByteArray> bytes = readRegularFile(file, SettingsSnapshot::kMaxSettingsBytes, &reason);
        if (!bytes) return;
        if (copy.write(*bytes) != bytes->size() || !copy.flush()) return;
        copy.setPermissions(QFileInfo(file).permissions());
    }
    copy.close();
    {
        QSettings s(copy.fileName(), QSettings::IniFormat);
        change(s);
        s.sync();
        if (s.status() != QSettings::NoError) return;
    }
    if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(file).constData()) == 0)
        copy.setAutoRemove(false);
}

}  // namespace

SettingsSnapshot::SettingsSnapshot(const QString& file) : copy_(QDir::tempPath() + QStringLiteral("/tarnwick-settings-XXXXXX.ini")) {
    if (!PathEntryExists(file)) return;
    QString reason;
    const std::optional<QByteArray> bytes = readRegularFile(file, kMaxSettingsBytes, &reason);
    if (!bytes) {
        static bool told = false;
        if (!told) {
            told = true;
            qWarning("settings ignored: %s", qPrintable(reason));
        }
        return;
    }
    // QTemporaryFile makes the copy readable by the user only.
    if (!copy_.open() || copy_.write(*bytes) != bytes->size() || !copy_.flush()) return;
    copy_.close();
    settings_ = std::make_unique<QSettings>(copy_.fileName(), QSettings::IniFormat);
    if (settings_->status() != QSettings::NoError) settings_.reset();
}

SettingsSnapshot::~SettingsSnapshot() = default;

QString ReadText(const QString& keyPath, const QString& valueName) {
    const QString group = groupOf(keyPath);
    const SettingsSnapshot snapshot(settingsFile());
    if (!snapshot.settings()) return kMissing;
    const QSettings& s = *snapshot.settings();
    if (!groupExists(s, group)) return kMissing;
    const QString key = group.isEmpty() ? valueName : group + QLatin1Char('/') + valueName;
    const QVariant v = s.value(key);
    if (!v.isValid()) return kMissing;
    const QString text = v.toString();
    if (text.size() > kMaxTextLength) return kMissing;
    return text;
}

void WriteText(const QString& keyPath, const QString& valueName, const QString& text) {
    const QString group = groupOf(keyPath);
    if (!keyExists(group)) return;
    changeSettings([&](QSettings& s) { s.setValue(group.isEmpty() ? valueName : group + QLatin1Char('/') + valueName, text); });
}

void CreateKey(const QString& keyPath) {
    const QString file = settingsFile();
    if (!settingsFileUsable(file)) return;
    const QString group = groupOf(keyPath);
    if (QFileInfo::exists(file) && (group.isEmpty() || keyExists(group))) return;
    changeSettings([&](QSettings& s) {
        // INI files cannot hold an empty group: a marker value keeps the sub-key alive.
        if (!group.isEmpty()) s.setValue(group + QStringLiteral("/.exists"), QStringLiteral("1"));
    });
}

void WriteSetting(const QString& probeValue, const QString& valueName, const QString& text) {
    if (ReadText(kSettingsKey, probeValue) == kMissing) CreateKey(kSettingsKey);
    WriteText(kSettingsKey, valueName, text);
}

}  // namespace sonivex::Registry
