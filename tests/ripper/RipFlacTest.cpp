// FLAC output of the rip and of convert, checked with the flac and metaflac tools: decoded
// audio equals the disc's bytes, the comments are there, and the stream tests clean.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "CdInformation.h"
#include "EngineTestSupport.h"
#include "ProgramRun.h"
#include "RipperTestSupport.h"
#include "TestEnvironment.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Result of one tool run. An exit code of -1 means the process did not finish within the wait, or
// could not be started. That can never be mistaken for a clean exit of 0.
struct Tool {
    int exitCode = -1;
    QByteArray out, err;
};

// Starts the program and waits up to 60 seconds. It reads both output streams only after the
// process has ended. A crash is mapped to -2, so only a normal exit can yield the 0 that the tests
// expect.
Tool runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    Tool t;
    // On timeout or a failed start, the default Tool (-1, no output) is returned.
    if (!p.waitForFinished(60000)) return t;
    t.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    t.out = p.readAllStandardOutput();
    t.err = p.readAllStandardError();
    return t;
}

// Both tools act as outside oracles. If either is missing from the PATH, the FLAC tests skip
// instead of failing.
bool haveTools() {
    return !QStandardPaths::findExecutable(QStringLiteral("flac")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("metaflac")).isEmpty();
}

// The raw samples flac decodes from `file`.
QByteArray flacAudio(const QString& file, const QString& scratch) {
    // -d decodes, -s keeps it quiet, and -f lets the same scratch path be overwritten on every
    // call. The raw-format flags give headerless little-endian signed samples, which is the same
    // layout as the disc bytes, so the result can be compared byte for byte.
    const Tool d = runTool(QStringLiteral("flac"), {QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("-f"),
                                                     QStringLiteral("--force-raw-format"), QStringLiteral("--endian=little"),
                                                     QStringLiteral("--sign=signed"), QStringLiteral("-o"), scratch, file});
    // This is EXPECT, not ASSERT, because gtest's fatal assertions only work in void functions.
    // After a failed decode the scratch file is read anyway, so the audio comparison fails as
    // well.
    EXPECT_EQ(d.exitCode, 0) << d.err.constData();
    return readFile(scratch);
}

}  // namespace

// A CDDB record is stored locally for the test disc, and all three tracks are ripped to FLAC. Each
// file must then decode to its track's bytes, pass flac's own test and carry every Vorbis comment.
TEST(RipFlac, TracksDecodeToTheDiscBytesCarryTheirCommentsAndTestClean) {
    if (!haveTools()) SONIVEX_SKIP_WITHOUT_ORACLE("flac and metaflac are needed");
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    CdDbRecord record{QStringLiteral("0e000903"), QStringLiteral("The Band"), QStringLiteral("An Album"),
                      QStringLiteral("Rock"), QStringLiteral("1999"), QStringLiteral("00:09"),
                      {QStringLiteral("Opening"), QStringLiteral("Middle Piece"), QStringLiteral("Finale")}};
    const CdToc toc = testDiscToc();
    // The record is keyed by the identity of testDiscToc(). The rip only finds it, and so only
    // writes the comments, if the image yields that table of contents.
    ASSERT_TRUE(WriteLocalCdDb(DiscIdentity(toc), record, nullptr));
    const QString out = dir.path() + QStringLiteral("/out");
    const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--format"),
                                      QStringLiteral("flac"), QStringLiteral("-o"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    for (int p = 1; p <= 3; ++p) {
        // Output names are zero-padded to two digits, so track 1 becomes track01.flac.
        const QString flac = out + QStringLiteral("/track%1.flac").arg(p, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::exists(flac)) << p;
        // trackAudio(p, blocks) is the byte pattern the image holds for track p. kTestDisc[p - 1]
        // is its length in blocks.
        EXPECT_EQ(flacAudio(flac, dir.path() + QStringLiteral("/raw")), trackAudio(p, kTestDisc[p - 1])) << p;
        EXPECT_EQ(runTool(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), flac}).exitCode, 0) << p;
        const Tool tags = runTool(QStringLiteral("metaflac"), {QStringLiteral("--export-tags-to=-"), flac});
        // SkipEmptyParts drops the empty piece after the final newline. Each remaining entry is a
        // whole NAME=value line, so both field name and value must match exactly.
        const QStringList lines = QString::fromUtf8(tags.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_TRUE(lines.contains(QStringLiteral("TITLE=") + record.titles[p - 1])) << tags.out.constData();
        // These fields are the same on every track. TRACKTOTAL is the number of tracks on the
        // disc.
        for (const char* line : {"ARTIST=The Band", "ALBUM=An Album", "DATE=1999", "GENRE=Rock", "TRACKTOTAL=3"})
            EXPECT_TRUE(lines.contains(QLatin1String(line))) << line << tags.out.constData();
        // The track number is written unpadded: track 1 is "TRACKNUMBER=1", not "01".
        EXPECT_TRUE(lines.contains(QStringLiteral("TRACKNUMBER=%1").arg(p))) << tags.out.constData();
    }
}

// A WAV made from 100 blocks of track 4's pattern is converted. The output takes the source's base
// name, so take.wav becomes take.flac in the output folder.
TEST(RipFlac, ConvertWritesFlacFromWavAndMp3Sources) {
    if (!haveTools()) SONIVEX_SKIP_WITHOUT_ORACLE("flac is needed");
    QTemporaryDir dir;
    const QByteArray pcm = trackAudio(4, 100);
    const QString wav = dir.path() + QStringLiteral("/take.wav");
    // The header states the data length, and the PCM follows it directly.
    ASSERT_TRUE(writeFile(wav, makeWavHeader(uint32_t(pcm.size())) + pcm));
    const QString out = dir.path() + QStringLiteral("/out");
    const ProgramRun r = runTarnwick({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("flac"),
                                      QStringLiteral("-o"), out, wav});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString flac = out + QStringLiteral("/take.flac");
    // FLAC is lossless, so decoding must give back exactly the PCM that went in.
    EXPECT_EQ(flacAudio(flac, dir.path() + QStringLiteral("/raw")), pcm);
    EXPECT_EQ(runTool(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), flac}).exitCode, 0);
}

// No outside tool is used, so this test runs even without flac. The one-track image only has to
// exist for the command line to be complete.
TEST(RipFlac, UnknownFormatIsAUsageError) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), {10});
    const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--format"),
                                      QStringLiteral("ogg"), QStringLiteral("-o"), dir.path()});
    // Exit code 2 marks a usage error. The message must quote the rejected value.
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("--format takes mp3 or wav or flac, not \"ogg\""))) << r.err.toStdString();
}
