// The playlist files, the line rules shared with M3U lists, and M3U import.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AudioFixtures.h"
#include "M3uImport.h"
#include "PlaylistStore.h"

using namespace sonivex;
using sonivex::test::fileBytes;
using sonivex::test::writeFile;

namespace {

// Every test starts with an empty playlist folder.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(PlaylistFolder()).removeRecursively();
        EnsurePlaylistFolder();
    }
};

}  // namespace

TEST_F(Store, RoundTripIsOnePathPerLineWithCrLfInUtf8) {
    const QStringList entries{QStringLiteral("/music/a b.mp3"), QStringLiteral("/müsic/Ünïcode €.mp3"),
                              QStringLiteral("relative.mp3")};
    ASSERT_EQ(WritePlaylist(QStringLiteral("mix"), entries), QString());
    const QByteArray expected = QStringLiteral("/music/a b.mp3\r\n/müsic/Ünïcode €.mp3\r\nrelative.mp3\r\n").toUtf8();
    EXPECT_EQ(fileBytes(PlaylistPath(QStringLiteral("mix"))), expected);
    QStringList back;
    ASSERT_TRUE(ReadPlaylist(QStringLiteral("mix"), back));
    EXPECT_EQ(back, entries);
}

TEST_F(Store, EmptyPlaylistIsAZeroByteFile) {
    ASSERT_EQ(CreatePlaylist(QStringLiteral("empty")), QString());
    QFile f(PlaylistPath(QStringLiteral("empty")));
    ASSERT_TRUE(f.exists());
    EXPECT_EQ(f.size(), 0);
    // Rewriting a playlist with entries down to none empties the file again.
    ASSERT_EQ(WritePlaylist(QStringLiteral("empty"), {QStringLiteral("/a.mp3")}), QString());
    ASSERT_EQ(WritePlaylist(QStringLiteral("empty"), {}), QString());
    EXPECT_EQ(QFile(PlaylistPath(QStringLiteral("empty"))).size(), 0);
    QStringList back{QStringLiteral("stale")};
    EXPECT_TRUE(ReadPlaylist(QStringLiteral("empty"), back));
    EXPECT_TRUE(back.isEmpty());
}

// The rewrite replaces the file in one step and leaves no scratch file beside it.
TEST_F(Store, RewriteLeavesOnlyThePlaylistFile) {
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), {QStringLiteral("/one.mp3")}), QString());
    ASSERT_EQ(WritePlaylist(QStringLiteral("p"), {QStringLiteral("/two.mp3")}), QString());
    EXPECT_EQ(QDir(PlaylistFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.zqp")});
    EXPECT_EQ(fileBytes(PlaylistPath(QStringLiteral("p"))), QByteArray("/two.mp3\r\n"));
}

// A failed write is reported, not ignored.
TEST_F(Store, FailedWriteReportsAnError) {
    EXPECT_NE(WritePlaylistFile(PlaylistFolder() + QStringLiteral("/no/such/folder/x.zqp"), {QStringLiteral("/a.mp3")}),
              QString());
    // A folder where the file should be cannot be replaced either.
    QDir().mkpath(PlaylistPath(QStringLiteral("dir")));
    EXPECT_NE(WritePlaylist(QStringLiteral("dir"), {QStringLiteral("/a.mp3")}), QString());
}

TEST_F(Store, ReadingAMissingPlaylistFails) {
    QStringList lines;
    EXPECT_FALSE(ReadPlaylist(QStringLiteral("absent"), lines));
    EXPECT_TRUE(lines.isEmpty());
}

// Names with a dot used to be listed by the part before the first dot and could not be opened.
TEST_F(Store, NamesAreFileNamesWithoutTheExtensionInAlphabeticalOrder) {
    for (const char* n : {"zeta", "my.list", "Alpha", "b c"}) ASSERT_EQ(CreatePlaylist(QString::fromUtf8(n)), QString());
    writeFile(PlaylistFolder() + QStringLiteral("/notes.txt"), "x");
    const QStringList names = PlaylistNames();
    EXPECT_EQ(names, (QStringList{"Alpha", "b c", "my.list", "zeta"}));
    QStringList lines;
    EXPECT_TRUE(ReadPlaylist(QStringLiteral("my.list"), lines));
}

TEST(PlaylistNames, ProblemsOfNames) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"rock", true}, {"my.list", true}, {"", false}, {"a/b", false}, {"/", false},
                 {".", false},   {"..", false},     {"...", true}, {"Ünïcode", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(PlaylistNameProblem(QString::fromUtf8(c.name)).isEmpty(), c.ok) << c.name;
    }
}

