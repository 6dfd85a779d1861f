// Renaming after tags: names, the preview, the checks and the no-replace rename.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Mp3Fixtures.h"
#include "Renamer.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// A one-frame MP3 with an ID3v1 tag.
QString taggedFile(const TempFolder& dir, const QString& name, const QByteArray& title,
                   const QByteArray& artist, const QByteArray& album = "", char pad = ' ') {
    const QString path = dir.path(name);
    writeAll(path, silentFrame() + id3v1Record(title, artist, album, "2001", "", 17, "TAG", pad));
    return path;
}

QStringList newNames(const QList<RenameRow>& rows) {
    QStringList names;
    for (const RenameRow& r : rows) names << r.newName;
    return names;
}

class FakeList final : public RenameList {
public:
    explicit FakeList(QStringList p) : paths_(std::move(p)) {}
    QStringList paths() const override { return paths_; }
    void setPath(int index, const QString& newPath) override { paths_[index] = newPath; }
    QString save() override {
        saved = paths_;
        ++saves;
        return QString();
    }
    QStringList paths_, saved;
    int saves = 0;
};

TEST(Renamer, NamePartsFromTagTexts) {
    struct Case {
        QString tag, part;
    } cases[] = {
        {QStringLiteral("  Song  "), QStringLiteral("Song")},
        {QStringLiteral("AC/DC"), QStringLiteral("AC_DC")},              // a "/" would leave the folder
        {QStringLiteral("../../etc"), QStringLiteral(".._.._etc")},
        {QStringLiteral("a\tb\x01" "c\x7f"), QStringLiteral("a_b_c_")},  // control characters
        {QString::fromLatin1("Tune\0\0\0", 7), QStringLiteral("Tune")},  // NUL padding dropped
    };
    for (const Case& c : cases) EXPECT_EQ(FileNamePart(c.tag), c.part) << c.tag.toStdString();
    EXPECT_EQ(RenameRowNumber(1), "01");
    EXPECT_EQ(RenameRowNumber(9), "09");
    EXPECT_EQ(RenameRowNumber(10), "10");
    EXPECT_EQ(RenameRowNumber(123), "123");
}

TEST(Renamer, PreviewOfEachPattern) {
    TempFolder dir;
    const QString f = taggedFile(dir, QStringLiteral("x.mp3"), " Title ", "Artist", "Album");
    cMP3Info reader;
    const QStringList expected = {"Title.mp3",           "Artist-Title.mp3",     "Album-Title.mp3",
                                  "Artist-Album-Title.mp3", "01-Artist-Title.mp3", "01-Artist-Album-Title.mp3"};
    for (int p = 0; p < 6; ++p) {
        const QList<RenameRow> rows = BuildRenamePreview(reader, {f}, p);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].newName, expected[p]) << "pattern " << p;
        EXPECT_EQ(rows[0].newPath, dir.path(expected[p]));
        EXPECT_EQ(rows[0].sourceName, "x.mp3");
        EXPECT_EQ(rows[0].sourcePath, f);
    }
}

TEST(Renamer, RowNumbersNulPaddingAndFilesWithoutHeader) {
    TempFolder dir;
    QStringList paths;
    for (int i = 1; i <= 10; ++i) {
        paths << taggedFile(dir, QStringLiteral("f%1.mp3").arg(i), "T" + QByteArray::number(i), "A", "", '\0');
    }
    const QString noHeader = dir.path(QStringLiteral("text.mp3"));
    writeAll(noHeader, QByteArray("plain text") + id3v1Record("Z", "Z", "", "", "", 1));
    paths << noHeader;
    cMP3Info reader;
    const QStringList names = newNames(BuildRenamePreview(reader, paths, 4));
    EXPECT_EQ(names[8], "09-A-T9.mp3");
    EXPECT_EQ(names[9], "10-A-T10.mp3");
    EXPECT_FALSE(names[0].contains(QChar(0)));
    EXPECT_EQ(names[10], "text.mp3");  // keeps its name
}

TEST(Renamer, ChecksRefuseEmptyAndDuplicateNames) {
    TempFolder dir;
    const QString blank = taggedFile(dir, QStringLiteral("blank.mp3"), "", "");
    const QString a = taggedFile(dir, QStringLiteral("a.mp3"), "Song", "Band");
    const QString b = taggedFile(dir, QStringLiteral("b.mp3"), "SONG", "band");
    cMP3Info reader;

    // "<Title>" of a blank title: ".mp3" has an empty base name, in the last row too.
    const QString empty = CheckRenameRows(BuildRenamePreview(reader, {a, blank}, 0));
    EXPECT_EQ(empty, "one of the output renamed mp3 file is empty!(" + blank + ")");
    // "<Artist>-<Title>" of blanks once gave "-.mp3" and passed: a tag without text names nothing.
    const QList<RenameRow> dash = BuildRenamePreview(reader, {blank}, 1);
    EXPECT_EQ(dash[0].newName, QString());
    EXPECT_FALSE(dash[0].problem.isEmpty());
    EXPECT_EQ(CheckRenameRows(dash), "one of the output renamed mp3 file is empty!(" + blank + ")");
    // Names that differ only in letter case are duplicates.
    EXPECT_EQ(CheckRenameRows(BuildRenamePreview(reader, {a, b}, 1)),
              "there are two output renamed mp3 files have the same name,you must change one mp3's tag "
              "name!(" + a + ")");
}

