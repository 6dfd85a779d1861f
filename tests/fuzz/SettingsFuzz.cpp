// libFuzzer target: arbitrary bytes as the settings file, read and then changed through the
// settings store (a change rewrites the whole file from what the INI reader made of it).
#include "FuzzFile.h"
#include "Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString& folder = sonivex::fuzz::fuzzFolder();
    QDir().mkpath(folder + QStringLiteral("/config/Velmora"));
    (void)sonivex::fuzz::writeInput(QStringLiteral("config/Velmora/Sonivex.ini"), data, size);
    for (const char* name : {"DefaultOutputDirectory", "AutoPlayNext", "MPEGVersion", "FreeDB_Address"}) {
        const QString v = sonivex::Registry::ReadText(sonivex::kSettingsKey, QString::fromLatin1(name));
        if (v.size() > 254) __builtin_trap();
    }
    (void)sonivex::Registry::ReadText(sonivex::kSettingsKey + QStringLiteral("\\Encoder"), QStringLiteral("Bitrate"));
    sonivex::Registry::WriteSetting(QStringLiteral("AutoPlayNext"), QStringLiteral("AutoPlayNext"), QStringLiteral("True"));
    return 0;
}
