// libFuzzer target: arbitrary bytes as a disc's file of the local CD database.
#include "CdInformation.h"
#include "FuzzFile.h"

// Writes the input as the local database file of one fixed disc id, reads it back, and traps when
// a read entry has over 99 titles or a title holds a control character.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)sonivex::fuzz::fuzzFolder();
    // fuzzFolder() runs first, so its HOME and XDG settings are in place before the database
    // folder is asked for and created.
    QDir().mkpath(sonivex::LocalCdDbFolder());
    QFile f(sonivex::LocalCdDbPath(QStringLiteral("0e000903")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    sonivex::CdInformation info;
    // Input that does not read as an entry ends the run unchecked.
    if (!sonivex::ReadLocalCdDb(QStringLiteral("0e000903"), info)) return 0;
    if (info.titles.size() > 99) __builtin_trap();
    for (const QString& t : info.titles)
        for (QChar c : t)
            if (c.category() == QChar::Other_Control) __builtin_trap();
    return 0;
}
