// The CDDB query against a server of the test's own on 127.0.0.1, over HTTP and CDDBP.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "CddbQuery.h"
#include "Registry.h"
#include "RipperTestSupport.h"

using namespace sonivex;
using namespace sonivex::test;
using Mode = CddbTestServer::Mode;

namespace {

CddbServerSettings localServer(int port, bool http) {
    return {http ? QStringLiteral("127.0.0.1") : QStringLiteral("cddbp://127.0.0.1"), QString::number(port),
            QStringLiteral("tester@example.org")};
}

// The parameter is true for HTTP and false for CDDBP. The same flag goes both to the test server
// and to localServer, so both ends speak the same protocol in each run.
class CddbProtocols : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(CddbProtocols, MatchFillsTheRecordAndTheTitles) {
    CddbTestServer server(Mode::Match, GetParam());
    // The third argument is the lookup's time limit. The timing tests below pass smaller limits to
    // keep the suite fast.
    const CddbResult r = QueryCddb(localServer(server.port(), GetParam()), testDiscToc(), 5);
    ASSERT_EQ(r.kind, CddbResult::Kind::Match) << r.error.toStdString();
    EXPECT_EQ(r.record.artist, QStringLiteral("Test Artist"));
    EXPECT_EQ(r.record.album, QStringLiteral("Test Album"));
    EXPECT_EQ(r.record.genre, QStringLiteral("Rock"));
    EXPECT_EQ(r.record.year, QStringLiteral("1999"));
    EXPECT_EQ(r.record.discId, DiscIdentity(testDiscToc()));
    EXPECT_EQ(r.record.titles, server.titles);
    ASSERT_EQ(r.tracks.size(), 3);
    // The first track's length comes from the offsets: 375 - 150 = 225 frames, and at 75 frames a
    // second that is 3 seconds.
    EXPECT_EQ(r.tracks[0].seconds, 3);
    // The query names the disc by our id, its offsets and its length.
    const QString query = server.received().filter(QStringLiteral("cddb query")).value(0);
    // The expected query line holds the disc id, the track count 3, the three frame offsets and
    // the disc length of 11 seconds. simplified() collapses the spacing and drops the trailing
    // CRLF, so only the words are compared.
    EXPECT_EQ(query.simplified().toStdString(), QStringLiteral("cddb query %1 3 150 375 402 11").arg(DiscIdentity(testDiscToc())).toStdString());
}

TEST_P(CddbProtocols, SeveralMatchesTakeTheFirst) {
    CddbTestServer server(Mode::Several, GetParam());
    const CddbResult r = QueryCddb(localServer(server.port(), GetParam()), testDiscToc(), 5);
    ASSERT_EQ(r.kind, CddbResult::Kind::Match) << r.error.toStdString();
    // matchCount reports both candidates the server offered, while the record is filled from the
    // first of them.
    EXPECT_EQ(r.matchCount, 2);
    EXPECT_EQ(r.record.artist, QStringLiteral("Test Artist"));
}

TEST_P(CddbProtocols, NoMatchIsNoMatch) {
    CddbTestServer server(Mode::NoMatch, GetParam());
    const CddbResult r = QueryCddb(localServer(server.port(), GetParam()), testDiscToc(), 5);
    EXPECT_EQ(r.kind, CddbResult::Kind::NoMatch) << r.error.toStdString();
}

// Fault: an entry the library cannot parse was reported as a match with no titles.
TEST_P(CddbProtocols, ReplyWithoutItsHeaderLinesIsNoMatch) {
    // In this mode the server's entry lacks its header lines, so the parser rejects it. The result
    // must then be NoMatch, not a Match with empty titles.
    CddbTestServer server(Mode::MissingHeaders, GetParam());
    const CddbResult r = QueryCddb(localServer(server.port(), GetParam()), testDiscToc(), 5);
    EXPECT_EQ(r.kind, CddbResult::Kind::NoMatch) << r.error.toStdString();
    EXPECT_TRUE(r.record.titles.isEmpty());
}

TEST_P(CddbProtocols, SilentServerEndsWithinTheTimeoutWhileThePumpRuns) {
    CddbTestServer server(Mode::Silent, GetParam());
    int pumps = 0;
    QElapsedTimer clock;
    clock.start();
    // A limit of 1 plus a pump callback that counts how often QueryCddb calls it while waiting for
    // the silent server.
    const CddbResult r = QueryCddb(localServer(server.port(), GetParam()), testDiscToc(), 1, [&pumps] { ++pumps; });
    EXPECT_EQ(r.kind, CddbResult::Kind::Error);
    EXPECT_FALSE(r.error.isEmpty());
    // 8000 ms leaves a wide margin above the limit of 1, so a slow machine does not fail the test.
    EXPECT_LT(clock.elapsed(), 8000);
    // More than 20 calls within the wait shows the pump runs repeatedly during the wait, not once.
    EXPECT_GT(pumps, 20);  // the window kept running while the query waited
}

// Fault: failures showed the library's raw texts ("unknown host name").
TEST_P(CddbProtocols, ServerFailuresSayWhatFailedInWords) {
    // Each case pairs a server mode with the failure kind it must produce and a phrase the
    // user-facing text must contain.
    const struct {
        Mode mode;
        CddbFailure failure;
        const char* words;
    } cases[] = {
        {Mode::Garbage, CddbFailure::BadReply, "is not a CD database reply"},
        {Mode::Silent, CddbFailure::Timeout, "did not answer in time"},
    };
    for (const auto& c : cases) {
        // A fresh server is built and destroyed on each pass of the loop, so one case's connection
        // cannot carry into the next.
        CddbTestServer server(c.mode, GetParam());
        const CddbServerSettings settings = localServer(server.port(), GetParam());
        const CddbResult r = QueryCddb(settings, testDiscToc(), 1);
        EXPECT_EQ(r.kind, CddbResult::Kind::Error) << c.words;
        EXPECT_EQ(r.failure, c.failure) << r.error.toStdString();
        // The error must equal CddbFailureText for the same resolved endpoint, so the result's
        // text and the texts checked elsewhere come from one function.
        EXPECT_EQ(r.error, CddbFailureText(c.failure, ResolveCddbEndpoint(settings)));
        EXPECT_TRUE(r.error.contains(QLatin1String(c.words))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String("127.0.0.1"))) << r.error.toStdString();
    }
}

