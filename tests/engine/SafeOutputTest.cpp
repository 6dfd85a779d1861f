// Safe output files (a temporary file beside the destination, moved into place only when the
// row succeeded) and the WAV reader's refusal of hostile input.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "ConvertJob.h"
#include "EncodeStep.h"
#include "EngineTestSupport.h"
#include "OutputChecks.h"
#include "SafeOutput.h"
#include "clsFileIo.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

QStringList leftovers(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral("*") + SafeOutput::temporarySuffix()}, QDir::Files | QDir::Hidden);
}

bool writeThrough(const SafeOutput& out, const QByteArray& data) { return writeFile(out.temporaryPath(), data); }

TEST(SafeOutput, TheOldFileStaysUntilTheRowSucceeds) {
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("song.wav"));
    ASSERT_TRUE(writeFile(dest, "old"));
    QString error;
    {
        SafeOutput out(dest);
        ASSERT_TRUE(out.create(&error)) << error.toStdString();
        EXPECT_EQ(QFileInfo(out.temporaryPath()).absolutePath(), QFileInfo(dest).absolutePath());
        EXPECT_TRUE(out.temporaryPath().endsWith(SafeOutput::temporarySuffix()));
        EXPECT_TRUE(QFileInfo(out.temporaryPath()).fileName().startsWith(QStringLiteral("song.wav.")));
        ASSERT_TRUE(writeThrough(out, "half"));
        EXPECT_EQ(readFile(dest), QByteArray("old"));
        // Destroyed without commit: a failed row. The old file is untouched, nothing is left.
    }
    EXPECT_EQ(readFile(dest), QByteArray("old"));
    EXPECT_TRUE(leftovers(dir).isEmpty());

    SafeOutput out(dest);
    ASSERT_TRUE(out.create(&error));
    ASSERT_TRUE(writeThrough(out, "new"));
    EXPECT_EQ(out.commit(true), QString());
    EXPECT_EQ(readFile(dest), QByteArray("new"));
    EXPECT_TRUE(leftovers(dir).isEmpty());
}

// Without permission to overwrite, a name that exists at the moment of the move fails the row:
// two runs writing one name never mix or silently replace each other.
TEST(SafeOutput, ANameClashWithoutOverwriteFailsTheRow) {
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("clash.wav"));
    QString error;
    SafeOutput first(dest), second(dest);
    ASSERT_TRUE(first.create(&error));
    ASSERT_TRUE(second.create(&error));
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
    ASSERT_TRUE(writeThrough(first, "first"));
    ASSERT_TRUE(writeThrough(second, "second"));
    EXPECT_EQ(first.commit(false), QString());
    const QString clash = second.commit(false);
    EXPECT_EQ(clash, QStringLiteral("cannot write %1: the file exists").arg(dest));
    EXPECT_EQ(readFile(dest), QByteArray("first"));
    EXPECT_TRUE(leftovers(dir).isEmpty());
}

TEST(SafeOutput, ADanglingLinkCountsAsAnExistingName) {
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("link.wav")), target = dir.filePath(QStringLiteral("elsewhere.wav"));
    ASSERT_TRUE(QFile::link(target, dest));
    QString error;
    SafeOutput out(dest);
    ASSERT_TRUE(out.create(&error));
    ASSERT_TRUE(writeThrough(out, "x"));
    EXPECT_FALSE(out.commit(false).isEmpty());
    EXPECT_TRUE(QFileInfo(dest).isSymLink());
    EXPECT_FALSE(QFile::exists(target));  // never written through the link
}

TEST(SafeOutput, OverwriteNeverReplacesAFolder) {
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("folder.wav"));
    ASSERT_TRUE(QDir().mkpath(dest));
    QString error;
    SafeOutput out(dest);
    ASSERT_TRUE(out.create(&error));
    EXPECT_EQ(out.commit(true), QStringLiteral("cannot write %1: not a regular file").arg(dest));
    EXPECT_TRUE(QFileInfo(dest).isDir());
    EXPECT_TRUE(leftovers(dir).isEmpty());
}