// Missing tag fields once gave ".mp3", "-.mp3" and "04--.mp3"; titles "." and ".." gave hidden
// files. A missing field is left out with its separator, and no name begins with a dot.
TEST(Renamer, MissingFieldsAreLeftOutAndNamesAreNeverHidden) {
    TempFolder dir;
    struct Case {
        QByteArray title, artist, album;
        int pattern;
        QString name;  // "" = refused
    } cases[] = {
        {"T", "", "", 1, "T.mp3"},
        {"", "A", "", 1, "A.mp3"},
        {"T", "", "", 4, "01-T.mp3"},
        {"T", "A", "", 3, "A-T.mp3"},
        {"", "", "L", 5, "01-L.mp3"},
        {"", "", "", 4, ""},     // a row number alone is no name
        {"", "", "L", 0, ""},
        {".", "", "", 0, ""},
        {"..", "", "", 1, ""},
        {".hidden", "", "", 0, "hidden.mp3"},
        {"T", "..", "", 1, "-T.mp3"},
    };
    cMP3Info reader;
    for (const Case& c : cases) {
        const QString f = taggedFile(dir, QStringLiteral("x.mp3"), c.title, c.artist, c.album);
        const QList<RenameRow> rows = BuildRenamePreview(reader, {f}, c.pattern);
        const QString what = QString::fromLatin1(c.title + "|" + c.artist + "|" + c.album) + " pattern " +
                             QString::number(c.pattern);
        EXPECT_EQ(rows[0].newName, c.name) << what.toStdString();
        EXPECT_EQ(CheckRenameRows(rows).isEmpty(), !c.name.isEmpty()) << what.toStdString();
    }
}

// A missing file and a device were "Renamed 1 mp3 files successfully!"; a file without a frame
// header keeps its name and is not counted as renamed.
TEST(Renamer, OnlyRealRenamesAreCounted) {
    TempFolder dir;
    cMP3Info reader;
    const QString missing = dir.path(QStringLiteral("nonexist.mp3"));
    EXPECT_EQ(CheckRenameRows(BuildRenamePreview(reader, {missing}, 0)), missing + ": no such file");
    EXPECT_EQ(CheckRenameRows(BuildRenamePreview(reader, {QStringLiteral("/dev/null")}, 0)),
              "/dev/null: not a regular file");

    const QString text = dir.path(QStringLiteral("text.mp3"));
    writeAll(text, "not audio");
    const QString song = taggedFile(dir, QStringLiteral("s.mp3"), "Song", "Band");
    const QList<RenameRow> rows = BuildRenamePreview(reader, {text, song}, 1);
    ASSERT_EQ(CheckRenameRows(rows), QString());
    const RenameRunResult r = RunRenames(rows);
    EXPECT_EQ(r.renamed, 1);
    EXPECT_EQ(r.unchanged, 1);
    EXPECT_EQ(RenameRunMessage(r, 2),
              "Renamed 1 mp3 files successfully! 1 file keeps its name (already so named, or not an MP3 file).");
    // Run again: nothing left to rename, and the message says so.
    const RenameRunResult again = RunRenames(BuildRenamePreview(reader, {text, dir.path(QStringLiteral("Band-Song.mp3"))}, 1));
    EXPECT_EQ(again.renamed, 0);
    EXPECT_EQ(RenameRunMessage(again, 2),
              "No file was renamed: 2 files keep their names (already so named, or not an MP3 file).");
    EXPECT_EQ(RenameRunMessage({}, 0), kNothingToRename);
    RenameRunResult failed;
    failed.renamed = 2;
    failed.failedRow = 2;
    failed.error = QStringLiteral("Error#17,File exists: /m/%1.mp3 -> /m/x.mp3");
    EXPECT_EQ(RenameRunMessage(failed, 3),
              "Error#17,File exists: /m/%1.mp3 -> /m/x.mp3\n2 of 3 files renamed; the rest keep their names.");
}