// The name generator suffixes the instantiated tests with Http and Cddbp instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(HttpAndCddbp, CddbProtocols, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Http" : "Cddbp"; });

TEST(CddbQuery, ClosedPortIsAnErrorWithAText) {
    int port;
    {
        // The server lives only in this scope: it takes a port and releases it when destroyed. The
        // later query then finds nothing listening, and the connection is refused.
        CddbTestServer gone(Mode::NoMatch, true);
        port = gone.port();
    }
    const CddbResult r = QueryCddb(localServer(port, true), testDiscToc(), 2);
    EXPECT_EQ(r.kind, CddbResult::Kind::Error);
    EXPECT_EQ(r.failure, CddbFailure::Refused) << r.error.toStdString();
    EXPECT_EQ(r.error, QStringLiteral("The CDDB server 127.0.0.1 refused the connection on port %1. Check the server "
                                      "name and port in the settings.").arg(port));
}

TEST(CddbQuery, UnknownHostSaysTheServerWasNotFound) {
    // The reserved .invalid domain never resolves, so the lookup fails at name resolution rather
    // than at connecting.
    const CddbServerSettings settings{QStringLiteral("no-such-server.invalid"), QStringLiteral("80"),
                                      QStringLiteral("tester@example.org")};
    const CddbResult r = QueryCddb(settings, testDiscToc(), 2);
    EXPECT_EQ(r.kind, CddbResult::Kind::Error);
    EXPECT_EQ(r.failure, CddbFailure::HostNotFound) << r.error.toStdString();
    EXPECT_EQ(r.error, QStringLiteral("The CDDB server no-such-server.invalid could not be found. Check the server name in "
                                      "the settings and your network."));
}