TEST(SafeOutput, AFolderThatCannotTakeTheFileIsNamedWithTheReason) {
    QTemporaryDir dir;
    QString error;
    SafeOutput missing(dir.filePath(QStringLiteral("no/such/folder/x.wav")));
    EXPECT_FALSE(missing.create(&error));
    EXPECT_EQ(error, QStringLiteral("cannot write %1: No such file or directory").arg(dir.filePath("no/such/folder")));
    if (::geteuid() != 0) {  // the superuser writes anywhere
        const QString locked = dir.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkpath(locked));
        ::chmod(QFile::encodeName(locked).constData(), 0500);
        SafeOutput out(locked + QStringLiteral("/x.wav"));
        EXPECT_FALSE(out.create(&error));
        EXPECT_EQ(error, QStringLiteral("cannot write %1: Permission denied").arg(locked));
        ::chmod(QFile::encodeName(locked).constData(), 0700);
    }
}

TEST(SafeOutput, TheFinishedFileHasTheUsualPermissions) {
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("perm.wav"));
    QString error;
    SafeOutput out(dest);
    ASSERT_TRUE(out.create(&error));
    ASSERT_EQ(out.commit(false), QString());
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(dest).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// Rates the encoder cannot take and absurd fields are refused with the rate named (a rate
// of 4294967295 was encoded as 44100 Hz, 1000 Hz failed with "Buffer too small").
TEST(WavFormatReading, RatesOutsideTheEncodersRangeAreNamed) {
    QTemporaryDir dir;
    const struct {
        uint32_t rate;
        bool accepted;
    } cases[] = {{7999, false}, {8000, true}, {48000, true}, {48001, false}, {1000, false}, {4294967295u, false}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("rate%1.wav").arg(c.rate));
        ASSERT_TRUE(writeFile(path, riff({chunk("fmt ", fmtBody(1, 2, c.rate, 16)), chunk("data", QByteArray(64, '\0'))})));
        const WavFormat w = ReadWavFormat(path);
        if (c.accepted) {
            EXPECT_EQ(w.error, QString()) << c.rate;
        } else {
            EXPECT_TRUE(w.error.contains(QStringLiteral("sample rate %1 Hz").arg(c.rate))) << w.error.toStdString();
        }
    }
}

TEST(WavFormatReading, SpecialFilesAreRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.wav")), zero = dir.filePath(QStringLiteral("zero.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& path : {fifo, zero}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(ReadWavFormat(path).error, QStringLiteral("cannot read %1: not a regular file").arg(path));
        clsFileIo io;
        EXPECT_FALSE(io.OpenFile(path, clsFileIo::Access::ReadOnly));
        EXPECT_EQ(io.errorText(), QStringLiteral("not a regular file"));
        EXPECT_LT(clock.elapsed(), 1000);
    }
}

// An empty data chunk encoded to one frame of silence and reported "ok".
TEST(EncodeStepInput, AnEmptyWavIsNoAudio) {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("empty.wav")), mp3 = dir.filePath(QStringLiteral("empty.mp3"));
    ASSERT_TRUE(writeFile(wav, makeWavHeader(0)));
    RecordingHost host;
    const QString result = EncodeWavToMp3(host, JobPosition{1, 1}, EncodeKind::Convert, wav, mp3);
    EXPECT_EQ(result, QStringLiteral("no audio in the WAV: %1").arg(wav));
    EXPECT_FALSE(QFile::exists(mp3));
}

// A row's step through the safe output: success moves into place, a failure (a damaged
// source, a full disk) leaves the old file (--overwrite deleted it first), a cancel keeps the
// partial file beside the old file (a stop once left the partial file under the destination
// name, and the complete old file was gone) and says where.
TEST(SafeOutput, RowOutcomes) {
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("row.wav"));
    const auto writing = [](const QByteArray& data, const QString& result, bool partialUsable = false) {
        return [data, result, partialUsable](const QString& temporary) {
            writeFile(temporary, data);
            return RowStepResult{result, partialUsable};
        };
    };
    const auto no = [] { return false; };
    const auto yes = [] { return true; };
    const struct {
        const char* name;
        std::function<RowStepResult(const QString&)> step;
        std::function<bool()> cancelled;
        QString result;
        QByteArray after;
        QString file;  // where the output is afterwards ("" = nowhere)
    } cases[] = {
        {"success", writing("new", QString()), no, QString(), "new", dest},
        {"failure keeps the old file", writing("half", QStringLiteral("mp3 input error")), no,
         QStringLiteral("mp3 input error"), "old", QString()},
        {"cancel keeps the partial file beside the old one", writing("part", QString()), yes, kStoppedPartialKept, "old",
         dir.filePath(QStringLiteral("row.partial.wav"))},
        {"cancel before writing keeps the old file", writing(QByteArray(), QString()), yes, kStopped, "old", QString()},
        {"a usable part of a failure is kept beside the old file", writing("part", QStringLiteral("read error"), true), no,
         QStringLiteral("read error; kept as %1 beside the existing file, which stays").arg(dir.filePath(QStringLiteral("row.partial.wav"))),
         "old", dir.filePath(QStringLiteral("row.partial.wav"))},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeFile(dest, "old"));
        const SafeOutputResult r = WriteThroughSafeOutput(dest, true, c.step, c.cancelled);
        EXPECT_EQ(r.result, c.result) << c.name;
        EXPECT_EQ(r.keptPartial, c.result == kStoppedPartialKept || c.result.contains(QStringLiteral("kept as"))) << c.name;
        EXPECT_EQ(r.file, c.file) << c.name;
        EXPECT_EQ(readFile(dest), c.after) << c.name;
        if (r.keptPartial) {
            EXPECT_EQ(readFile(r.file), QByteArray("part")) << c.name;
        }
        EXPECT_TRUE(leftovers(dir).isEmpty()) << c.name;
        QFile::remove(dir.filePath(QStringLiteral("row.partial.wav")));
    }
}

