// The settings store: named text values under one key, kept in
// ~/.config/Velmora/Sonivex.ini (INI). A missing value reads as the marker "Error".
#pragma once
#include <QList>
#include <QString>
#include <QTemporaryFile>
#include <memory>
#include <utility>

class QSettings;

namespace sonivex {

// The key the program keeps all its settings under.
inline const QString kSettingsKey = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Velmora\\Sonivex");
inline const QString kMissing = QStringLiteral("Error");

namespace Registry {

// The stored text, or "Error" when the key or value is missing, or the text is longer than
// 254 characters. Never shows a message.
QString ReadText(const QString& keyPath, const QString& valueName);
// Stores the text when the key exists; otherwise stores nothing and reports nothing.
void WriteText(const QString& keyPath, const QString& valueName, const QString& text);
// Creates the key (and its parents) when missing.
void CreateKey(const QString& keyPath);

// Writers probe one of their own values first and create the key when that read fails.
void WriteSetting(const QString& probeValue, const QString& valueName, const QString& text);
// Several values of the settings key in one change of the settings file (each change rewrites
// the file and waits for the disk: a program that leaves writes its values at once).
void WriteSettings(const QString& probeValue, const QList<std::pair<QString, QString>>& values);

// The settings file as it stood when read: its bytes, taken through one descriptor opened
// only on a regular file (and at most kMaxSettingsBytes), copied into a private temporary
// file that the INI reader parses. A FIFO or device swapped in under the settings file's
// name after the check is never opened.
class SettingsSnapshot {
public:
    // Reads `file`; a missing, unreadable, oversized or special file gives no settings.
    explicit SettingsSnapshot(const QString& file);
    ~SettingsSnapshot();
    SettingsSnapshot(const SettingsSnapshot&) = delete;
    SettingsSnapshot& operator=(const SettingsSnapshot&) = delete;

    // The parsed settings, or nullptr when the file gave none.
    QSettings* settings() const { return settings_.get(); }

    static constexpr qint64 kMaxSettingsBytes = 1024 * 1024;

private:
    QTemporaryFile copy_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace Registry
}  // namespace sonivex