TEST(Renamer, NeverReplacesAnotherFile) {
    TempFolder dir;
    const QString from = dir.path(QStringLiteral("from.mp3")), to = dir.path(QStringLiteral("to.mp3"));
    writeAll(from, "source");
    writeAll(to, "someone else");
    const QString error = RenameWithoutReplacing(from, to);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error#17,"))) << error.toStdString();
    EXPECT_TRUE(error.contains(to));
    EXPECT_EQ(readAll(from), "source");
    EXPECT_EQ(readAll(to), "someone else");

    EXPECT_EQ(RenameWithoutReplacing(from, from), QString());  // already named so
    EXPECT_EQ(readAll(from), "source");
    EXPECT_TRUE(RenameWithoutReplacing(dir.path(QStringLiteral("none.mp3")), dir.path(QStringLiteral("n.mp3")))
                    .startsWith(QStringLiteral("Error#2,")));
    EXPECT_EQ(RenameWithoutReplacing(from, dir.path(QStringLiteral("new.mp3"))), QString());
    EXPECT_EQ(readAll(dir.path(QStringLiteral("new.mp3"))), "source");
    EXPECT_FALSE(QFile::exists(from));
}

// A new name that differs from another file's only in letter case made a second file that
// people take for the same one: it counts as taken. A file may still change the letter case
// of its own name.
TEST(Renamer, ANameTakenInOtherLettersIsTaken) {
    TempFolder dir;
    const QString from = dir.path(QStringLiteral("from.mp3")), other = dir.path(QStringLiteral("Artist-Title.MP3"));
    writeAll(from, "source");
    writeAll(other, "someone else");
    const QString to = dir.path(QStringLiteral("artist-title.mp3"));
    const QString error = RenameWithoutReplacing(from, to);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error#17,"))) << error.toStdString();
    EXPECT_EQ(readAll(from), "source");
    EXPECT_EQ(readAll(other), "someone else");
    EXPECT_FALSE(QFile::exists(to));

    const QString recased = dir.path(QStringLiteral("FROM.mp3"));
    EXPECT_EQ(RenameWithoutReplacing(from, recased), QString());
    EXPECT_EQ(readAll(recased), "source");
    EXPECT_FALSE(QFile::exists(from));
}

TEST(Renamer, SlashInTagStaysInTheFolder) {
    TempFolder dir;
    QDir(dir.root()).mkdir(QStringLiteral("sub"));
    const QString f = taggedFile(dir, QStringLiteral("f.mp3"), "x", "sub/..");
    cMP3Info reader;
    FakeList list({f});
    const QList<RenameRow> rows = BuildRenamePreview(reader, list.paths(), 1);
    ASSERT_TRUE(RenameListFiles(rows, list).ok());
    EXPECT_EQ(list.paths_, QStringList{dir.path(QStringLiteral("sub_..-x.mp3"))});
    EXPECT_TRUE(QFile::exists(dir.path(QStringLiteral("sub_..-x.mp3"))));
}

// 200 files: all are renamed, or the run stops at the first failure with the earlier files
// renamed, the later ones untouched and the file in the way unharmed.
TEST(Renamer, RunOverTwoHundredFiles) {
    for (const int clash : {-1, 0, 119, 199}) {
        TempFolder dir;
        QStringList paths;
        for (int i = 1; i <= 200; ++i) {
            paths << taggedFile(dir, QStringLiteral("in%1.mp3").arg(i), "T" + QByteArray::number(i), "A");
        }
        if (clash >= 0) writeAll(dir.path(QStringLiteral("A-T%1.mp3").arg(clash + 1)), "keep me");
        cMP3Info reader;
        FakeList list(paths);
        const QList<RenameRow> rows = BuildRenamePreview(reader, paths, 1);
        ASSERT_EQ(CheckRenameRows(rows), QString());
        const RenameRunResult r = RenameListFiles(rows, list);

        const int renamed = clash < 0 ? 200 : clash;
        EXPECT_EQ(r.renamed, renamed) << "clash " << clash;
        EXPECT_EQ(r.failedRow, clash);
        EXPECT_EQ(r.ok(), clash < 0);
        for (int i = 0; i < 200; ++i) {
            const QString renamedPath = dir.path(QStringLiteral("A-T%1.mp3").arg(i + 1));
            if (i < renamed) {
                EXPECT_FALSE(QFile::exists(paths[i])) << i;
                EXPECT_TRUE(readAll(renamedPath).endsWith(id3v1Record("T" + QByteArray::number(i + 1), "A", "", "2001", "", 17))) << i;
                EXPECT_EQ(list.paths_[i], renamedPath);
            } else {
                EXPECT_TRUE(QFile::exists(paths[i])) << i;
                EXPECT_EQ(list.paths_[i], paths[i]);
            }
        }
        if (clash >= 0) {
            EXPECT_EQ(readAll(dir.path(QStringLiteral("A-T%1.mp3").arg(clash + 1))), "keep me");
        }
        // The playlist is saved whenever a file was renamed, so it names the files as on disk.
        EXPECT_EQ(list.saves, clash == 0 ? 0 : 1);
        if (list.saves) {
            EXPECT_EQ(list.saved, list.paths_);
        }
        EXPECT_EQ(QDir(dir.root()).entryList(QDir::Files).size(), clash < 0 ? 200 : 201);
    }
}

}  // namespace