// A stop never replaces a file: the partial file takes the destination name only when no file
// has it (in any letter case), else the first free partial name beside it. Nothing that was
// there changes.
TEST(SafeOutput, AStopKeepsThePartialFileUnderAFreeName) {
    const struct {
        const char* name;
        QStringList existing;  // files there before, each holding its own name
        const char* keptAs;
    } cases[] = {
        {"no file: the destination name", {}, "song.mp3"},
        {"an old file: beside it", {"song.mp3"}, "song.partial.mp3"},
        {"an old file in other letters", {"SONG.MP3"}, "song.partial.mp3"},
        {"a partial file from before stays", {"song.mp3", "song.partial.mp3"}, "song.partial-2.mp3"},
        {"partial names in other letters are taken", {"song.mp3", "Song.Partial.MP3", "song.partial-2.mp3"},
         "song.partial-3.mp3"},
        {"a folder under the name", {"song.mp3/"}, "song.partial.mp3"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        for (const QString& name : c.existing) {
            if (name.endsWith(QLatin1Char('/'))) ASSERT_TRUE(QDir(dir.path()).mkdir(name.chopped(1)));
            else ASSERT_TRUE(writeFile(dir.filePath(name), name.toUtf8()));
        }
        const QString dest = dir.filePath(QStringLiteral("song.mp3"));
        SafeOutput out(dest);
        QString error;
        ASSERT_TRUE(out.create(&error));
        ASSERT_TRUE(writeThrough(out, "part"));
        EXPECT_EQ(out.keepPartial(), QString()) << c.name;
        EXPECT_EQ(out.placed(), dir.filePath(QString::fromUtf8(c.keptAs))) << c.name;
        EXPECT_EQ(readFile(out.placed()), QByteArray("part")) << c.name;
        for (const QString& name : c.existing) {
            if (!name.endsWith(QLatin1Char('/'))) {
                EXPECT_EQ(readFile(dir.filePath(name)), name.toUtf8()) << c.name;
            }
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), c.existing.size() + 1) << c.name;
    }
}

