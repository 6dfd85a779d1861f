// The addresses the metadata lookups take (http:// and https://, their default and explicit
// ports; any other scheme refused in words) and the split of an HTTP reply.
#include <gtest/gtest.h>

#include "AccurateRip.h"
#include "MetadataFetch.h"
#include "MusicBrainz.h"
#include "RipperTestSupport.h"

using namespace sonivex;
using namespace sonivex::test;

TEST(FetchAddress, HttpAndHttpsAddressesWithTheirPorts) {
    const struct {
        const char* address;
        bool valid, tls;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"https://musicbrainz.org", true, true, "musicbrainz.org", 443, ""},
        {"HTTPS://Example.org:8443/mb/", true, true, "example.org", 8443, "/mb/"},
        {"http://example.org", true, false, "example.org", 80, ""},
        {" http://127.0.0.1:8080/x ", true, false, "127.0.0.1", 8080, "/x"},
        {"ftp://example.org", false, false, "", 0, ""},
        {"cddbp://example.org", false, false, "", 0, ""},
        {"example.org", false, false, "", 0, ""},
        {"https://", false, false, "", 0, ""},
        {"https://example.org:99999", false, false, "", 0, ""},
    };
    for (const auto& c : cases) {
        const std::optional<FetchEndpoint> at = ParseFetchUrl(QLatin1String(c.address));
        // ASSERT rather than EXPECT, so a wrong validity ends the test before the fields of an
        // empty optional could be read.
        ASSERT_EQ(at.has_value(), c.valid) << c.address;
        // For an invalid row the host, port and path columns are never compared.
        if (!at) continue;
        EXPECT_EQ(at->tls, c.tls) << c.address;
        EXPECT_EQ(at->host, QLatin1String(c.host)) << c.address;
        EXPECT_EQ(at->port, c.port) << c.address;
        EXPECT_EQ(at->path, QLatin1String(c.path)) << c.address;
    }
    // A refused scheme reaches the caller as the lookup's error text, which names the service and
    // repeats the address exactly as given.
    const MusicBrainzLookup ftp = LookupMusicBrainz(QStringLiteral("ftp://example.invalid"), testDiscToc());
    EXPECT_EQ(ftp.error, QStringLiteral("The MusicBrainz server ftp://example.invalid is not an http:// or https:// address; the "
                                        "lookup was not made."));
    const AccurateRipLookup gopher = LookupAccurateRip(QStringLiteral("gopher://example.invalid"), testDiscToc());
    EXPECT_EQ(gopher.error, QStringLiteral("The AccurateRip address gopher://example.invalid is not an http:// or https:// address; "
                                           "the lookup was not made."));
}

// ParseHttpReply takes the status from the first line and the body from after the first blank
// line. A 301 is returned as is, Location and all. A reply with no blank line gives status 0 and
// no body. A first line that is not an HTTP status line also gives status 0 and no body. An HTTP
// line with no code gives status 0 but still keeps the body.
TEST(FetchAddress, HttpRepliesSplitIntoStatusAndBody) {
    const struct {
        const char* raw;
        int status;
        const char* body;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\nA: b\r\n\r\n{}", 200, "{}"},
        {"HTTP/1.1 404 Not Found\r\n\r\n", 404, ""},
        {"HTTP/1.0 301 Moved\r\nLocation: http://example.org/\r\n\r\n", 301, ""},  // redirects are not followed
        {"HTTP/1.0 200 OK\r\nno blank line", 0, ""},
        {"SSH-2.0-OpenSSH\r\n\r\nx", 0, ""},
        {"HTTP/1.0\r\n\r\nx", 0, "x"},
    };
    for (const auto& c : cases) {
        const HttpReply r = ParseHttpReply(QByteArray(c.raw));
        EXPECT_EQ(r.status, c.status) << c.raw;
        EXPECT_EQ(r.body, QByteArray(c.body)) << c.raw;
    }
}
