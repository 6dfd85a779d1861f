// libFuzzer target: arbitrary bytes as a metadata server's HTTP reply, and as the text of a
// lookup address (the settings' server fields).
#include <QByteArray>
#include <QString>

#include "MetadataFetch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    const sonivex::HttpReply reply = sonivex::ParseHttpReply(raw);
    if (reply.body.size() > raw.size()) __builtin_trap();
    if (reply.status == 0 && !reply.body.isEmpty() && !raw.startsWith("HTTP/")) __builtin_trap();
    const std::optional<sonivex::FetchEndpoint> at = sonivex::ParseFetchUrl(QString::fromUtf8(raw));
    if (at && (at->host.isEmpty() || at->port < 0 || at->port > 65535)) __builtin_trap();
    return 0;
}