// On Linux "song.MP3" beside "song.mp3" is a second file that people take for the same one:
// a name that differs from an existing file only in letter case is that file. Without
// overwrite the row fails naming it; with overwrite the existing file is the one replaced.
TEST(SafeOutput, ANameDifferingOnlyInLetterCaseIsTheExistingFile) {
    for (const bool overwrite : {false, true}) {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("Song.MP3")), dest = dir.filePath(QStringLiteral("song.mp3"));
        ASSERT_TRUE(writeFile(existing, "old"));
        SafeOutput out(dest);
        QString error;
        ASSERT_TRUE(out.create(&error));
        ASSERT_TRUE(writeThrough(out, "new"));
        const QString committed = out.commit(overwrite);
        EXPECT_EQ(committed, overwrite ? QString() : QStringLiteral("cannot write %1: the file exists").arg(existing));
        EXPECT_EQ(out.placed(), overwrite ? existing : QString());
        EXPECT_EQ(readFile(existing), overwrite ? QByteArray("new") : QByteArray("old"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Song.MP3")}) << overwrite;
    }
}

// Batch pre-check: "convert --overwrite -o . SONG.MP3 SONG.WAV" replaced row 2's source
// before row 2 read it. Clashes stop the job with one message naming the rows.
TEST(BatchPreCheck, DestinationsThatAreSourcesOrRepeatedStopTheJob) {
    QTemporaryDir dir;
    const QString d = dir.path();
    ASSERT_TRUE(writeFile(d + "/SONG.MP3", "mp3"));
    ASSERT_TRUE(writeFile(d + "/SONG.WAV", "wav"));
    ASSERT_TRUE(writeFile(d + "/other.wav", "wav"));
    ASSERT_TRUE(QDir().mkpath(d + "/sub"));
    ASSERT_TRUE(QFile::link(d + "/SONG.WAV", d + "/alias.wav"));
    const struct {
        const char* name;
        QList<PlannedOutput> rows;
        QString message;
    } cases[] = {
        {"distinct", {{d + "/SONG.MP3", d + "/out/SONG.WAV"}, {d + "/other.wav", d + "/out/other.MP3"}}, QString()},
        {"destination is a later source",
         {{d + "/SONG.MP3", d + "/SONG.WAV"}, {d + "/SONG.WAV", d + "/SONG.MP3"}},
         QStringLiteral("Nothing was converted: row 1 writes %1/SONG.WAV, the source of row 2; "
                        "row 2 writes %1/SONG.MP3, the source of row 1.").arg(d)},
        {"same name spelt differently",
         {{d + "/SONG.MP3", d + "/sub/../SONG.WAV"}, {d + "/SONG.WAV", d + "/x.MP3"}},
         QStringLiteral("Nothing was converted: row 1 writes %1/sub/../SONG.WAV, the source of row 2.").arg(d)},
        {"a link to a source", {{d + "/SONG.MP3", d + "/alias.wav"}, {d + "/SONG.WAV", d + "/x.MP3"}},
         QStringLiteral("Nothing was converted: row 1 writes %1/alias.wav, the source of row 2.").arg(d)},
        {"two rows one destination",
         {{d + "/a/SONG.MP3", d + "/out/SONG.WAV"}, {d + "/b/SONG.MP3", d + "/out/./SONG.WAV"}},
         QStringLiteral("Nothing was converted: rows 1 and 2 both write %1/out/SONG.WAV.").arg(d)},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckBatchOutputs(c.rows), c.message) << c.name;
}

// The message names rows by their numbers in the list (rows once left out of the check were
// counted away, so it named the wrong rows).
TEST(BatchPreCheck, ConvertMessageNamesRowsByTheirNumbersInTheList) {
    QTemporaryDir dir;
    const QString d = dir.path();
    ASSERT_TRUE(writeFile(d + "/SONG.MP3", "mp3"));
    ASSERT_TRUE(writeFile(d + "/SONG.WAV", "wav"));
    const auto row = [](const QString& source, const QString& destination, ConversionType type) {
        ConvertRow r;
        r.source = source;
        r.destination = destination;
        r.type = type;
        return r;
    };
    const QList<ConvertRow> rows = {
        row(d + "/first.mp3", d + "/again/first.mp3", ConversionType::Mp3ToMp3),
        row(d + "/SONG.MP3", d + "/SONG.WAV", ConversionType::Mp3ToWav),
        row(d + "/second.mp3", d + "/again/second.mp3", ConversionType::Mp3ToMp3),
        row(d + "/SONG.WAV", d + "/SONG.MP3", ConversionType::WavToMp3),
    };
    EXPECT_EQ(CheckConvertBatch(rows), QStringLiteral("Nothing was converted: row 2 writes %1/SONG.WAV, the source of row 4; "
                                                      "row 4 writes %1/SONG.MP3, the source of row 2.")
                                           .arg(d));
}

TEST(OutputFolder, MissingLevelsAreMadeAndFailuresNamed) {
    QTemporaryDir dir;
    const QString nested = dir.filePath(QStringLiteral("a/b/c"));
    EXPECT_EQ(MakeOutputFolder(nested), QString());
    EXPECT_TRUE(QFileInfo(nested).isDir());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("file")), "x"));
    EXPECT_EQ(MakeOutputFolder(dir.filePath(QStringLiteral("file/sub"))),
              QStringLiteral("cannot create %1: Not a directory").arg(dir.filePath(QStringLiteral("file/sub"))));
}

}  // namespace
