// The rules every row job keeps: rows whose outputs collide stop the job before anything is
// written, and a failed tag step is reported on its row and counted as a failure.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "ConvertJob.h"
#include "CrashGuard.h"
#include "EncodeStep.h"
#include "EngineTestSupport.h"
#include "JoinJob.h"
#include "ProgramRun.h"
#include "SplitJob.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Each test gets a fresh temporary folder and cleared encoding settings, so encodes run at the
// defaults.
class RowRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        clearEncodingSettings();
    }
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    // An MP3 of `seconds` of tone, made by the program's own encode step.
    QString makeMp3(const QString& name, double seconds) {
        // The WAV sits beside the MP3 under its name plus ".source.wav", so a subfolder in `name`
        // must exist before the call.
        const QString wav = path(name + QStringLiteral(".source.wav"));
        EXPECT_TRUE(makeWav(wav, seconds));
        RecordingHost h;
        // EXPECT rather than ASSERT: a failed encode is reported, but the path is returned all the
        // same.
        EXPECT_EQ(EncodeWavToMp3(h, JobPosition{}, EncodeKind::Convert, wav, path(name)), QString());
        return path(name);
    }
    QStringList filesIn(const QString& folder) const {
        // Hidden files are listed too, so any leftover temporary file shows up.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

}  // namespace

// Two segments of one file, or two same-named files from different folders, write one name:
// under "Overwrite existing file" the second replaced the first in silence.
TEST_F(RowRulesTest, SplitRowsWritingOneNameStopTheJobBeforeAnythingIsWritten) {
    // Folders exist before makeMp3, whose WAV goes into "a".
    QDir().mkpath(path(QStringLiteral("a")));
    QDir().mkpath(path(QStringLiteral("b")));
    QDir().mkpath(path(QStringLiteral("out")));
    const QString tone = makeMp3(QStringLiteral("a/tone.mp3"), 2.0);
    // An identical file with the same name in another folder.
    ASSERT_TRUE(QFile::copy(tone, path(QStringLiteral("b/tone.mp3"))));
    const QString out = path(QStringLiteral("out"));
    // Every row in both cases derives this same name from the source's base name.
    const QString written = out + QStringLiteral("/tone.wav");
    const struct {
        const char* name;
        QList<SplitRow> rows;
    } cases[] = {
        {"two segments of one file",
         {MakeSplitRow(tone, out, ConversionType::Mp3ToWav, 0.0, 0.5), MakeSplitRow(tone, out, ConversionType::Mp3ToWav, 1.0, 1.5)}},
        {"same-named files from two folders",
         {MakeSplitRow(tone, out, ConversionType::Mp3ToWav, 0.0, 0.5),
          MakeSplitRow(path(QStringLiteral("b/tone.mp3")), out, ConversionType::Mp3ToWav, 0.0, 0.5)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        SplitOptions options;
        // With overwrite on, only the collision check stops the second row from replacing the
        // first.
        options.overwrite = true;
        const SplitJobResult r = RunSplitJob(host, c.rows, options);
        EXPECT_EQ(r.refusal, QStringLiteral("Nothing was split: rows 1 and 2 both write %1.").arg(written));
        EXPECT_FALSE(r.allSucceeded());
        // The refusal is the only question put to the host.
        EXPECT_EQ(host.askedTexts(), QStringList{r.refusal});
        EXPECT_EQ(host.statusKinds.last(), JobStatus::Failed);
        // No row starts, so nothing is decoded or written.
        EXPECT_TRUE(host.startedRows.isEmpty());
        EXPECT_TRUE(filesIn(out).isEmpty()) << filesIn(out).join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(RowRulesTest, SplitCommandRefusesRowsWritingOneName) {
    const QString tone = makeMp3(QStringLiteral("tone.mp3"), 2.0);
    const QString out = path(QStringLiteral("sp"));
    // The same source given twice makes rows 1 and 2 with one output.
    const ProgramRun r = runTarnwick({QStringLiteral("split"), QStringLiteral("--start"), QStringLiteral("00:00:00"),
                                      QStringLiteral("--end"), QStringLiteral("00:01:00"), QStringLiteral("--wav"),
                                      QStringLiteral("--overwrite"), QStringLiteral("-o"), out, tone, tone});
    EXPECT_EQ(r.exitCode, 1);
    // No row reports success.
    EXPECT_FALSE(r.out.contains(QStringLiteral("ok"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Nothing was split: rows 1 and 2 both write %1/tone.wav.").arg(out)))
        << r.err.toStdString();
    EXPECT_TRUE(filesIn(out).isEmpty());
}

// A tag step that fails is the row's result and counts as a failure in every job; the new
// file itself stays.
TEST_F(RowRulesTest, AFailedTagStepIsReportedAndCountedInEveryJob) {
    // The WAV feeds the convert case; the MP3 feeds split and join.
    const QString wav = path(QStringLiteral("song.wav"));
    ASSERT_TRUE(makeWav(wav, 1.0));
    const QString mp3 = makeMp3(QStringLiteral("song.mp3"), 1.0);
    const QString broken = QStringLiteral("default tags not written: the tag file is damaged");
    ConvertOptions options;
    options.writeTags = true;
    // Every job gets the same throwing tag step; each must catch it and report `broken` instead of
    // ending.
    options.applyDefaultTags = [&broken](const QString&) { throw ProgramError(0, QStringLiteral("Sonivex"), broken); };
    QDir().mkpath(path(QStringLiteral("out")));
    const QString out = path(QStringLiteral("out"));

    const struct {
        const char* name;
        std::function<QString(RecordingHost&)> run;  // the failing row's result or the job's message
        QString output;
        QString finishLine;
    } cases[] = {
        {"convert",
         [&](RecordingHost& h) {
             ConvertRow row;
             // A WAV source always becomes an MP3, so this writes out/song.mp3.
             EXPECT_TRUE(MakeConvertRow(wav, out, OutputFormat::Wave, row));
             return RunConvertJob(h, {row}, options).rows.value(0).result;
         },
         out + QStringLiteral("/song.mp3"), QStringLiteral("Finish Converting! 0 converted, 1 failed, 0 skipped")},
        {"split",
         [&](RecordingHost& h) {
             // Half a second cut as MP3, also written to out/song.mp3.
             return RunSplitJob(h, {MakeSplitRow(mp3, out, ConversionType::Mp3ToMp3, 0.0, 0.5)}, options).rows.value(0).result;
         },
         out + QStringLiteral("/song.mp3"), QStringLiteral("Finish Splitting! 0 split, 1 failed, 0 skipped")},
        {"join",
         [&](RecordingHost& h) {
             JobRow row;
             row.source = mp3;
             row.type = ConversionType::Mp3ToMp3;
             // The same source joined twice; a join reports its failure as the job's message, so
             // its finish line is `broken` itself.
             const JoinJobResult r = RunJoinJob(h, {row, row}, out + QStringLiteral("/joined.mp3"), options);
             EXPECT_EQ(r.end, JoinJobResult::End::Failed);
             return r.message;
         },
         out + QStringLiteral("/joined.mp3"), broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Convert and split both write out/song.mp3, so removing it first makes the size check see
        // only this case's file.
        QFile::remove(c.output);
        RecordingHost host;
        EXPECT_EQ(c.run(host), broken);
        EXPECT_EQ(host.statuses.last(), c.finishLine);
        EXPECT_EQ(host.statusKinds.last(), JobStatus::Failed);
        // A missing file has size 0, so this proves the output was made and kept despite the
        // failed tags.
        EXPECT_GT(QFileInfo(c.output).size(), 0);
    }
}
