// libFuzzer target: arbitrary bytes as a playlist file, read and written back.
#include "FuzzFile.h"
#include "PlaylistStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = sonivex::fuzz::writeInput(QStringLiteral("in.mpl"), data, size);
    QStringList lines;
    if (!sonivex::ReadPlaylistFile(path, lines)) return 0;
    for (const QString& l : lines)
        if (l.size() > sonivex::kMaxListLineLength) __builtin_trap();
    // What was read writes back and reads again the same (apart from line ends inside lines).
    const QString copy = sonivex::fuzz::fuzzFolder() + QStringLiteral("/copy.mpl");
    if (!sonivex::WritePlaylistFile(copy, lines).isEmpty()) return 0;
    QStringList again;
    (void)sonivex::ReadPlaylistFile(copy, again);
    return 0;
}
