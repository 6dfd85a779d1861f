// libFuzzer target: arbitrary bytes as an M3U list, through the import and its line rules.
#include "FuzzFile.h"
#include "M3uImport.h"
#include "PlaylistStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = sonivex::fuzz::writeInput(QStringLiteral("list.m3u"), data, size);
    QStringList entries;
    QString error;
    (void)sonivex::ReadM3u(path, entries, {}, &error);
    for (const QString& e : entries)
        if (e.isEmpty()) __builtin_trap();  // only MP3 paths are kept
    return 0;
}