TEST(CddbQuery, FailureTexts) {
    // The e-mail field is left empty, since only the endpoint is needed to build the texts.
    const CddbEndpoint at = ResolveCddbEndpoint({QStringLiteral("gnudb.gnudb.org"), QStringLiteral("80"), QString()});
    EXPECT_EQ(CddbFailureText(CddbFailure::NoMatch, at), kCddbNoMatch);
    EXPECT_TRUE(CddbFailureText(CddbFailure::Other, at).contains(QLatin1String("gnudb.gnudb.org")));
}

TEST(CddbQuery, EndpointFromAddressAndPort) {
    struct Case {
        const char* address;
        const char* port;
        bool http, tls;
        const char* host;
        int portUsed;
    } cases[] = {
        {"gnudb.gnudb.org", "80", true, false, "gnudb.gnudb.org", 80},
        {"gnudb.gnudb.org", "8880", false, false, "gnudb.gnudb.org", 8880},
        {"cddbp://example.org", "", false, false, "example.org", 8880},
        {"http://example.org:8080/cgi", "", true, false, "example.org", 8080},
        {"example.org", "abc", true, false, "example.org", 80},
        {" example.org ", "81", true, false, "example.org", 81},
        // https: the port box's HTTP default does not apply, another port in it does.
        {"https://example.org/cgi", "80", true, true, "example.org", 443},
        {"https://example.org", "8443", true, true, "example.org", 8443},
        {"https://example.org:9443", "80", true, true, "example.org", 9443},
    };
    for (const Case& c : cases) {
        const CddbEndpoint e =
            ResolveCddbEndpoint({QLatin1String(c.address), QLatin1String(c.port), QStringLiteral("a@b.c")});
        EXPECT_EQ(e.http, c.http) << c.address;
        EXPECT_EQ(e.tls, c.tls) << c.address;
        EXPECT_EQ(e.host, QLatin1String(c.host)) << c.address;
        EXPECT_EQ(e.port, c.portUsed) << c.address;
    }
}

TEST(CddbQuery, ServerSettingsDefaultsAndStoredValues) {
    // Each of the three values is written as kMissing, so LoadCddbServerSettings falls back to its
    // defaults. The key is created first, so the writes have somewhere to go.
    Registry::CreateKey(kSettingsKey);
    for (const char* n : {"FreeDB_Address", "FreeDB_Port", "FreeDB_Email"})
        Registry::WriteText(kSettingsKey, QLatin1String(n), kMissing);
    CddbServerSettings s = LoadCddbServerSettings();
    EXPECT_EQ(s.address, QStringLiteral("gnudb.gnudb.org"));
    EXPECT_EQ(s.port, QStringLiteral("80"));
    EXPECT_TRUE(IsValidCddbEmail(s.email));
    // Both values are saved with surrounding blanks, and the reload shows they come back trimmed.
    SaveCddbServerValue(QStringLiteral("FreeDB_Email"), QStringLiteral("  me@host.example  "));
    SaveCddbServerValue(QStringLiteral("FreeDB_Port"), QStringLiteral(" 8880"));
    s = LoadCddbServerSettings();
    EXPECT_EQ(s.email, QStringLiteral("me@host.example"));
    EXPECT_EQ(s.port, QStringLiteral("8880"));
}

TEST(CddbQuery, EmailCheck) {
    EXPECT_FALSE(IsValidCddbEmail(QStringLiteral("me@host")));        // no "."
    EXPECT_FALSE(IsValidCddbEmail(QStringLiteral("me @host.org")));   // a blank
    EXPECT_FALSE(IsValidCddbEmail(QStringLiteral("me.host.org")));    // no "@"
    // Only an "@", a "." and the absence of blanks are tested here. Length is not checked.
    EXPECT_TRUE(IsValidCddbEmail(QStringLiteral("a@b.")));            // however short
}
