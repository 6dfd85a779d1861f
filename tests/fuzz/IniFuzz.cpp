// libFuzzer target: arbitrary bytes as a private INI file: a section's keys and values.
#include "FuzzFile.h"
#include "cInifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sonivex::cInifile ini;
    ini.Path = sonivex::fuzz::writeInput(QStringLiteral("in.ini"), data, size);
    ini.Section = QStringLiteral("CDDB");
    ini.Key = QStringLiteral("Title");
    if (ini.ReadValue().size() > 254) __builtin_trap();
    const QStringList keys = ini.ListKeys();
    for (const QString& k : keys) {
        ini.Key = k;
        (void)ini.ReadValue();
    }
    return 0;
}
