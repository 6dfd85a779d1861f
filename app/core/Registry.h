// The settings store: named text values under one key, kept in
// ~/.config/Velmora/Sonivex.ini (INI). A missing value reads as the marker "Error".
#pragma once
#include <QString>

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

}  // namespace Registry
}  // namespace sonivex
