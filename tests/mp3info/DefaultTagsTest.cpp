// The default-tag file: reading and saving the defaults, and copying them into new files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "DefaultTags.h"
#include "Genres.h"
#include "Mp3Fixtures.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

TEST(DefaultTags, FileLivesInTheIsolatedDataFolder) {
    const QString path = DefaultTagFilePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/zqdata.dat")));
    EXPECT_TRUE(path.startsWith(QDir::homePath())) << path.toStdString();
}

// Missing, or without a frame header: there are no defaults and nothing is written.
TEST(DefaultTags, AbsentDefaultsWriteNothing) {
    TempFolder dir;
    const QByteArray tagOnly = id3v1Record("Def", "Ault", "", "", "", 17);
    const struct {
        const char* name;
        bool exists;
        QByteArray data;
    } cases[] = {{"missing", false, {}}, {"tagOnly", true, tagOnly}, {"empty", true, {}}};
    for (const auto& c : cases) {
        const QString defaults = dir.path(QStringLiteral("%1.dat").arg(QLatin1String(c.name)));
        if (c.exists) writeAll(defaults, c.data);
        const QString target = dir.path(QStringLiteral("%1.mp3").arg(QLatin1String(c.name)));
        const QByteArray audio = silentFrame();
        writeAll(target, audio);

        bool found = true;
        EXPECT_EQ(ReadDefaultTags(defaults, &found), DefaultTagValues{}) << c.name;
        EXPECT_FALSE(found) << c.name;
        cMP3Info reader;
        EXPECT_EQ(CopyDefaultTags(reader, target, defaults), DefaultTagCopy::NoDefaults) << c.name;
        EXPECT_EQ(readAll(target), audio) << c.name;
        EXPECT_EQ(QFile::exists(defaults), c.exists) << c.name;
    }
}

TEST(DefaultTags, CopiedByteForByteIntoANewFile) {
    TempFolder dir;
    const QString defaults = dir.path("zqdata.dat");
    const QByteArray record = id3v1Record("Def", "Artist", "Al", "2001", "Nul", 199, "TAG", '\0');
    writeAll(defaults, silentFrame() + record);

    const QByteArray audio = silentFrame() + silentFrame();
    const QString untagged = dir.path("a.mp3"), tagged = dir.path("b.mp3");
    writeAll(untagged, audio);
    writeAll(tagged, audio + id3v1Record("Old", "", "", "", "", 3));

    cMP3Info reader;
    EXPECT_EQ(CopyDefaultTags(reader, untagged, defaults), DefaultTagCopy::Written);
    EXPECT_EQ(readAll(untagged), audio + record);
    EXPECT_EQ(CopyDefaultTags(reader, tagged, defaults), DefaultTagCopy::Written);
    EXPECT_EQ(readAll(tagged), audio + record);  // the old tag is replaced

    // A missing target is left missing.
    const QString missing = dir.path("gone.mp3");
    EXPECT_EQ(CopyDefaultTags(reader, missing, defaults), DefaultTagCopy::NoTarget);
    EXPECT_FALSE(QFile::exists(missing));
}

// The job step uses the default-tag file of the data folder.
TEST(DefaultTags, ApplyUsesTheDataFolderFile) {
    TempFolder dir;
    const QByteArray record = id3v1Record("From", "Defaults", "", "", "", 13);
    writeAll(DefaultTagFilePath(), silentFrame() + record);
    const QString target = dir.path("new.mp3");
    writeAll(target, silentFrame());
    cMP3Info reader;
    ApplyDefaultTags(reader, target);
    EXPECT_EQ(readAll(target), silentFrame() + record);
    QFile::remove(DefaultTagFilePath());
}

TEST(DefaultTags, SavedAndReadBack) {
    TempFolder dir;
    const QString defaults = dir.path("zqdata.dat");
    writeAll(defaults, silentFrame() + id3v1Record("x", "", "", "", "", 0));

    const DefaultTagValues saved{QStringLiteral("  Title "), QStringLiteral("Artist"),
                                 QStringLiteral("Album"),    QStringLiteral("20041"),
                                 QStringLiteral("Rock"),     QStringLiteral(" Comment ")};
    ASSERT_TRUE(SaveDefaultTags(saved, defaults));
    bool found = false;
    const DefaultTagValues back = ReadDefaultTags(defaults, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(back, (DefaultTagValues{QStringLiteral("Title"), QStringLiteral("Artist"),
                                      QStringLiteral("Album"), QStringLiteral("2004"),
                                      QStringLiteral("Rock"), QStringLiteral("Comment")}));
    EXPECT_EQ(readAll(defaults).size(), silentFrame().size() + 128);

    // No genre, or a name that is not in the list exactly, is stored as 255 and reads as "".
    for (const QString& genre : {QString(), QStringLiteral("rock")}) {
        DefaultTagValues none = saved;
        none.genre = genre;
        ASSERT_TRUE(SaveDefaultTags(none, defaults));
        EXPECT_EQ(static_cast<quint8>(readAll(defaults).back()), 255);
        EXPECT_EQ(ReadDefaultTags(defaults).genre, QString());
    }
}

// Saving into a missing file creates a bare tag record, which holds no frame header.
TEST(DefaultTags, SavingIntoAMissingFileCreatesOnlyTheRecord) {
    TempFolder dir;
    const QString defaults = dir.path("zqdata.dat");
    ASSERT_TRUE(SaveDefaultTags({QStringLiteral("T"), {}, {}, {}, QStringLiteral("Pop"), {}}, defaults));
    EXPECT_EQ(readAll(defaults).size(), 128);
    bool found = true;
    EXPECT_EQ(ReadDefaultTags(defaults, &found), DefaultTagValues{});
    EXPECT_FALSE(found);
}

TEST(DefaultTags, SaveFailureIsReported) {
    TempFolder dir;
    EXPECT_FALSE(SaveDefaultTags({QStringLiteral("T"), {}, {}, {}, {}, {}}, dir.path("missing/folder/zqdata.dat")));
}

}  // namespace
