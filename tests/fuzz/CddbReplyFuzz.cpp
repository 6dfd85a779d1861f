// libFuzzer target: arbitrary bytes as the replies of a CDDB server (query list and entry).
#include <QByteArray>

#include "CddbReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)sonivex::CddbReplyWhole(reply);
    const sonivex::CddbQueryReply q = sonivex::ParseCddbQueryReply(reply);
    if (q.code < 0 || q.code > 999) __builtin_trap();
    const std::optional<sonivex::CddbEntry> e = sonivex::ParseCddbEntry(reply);
    if (e && (e->titles.size() != e->trackSeconds.size() || e->titles.size() > 99)) __builtin_trap();
    if (e) {
        for (const QString& t : e->titles)
            for (QChar c : t)
                if (c.category() == QChar::Other_Control) __builtin_trap();
    }
    return 0;
}
