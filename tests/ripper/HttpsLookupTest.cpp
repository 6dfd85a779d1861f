// The metadata lookups over HTTPS, against servers of the test's own on 127.0.0.1 with
// certificates made at run time: the disc is named over a verified connection; a certificate
// from an untrusted CA or for another name ends the lookup with OpenSSL's reason; a server that
// stalls the handshake, trickles or floods ends within the time with the usual message; cancel
// during the handshake ends at once. The command line's rip names its tracks the same way.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>

#include <QTemporaryDir>

#include "AccurateRip.h"
#include "CdInformation.h"
#include "Files.h"
#include "MetadataFetch.h"
#include "MusicBrainz.h"
#include "ProgramRun.h"
#include "Registry.h"
#include "RipperTestSupport.h"
#include "TestEnvironment.h"
#include "TlsTestServer.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

std::string musicBrainzReply() {
    const std::string id = MusicBrainzDiscId(testDiscToc()).toStdString();
    return R"({"releases":[{"id":"r1","title":"Secure Album","date":"2001","artist-credit":[{"name":"Band"}],
      "media":[{"discs":[{"id":")" + id + R"("}],"tracks":[{"title":"One"},{"title":"Two"},{"title":"Three"}]}]}]})";
}

class HttpsLookup : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!haveProgram("openssl")) return;
        certificates_ = new TestCertificates;
        (void)(certificates_->makeServer(QStringLiteral("local"), QStringLiteral("DNS:localhost,IP:127.0.0.1")) &&
               certificates_->makeServer(QStringLiteral("elsewhere"), QStringLiteral("DNS:elsewhere.example,IP:192.0.2.1")) &&
               certificates_->makeServer(QStringLiteral("stranger"), QStringLiteral("DNS:localhost,IP:127.0.0.1"),
                                         QStringLiteral("other-ca")));
    }
    static void TearDownTestSuite() {
        delete certificates_;
        certificates_ = nullptr;
    }
    void SetUp() override {
        if (!certificates_) SONIVEX_SKIP_WITHOUT_ORACLE("the openssl tool is not installed");
        ASSERT_EQ(certificates_->error(), "");
        trust_ = std::make_unique<TrustOnly>(certificates_->path(QStringLiteral("ca.pem")));
    }
    static const TestCertificates& certificates() { return *certificates_; }

private:
    static TestCertificates* certificates_;
    std::unique_ptr<TrustOnly> trust_;
};
TestCertificates* HttpsLookup::certificates_ = nullptr;

}  // namespace

TEST_F(HttpsLookup, MusicBrainzNamesTheTracksOverAVerifiedConnection) {
    TlsHttpServer server(certificates(), QStringLiteral("local"));
    ASSERT_TRUE(server.ready());
    server.body = musicBrainzReply();
    // By name (checked against the DNS entry, sent as SNI) and by address (the IP entry).
    for (const QString& host : {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}) {
        const MusicBrainzLookup r = LookupMusicBrainz(server.address(host), testDiscToc(), 5);
        ASSERT_EQ(r.error, QString()) << host.toStdString();
        ASSERT_EQ(r.releases.size(), 1);
        EXPECT_EQ(r.releases[0].album, QStringLiteral("Secure Album"));
        EXPECT_EQ(r.releases[0].titles, QStringList({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}));
    }
    const QStringList requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].startsWith(QStringLiteral("GET /ws/2/discid/"))) << requests[0].toStdString();
    // A port other than 443 is named in the Host line.
    EXPECT_TRUE(requests[0].contains(QStringLiteral("\r\nHost: localhost:%1\r\n").arg(server.port()))) << requests[0].toStdString();
    EXPECT_EQ(server.serverNames(), QStringList({QStringLiteral("localhost"), QString()}));  // no SNI for an address
}

TEST_F(HttpsLookup, UnverifiedCertificatesAndPlainServersEndTheLookupWithTheReason) {
    const struct {
        const char* certificate;
        const char* host;
        const char* reason;  // OpenSSL's words
    } cases[] = {
        {"stranger", "localhost", "unable to get local issuer certificate"},  // issued by a CA nobody trusts
        {"elsewhere", "localhost", "hostname mismatch"},
        {"elsewhere", "127.0.0.1", "IP address mismatch"},
    };
    for (const auto& c : cases) {
        TlsHttpServer server(certificates(), QLatin1String(c.certificate));
        ASSERT_TRUE(server.ready());
        server.body = musicBrainzReply();
        const MusicBrainzLookup r = LookupMusicBrainz(server.address(QLatin1String(c.host)), testDiscToc(), 5);
        EXPECT_EQ(r.error, QStringLiteral("The lookup at the MusicBrainz server %1 was stopped: the server's certificate could not be "
                                          "verified: %2.")
                               .arg(QLatin1String(c.host), QLatin1String(c.reason)));
        EXPECT_TRUE(r.releases.isEmpty());
        EXPECT_TRUE(server.requests().isEmpty()) << "the request went out over an unverified connection";
    }
    // A server that speaks no TLS (a CDDBP greeting comes first) is no secure connection.
    CddbTestServer plain(CddbTestServer::Mode::Match, false);
    const MusicBrainzLookup p = LookupMusicBrainz(QStringLiteral("https://127.0.0.1:%1").arg(plain.port()), testDiscToc(), 5);
    EXPECT_TRUE(p.error.startsWith(QLatin1String("The lookup at the MusicBrainz server 127.0.0.1 was stopped: no secure connection could "
                                                 "be made: ")))
        << p.error.toStdString();
    EXPECT_FALSE(p.error.endsWith(QLatin1String(": ."))) << "OpenSSL's reason is missing";
    // And plain HTTP to a TLS server gets no HTTP reply back.
    TlsHttpServer secure(certificates(), QStringLiteral("local"));
    const MusicBrainzLookup h = LookupMusicBrainz(QStringLiteral("http://localhost:%1").arg(secure.port()), testDiscToc(), 5);
    EXPECT_EQ(h.error, QStringLiteral("The MusicBrainz server localhost sent no HTTP reply."));
    // The same verification guards AccurateRip.
    TlsHttpServer server(certificates(), QStringLiteral("stranger"));
    const AccurateRipLookup a = LookupAccurateRip(server.address() + QStringLiteral("/accuraterip"), testDiscToc(), 5);
    EXPECT_EQ(a.error, QStringLiteral("The lookup at the AccurateRip server localhost was stopped: the server's certificate could not "
                                      "be verified: unable to get local issuer certificate."));
}

