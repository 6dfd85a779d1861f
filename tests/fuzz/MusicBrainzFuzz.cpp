// libFuzzer target: arbitrary bytes as the MusicBrainz web service's reply to a disc id.
#include <QByteArray>

#include "MusicBrainz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int tracks : {1, 3}) {
        const QList<sonivex::MusicBrainzRelease> releases = sonivex::ParseMusicBrainzReply(reply, QStringLiteral("disc-id-"), tracks);
        for (const sonivex::MusicBrainzRelease& r : releases) {
            if (r.titles.size() != tracks) __builtin_trap();
            for (QChar c : r.artist + r.album + r.titles.join(QString()))
                if (c.category() == QChar::Other_Control) __builtin_trap();
        }
    }
    return 0;
}
