// CDDB replies from outside: the parsers, and servers that flood or trickle (every lookup is
// capped in bytes and in total time, and the window keeps running meanwhile).
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "CddbQuery.h"
#include "CddbReply.h"
#include "RipperTestSupport.h"

using namespace sonivex;
using namespace sonivex::test;
using Mode = CddbTestServer::Mode;

namespace {

const QByteArray kEntry =
    "210 rock 0e000903 CD database entry follows\r\n# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\t375\r\n#\t402\r\n"
    "#\r\n# Disc length: 11 seconds\r\n#\r\nDISCID=0e000903\r\nDTITLE=Band / Long\r\nDTITLE= Album\r\nDYEAR=1999\r\n"
    "DGENRE=Rock\r\nTTITLE0=One\r\nTTITLE2=Three \x1b[2Jcleared\r\nTTITLE1=Tw\r\nTTITLE1=o\r\nEXTD=\r\n.\r\n";

}  // namespace

TEST(CddbReply, EntryFieldsTitlesAndLengths) {
    const std::optional<CddbEntry> e = ParseCddbEntry(kEntry);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->artist, QStringLiteral("Band"));
    EXPECT_EQ(e->album, QStringLiteral("Long Album"));  // a value goes on over lines of one key
    EXPECT_EQ(e->year, QStringLiteral("1999"));
    EXPECT_EQ(e->genre, QStringLiteral("Rock"));
    // Titles by their number; control characters never come through.
    EXPECT_EQ(e->titles, QStringList({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three [2Jcleared")}));
    EXPECT_EQ(e->trackSeconds, QList<int>({3, 0, 5}));
    EXPECT_EQ(e->discSeconds, 11);
}

TEST(CddbReply, RepliesThatAreNoEntryOrNoMatch) {
    const struct {
        QByteArray reply;
        bool entry;
    } entries[] = {
        {"", false},
        {"210 rock x\r\nDTITLE=a / b\r\nTTITLE0=t\r\n.\r\n", false},  // no track offsets
        {"401 no such entry\r\n", false},
        {"210 rock x\r\n# Track frame offsets:\r\n#\t150\r\n# Disc length: 5 seconds\r\nTTITLE0=\r\n.\r\n", false},  // no title
        {"210 rock x\r\n# Track frame offsets:\r\n#\t150\r\n# Disc length: 5 seconds\r\nTTITLE0=t\r\nTTITLE99999999999=u\r\n.\r\n", true},
    };
    for (const auto& c : entries) EXPECT_EQ(ParseCddbEntry(c.reply).has_value(), c.entry) << c.reply.constData();

    const CddbQueryReply one = ParseCddbQueryReply("200 rock 0e000903 Band / Album\r\n");
    ASSERT_EQ(one.matches.size(), 1);
    EXPECT_EQ(one.matches[0].category, QStringLiteral("rock"));
    EXPECT_EQ(one.matches[0].discId, QStringLiteral("0e000903"));
    EXPECT_EQ(one.matches[0].title, QStringLiteral("Band / Album"));
    EXPECT_EQ(ParseCddbQueryReply("211 close\r\nrock a1 A / B\r\nmisc b2 C / D\r\n.\r\n").matches.size(), 2);
    EXPECT_EQ(ParseCddbQueryReply("202 none\r\n").matches.size(), 0);
    EXPECT_EQ(ParseCddbQueryReply("hello\r\n").code, 0);

    EXPECT_FALSE(CddbReplyWhole("200 rock"));
    EXPECT_TRUE(CddbReplyWhole("200 rock a b\r\n"));
    EXPECT_FALSE(CddbReplyWhole("210 list\r\nrock a b\r\n"));
    EXPECT_TRUE(CddbReplyWhole("210 list\r\nrock a b\r\n.\r\n"));
}

// Fault: a server sending one endless line held the lookup for ever at full CPU; one that
// sends a byte a second held it for as long as it liked. Both end within the lookup's time
// with a message, while the pump keeps running.
TEST(CddbReply, FloodingAndTricklingServersEndInTime) {
    const struct {
        Mode mode;
        bool http;
        CddbFailure failure;
    } cases[] = {
        {Mode::Flood, true, CddbFailure::TooLarge},
        {Mode::Flood, false, CddbFailure::TooLarge},
        {Mode::Trickle, true, CddbFailure::Timeout},
        {Mode::Trickle, false, CddbFailure::Timeout},
    };
    for (const auto& c : cases) {
        CddbTestServer server(c.mode, c.http);
        const CddbServerSettings settings{c.http ? QStringLiteral("127.0.0.1") : QStringLiteral("cddbp://127.0.0.1"),
                                          QString::number(server.port()), QStringLiteral("tester@example.org")};
        int pumps = 0;
        QElapsedTimer clock;
        clock.start();
        const CddbResult r = QueryCddb(settings, testDiscToc(), 3, [&pumps] { ++pumps; });
        EXPECT_EQ(r.kind, CddbResult::Kind::Error);
        EXPECT_EQ(r.failure, c.failure) << r.error.toStdString();
        EXPECT_EQ(r.error, CddbFailureText(c.failure, ResolveCddbEndpoint(settings)));
        EXPECT_LT(clock.elapsed(), 3000 + 2000);
        // The window runs while the lookup waits (a flood ends at its cap before long).
        EXPECT_GT(pumps, c.mode == Mode::Trickle ? 10 : 0);
    }
    EXPECT_TRUE(CddbFailureText(CddbFailure::TooLarge, ResolveCddbEndpoint({QStringLiteral("h"), QStringLiteral("80"), {}}))
                    .contains(QLatin1String("sent more than 1024 KB")));
}

// Texts with control characters from a server reach neither the record nor the database.
TEST(CddbReply, ServerTextsLoseTheirControlCharacters) {
    CddbTestServer server(Mode::Match, true);
    server.titles = {QStringLiteral("A\x1b]0;title\x07"), QStringLiteral("B"), QStringLiteral("C\x1b[2J")};
    const CddbResult r = QueryCddb({QStringLiteral("127.0.0.1"), QString::number(server.port()), QStringLiteral("t@e.org")},
                                   testDiscToc(), 3);
    ASSERT_EQ(r.kind, CddbResult::Kind::Match) << r.error.toStdString();
    EXPECT_EQ(r.record.titles, QStringList({QStringLiteral("A]0;title"), QStringLiteral("B"), QStringLiteral("C[2J")}));
    EXPECT_EQ(EscapedControls(QStringLiteral("a\x1b[2Jb\x07\u009b")), QStringLiteral("a\\x1b[2Jb\\x07\\x9b"));
    EXPECT_EQ(WithoutControls(QStringLiteral("a\tb\nc\x1b")), QStringLiteral("a b c"));
}
