// MusicBrainz: the disc id, the parse of the web service's reply, and lookups against a
// server of the test's own (User-Agent, one request a second, servers that never answer,
// trickle or flood end within the time with a message while the pump runs).
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "MusicBrainz.h"
#include "RipperTestSupport.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

std::string reply(const QString& discId) {
    const std::string id = discId.toStdString();
    return R"({"releases":[
      {"id":"r1","title":"First \u001b[2JPress","date":"1999-03-01","country":"GB",
       "artist-credit":[{"name":"Band","joinphrase":" & "},{"name":"Guest","joinphrase":""}],
       "media":[{"discs":[{"id":"other"}],"tracks":[{"title":"x"}]},
                {"discs":[{"id":")" + id + R"("}],"tracks":[{"title":"One"},{"title":"Two"},{"title":"Three"}]}]},
      {"id":"r2","title":"Other Tracks","media":[{"discs":[{"id":")" + id + R"("}],"tracks":[{"title":"Only"}]}]},
      {"id":"r3","title":"Reissue","date":"2005","artist-credit":[{"name":"Band"}],
       "media":[{"discs":[{"id":")" + id + R"("}],"tracks":[{"title":"Uno"},{"title":"Dos"},{"title":"Tres"}]}]}
    ]})";
}

}  // namespace

TEST(MusicBrainz, DiscIdOfAKnownTableOfContents) {
    // The worked example of the disc id calculation: six tracks.
    CdToc toc;
    for (int offset : {150, 15363, 32314, 46592, 63414, 80489}) toc.starts << offset - 150;
    toc.leadOut = 95462 - 150;
    EXPECT_EQ(MusicBrainzDiscId(toc), QStringLiteral("49HHV7Eb8UKF3aQiNmu1GR8vKTY-"));
    EXPECT_EQ(MusicBrainzDiscId(CdToc{}), QString());
}

TEST(MusicBrainz, RepliesBecomeReleasesOfThisDiscOnly) {
    const QString id = MusicBrainzDiscId(testDiscToc());
    const QList<MusicBrainzRelease> r = ParseMusicBrainzReply(QByteArray::fromStdString(reply(id)), id, 3);
    ASSERT_EQ(r.size(), 2);  // the release whose medium has one track is not this disc
    EXPECT_EQ(r[0].album, QStringLiteral("First [2JPress"));
    EXPECT_EQ(r[0].artist, QStringLiteral("Band & Guest"));
    EXPECT_EQ(r[0].year, QStringLiteral("1999"));
    EXPECT_EQ(r[0].titles, QStringList({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}));
    EXPECT_EQ(r[1].titles.value(2), QStringLiteral("Tres"));
    for (const char* bad : {"", "[]", "{\"releases\":7}", "{\"releases\":[{\"media\":\"x\"}]}", "\xff\xfe"})
        EXPECT_TRUE(ParseMusicBrainzReply(QByteArray(bad), id, 3).isEmpty()) << bad;
}

TEST(MusicBrainz, LookupSendsTheUserAgentAndKeepsASecondBetweenRequests) {
    HttpTestServer server;
    const QString id = MusicBrainzDiscId(testDiscToc());
    server.body = reply(id);
    QElapsedTimer clock;
    clock.start();
    const MusicBrainzLookup first = LookupMusicBrainz(server.address(), testDiscToc(), 5);
    const MusicBrainzLookup second = LookupMusicBrainz(server.address(), testDiscToc(), 5);
    EXPECT_GE(clock.elapsed(), 1000);  // the service's rule: one request a second
    ASSERT_EQ(first.error, QString());
    EXPECT_EQ(first.releases.size(), 2);
    EXPECT_EQ(second.releases.size(), 2);
    const QStringList requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].startsWith(QStringLiteral("GET /ws/2/discid/%1?").arg(id))) << requests[0].toStdString();
    EXPECT_TRUE(requests[0].contains(QLatin1String("\r\nUser-Agent: Sonivex/1.0 ( "))) << requests[0].toStdString();
    server.status = 404;
    server.body = "{}";
    const MusicBrainzLookup unknown = LookupMusicBrainz(server.address(), testDiscToc(), 5);
    EXPECT_EQ(unknown.error, QString());
    EXPECT_TRUE(unknown.releases.isEmpty());
}

TEST(MusicBrainz, ServersThatHangTrickleOrFloodEndInTime) {
    const struct {
        HttpTestServer::Mode mode;
        const char* words;
    } cases[] = {
        {HttpTestServer::Mode::Silent, "did not answer in time"},
        {HttpTestServer::Mode::Trickle, "did not answer in time"},
        {HttpTestServer::Mode::Flood, "sent more than 1024 KB"},
    };
    for (const auto& c : cases) {
        HttpTestServer server(c.mode);
        int pumps = 0;
        QElapsedTimer clock;
        clock.start();
        const MusicBrainzLookup r = LookupMusicBrainz(server.address(), testDiscToc(), 2, [&pumps] { ++pumps; });
        EXPECT_TRUE(r.error.contains(QLatin1String(c.words))) << r.error.toStdString();
        EXPECT_LT(clock.elapsed(), 2000 + 1000 + 2000);
        // The window runs while the lookup waits (a flood ends at its cap before long).
        EXPECT_GT(pumps, c.mode != HttpTestServer::Mode::Flood ? 10 : 0);
    }
}