TEST_F(Store, RenameOntoAnExistingPlaylistChangesNothing) {
    ASSERT_EQ(WritePlaylist(QStringLiteral("a"), {QStringLiteral("/a.mp3")}), QString());
    ASSERT_EQ(WritePlaylist(QStringLiteral("b"), {QStringLiteral("/b.mp3")}), QString());
    EXPECT_FALSE(RenamePlaylist(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(fileBytes(PlaylistPath(QStringLiteral("a"))), QByteArray("/a.mp3\r\n"));
    EXPECT_EQ(fileBytes(PlaylistPath(QStringLiteral("b"))), QByteArray("/b.mp3\r\n"));
    EXPECT_TRUE(RenamePlaylist(QStringLiteral("a"), QStringLiteral("c")));
    EXPECT_EQ(PlaylistNames(), (QStringList{"b", "c"}));
}

TEST(SplitLines, LineEnds) {
    struct Case {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},           // Unix lists
        {"a\rb", {"a", "b"}},             // lone CR
        {"a\r\n\r\nb", {"a", "", "b"}},   // an empty line stays
        {"a\n\rb", {"a", "", "b"}},       // LF then CR: two ends
        {"\xEF\xBB\xBF" "a\r\n", {"a"}},  // byte-order mark dropped
    };
    for (const Case& c : cases) EXPECT_EQ(SplitLines(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST(M3u, LineRules) {
    const QString folder = QStringLiteral("/lists");
    struct Case {
        const char* line;
        const char* path;
    } cases[] = {
        {"#EXTM3U", ""},
        {"#EXTINF:123,Artist - Title", ""},
        {"\\music\\a.mp3", "/music/a.mp3"},   // from the root
        {"sub\\b.mp3", "/lists/sub/b.mp3"},   // relative with folders
        {"sub/b.MP3", "/lists/sub/b.MP3"},
        {"c.mp3", "/lists/c.mp3"},            // beside the list
        {"D:\\x\\d.mp3", "D:/x/d.mp3"},       // drive letter kept
        {"/x/d.mp3", "/x/d.mp3"},
        {"e.wav", ""},                        // not an MP3
        {"", ""},
        {"noext", ""},
        {"song.mp3 ", "/lists/song.mp3 "},    // the extension is compared trimmed, the path kept
        {"a/../b/./c.mp3", "/lists/b/c.mp3"},  // stored clean
        {"http://radio.example/x.mp3", ""},    // web addresses are no files
        {"HTTPS://radio.example/x.mp3", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(M3uLineToPath(QString::fromUtf8(c.line), folder), QString::fromUtf8(c.path)) << c.line;
}

// The example list: header, comment, MP3 entries and a WAV, with each kind of line end. Web
// addresses and missing files were once added as file paths without a word, and "a/../b"
// spellings kept: they are skipped and named, and paths are stored clean and absolute.
TEST(M3u, ExampleImportsTheFilesThatExistInOrder) {
    QTemporaryDir tmp;
    const QString lists = tmp.filePath(QStringLiteral("lists"));
    QDir().mkpath(lists + QStringLiteral("/sub"));
    QDir().mkpath(tmp.filePath(QStringLiteral("x")));
    const QString b = lists + QStringLiteral("/sub/b.mp3"), c = lists + QStringLiteral("/c.mp3"),
                  d = tmp.filePath(QStringLiteral("x/d.mp3"));
    for (const QString& f : {b, c, d}) writeFile(f, "mp3");
    const QByteArray body[] = {"#EXTM3U", "#EXTINF:1,comment", "\\music\\a.mp3", "sub\\b.mp3", "c.mp3",
                               d.toUtf8(), "e.wav", "http://radio.example/stream.mp3", "sub/../c.mp3"};
    for (const char* end : {"\r\n", "\n", "\r"}) {
        QByteArray data;
        for (const QByteArray& l : body) data += l + end;
        const QString m3u = lists + QStringLiteral("/list.m3u");
        writeFile(m3u, data);
        QStringList entries, skipped;
        int lines = 0;
        ASSERT_TRUE(ReadM3u(m3u, entries, [&] { ++lines; }, nullptr, &skipped));
        EXPECT_EQ(entries, (QStringList{b, c, d, c})) << QByteArray(end).toHex().constData();
        EXPECT_EQ(skipped, (QStringList{QStringLiteral("\\music\\a.mp3"), QStringLiteral("http://radio.example/stream.mp3")}));
        EXPECT_EQ(lines, 9);
    }
    QStringList entries;
    EXPECT_FALSE(ReadM3u(lists + QStringLiteral("/missing.m3u"), entries));
}