TEST_F(HttpsLookup, ServersThatStallTrickleOrFloodEndInTime) {
    TlsHttpServer trickle(certificates(), QStringLiteral("local"), TlsHttpServer::Mode::Trickle);
    TlsHttpServer flood(certificates(), QStringLiteral("local"), TlsHttpServer::Mode::Flood);
    // Takes the connection and the client's greeting and never answers it.
    HttpTestServer stall(HttpTestServer::Mode::Silent);
    const struct {
        QString address;
        const char* words;
    } cases[] = {
        {QStringLiteral("https://localhost:%1").arg(stall.port()), "The MusicBrainz server localhost did not answer in time."},
        {trickle.address(), "The MusicBrainz server localhost did not answer in time."},
        {flood.address(), "The MusicBrainz server localhost sent more than 1024 KB; the lookup was stopped."},
    };
    for (const auto& c : cases) {
        int pumps = 0;
        QElapsedTimer clock;
        clock.start();
        const MusicBrainzLookup r = LookupMusicBrainz(c.address, testDiscToc(), 2, [&pumps] { ++pumps; });
        EXPECT_EQ(r.error, QLatin1String(c.words)) << c.address.toStdString();
        EXPECT_LT(clock.elapsed(), 2000 + 1000 + 2000) << c.address.toStdString();
        EXPECT_GT(pumps, 0);
    }
}

TEST_F(HttpsLookup, CancelDuringTheHandshakeEndsAtOnce) {
    HttpTestServer stall(HttpTestServer::Mode::Silent);
    QElapsedTimer clock;
    clock.start();
    // Asked while the handshake waits for the server's answer.
    const MusicBrainzLookup r = LookupMusicBrainz(QStringLiteral("https://localhost:%1").arg(stall.port()), testDiscToc(), 20, {},
                                                  [&clock] { return clock.elapsed() > 1300; });
    EXPECT_EQ(r.error, QStringLiteral("The MusicBrainz lookup was cancelled."));
    // One second of request pacing at most, then the cancel, then one poll slice.
    EXPECT_LT(clock.elapsed(), 1300 + 500);
    ASSERT_EQ(stall.requests().size(), 0);
}

// `tarnwick rip --musicbrainz` with an https server in the settings: the trusted server names
// the tracks; an untrusted one is reported on standard error and the rip goes on unnamed.
TEST_F(HttpsLookup, TheRipCommandNamesTracksFromAnHttpsServer) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    const struct {
        const char* certificate;
        const char* out;  // expected on standard output
        const char* err;  // expected on standard error
        const char* tagged;
    } cases[] = {
        {"local", "MusicBrainz release 1: Band / Secure Album (2001 )  <- chosen", "", "One"},
        {"stranger", "", "tarnwick rip: The lookup at the MusicBrainz server localhost was stopped: the server's certificate could "
                         "not be verified: unable to get local issuer certificate.", ""},
    };
    for (const auto& c : cases) {
        TlsHttpServer server(certificates(), QLatin1String(c.certificate));
        ASSERT_TRUE(server.ready());
        server.body = musicBrainzReply();
        Registry::CreateKey(kSettingsKey);
        Registry::WriteText(kSettingsKey, QStringLiteral("MusicBrainz_Address"), server.address());
        QFile::remove(LocalCdDbPath(DiscIdentity(testDiscToc())));
        const QString out = dir.path() + QStringLiteral("/out-") + QLatin1String(c.certificate);
        // The child inherits SSL_CERT_FILE, so it trusts the test's CA only.
        const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"),
                                          QStringLiteral("1"), QStringLiteral("--musicbrainz"), QStringLiteral("-o"), out});
        ASSERT_EQ(r.exitCode, 0) << c.certificate << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String(c.out))) << c.certificate << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.err))) << c.certificate << r.err.toStdString();
        // The file is there either way; its tag names the track only when the server did.
        const QByteArray mp3 = readFile(out + QStringLiteral("/track01.mp3"));
        ASSERT_GT(mp3.size(), 1000) << c.certificate;
        const QByteArray tag = mp3.right(128);
        EXPECT_EQ(tag.startsWith("TAG") && tag.mid(3, 30).startsWith("One"), *c.tagged != 0) << c.certificate;
    }
    Registry::WriteText(kSettingsKey, QStringLiteral("MusicBrainz_Address"), kMissing);
}
