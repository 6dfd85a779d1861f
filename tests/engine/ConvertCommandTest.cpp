// tarnwick convert, run as a program.
#include <gtest/gtest.h>

#include "DecodeStep.h"
#include "EngineTestSupport.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

ProgramRun tarnwick(const QStringList& args) { return runTarnwick(args); }

class ConvertCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(makeWav(wav(), 1.0));
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("notes.txt")), QByteArray("x")));
    }
    QString wav() const { return dir.filePath(QStringLiteral("take.wav")); }
    QString out() const { return dir.filePath(QStringLiteral("out")); }
    QTemporaryDir dir;
};

TEST_F(ConvertCommandTest, ConvertsWavAndSkipsOtherExtensionsWithANote) {
    const ProgramRun r = tarnwick({QStringLiteral("convert"), QStringLiteral("-o"), out(), wav(), dir.filePath(QStringLiteral("notes.txt"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString mp3 = out() + QStringLiteral("/take.MP3");
    EXPECT_TRUE(r.out.contains(QStringLiteral("WAV->MP3")));
    EXPECT_TRUE(r.out.contains(wav()));
    EXPECT_TRUE(r.out.contains(mp3));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Finish Converting!")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("notes.txt")));
    EXPECT_FALSE(r.err.contains(QLatin1Char('%')));  // no bar when standard error is not a terminal
    EXPECT_FALSE(mp3Frames(readFile(mp3)).empty());
}

TEST_F(ConvertCommandTest, ExistingDestinationIsKeptWithoutOverwriteAndReplacedWithIt) {
    QDir().mkpath(out());
    const QString mp3 = out() + QStringLiteral("/take.MP3");
    ASSERT_TRUE(writeFile(mp3, QByteArray("old")));
    ProgramRun r = tarnwick({QStringLiteral("convert"), QStringLiteral("-o"), out(), wav()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readFile(mp3), QByteArray("old"));
    EXPECT_TRUE(r.out.contains(QStringLiteral("skipped")));
    r = tarnwick({QStringLiteral("convert"), QStringLiteral("--overwrite"), QStringLiteral("-o"), out(), wav()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(mp3Frames(readFile(mp3)).empty());
}

TEST_F(ConvertCommandTest, FailedRowGivesStatusOneAndItsText) {
    const QString bad = dir.filePath(QStringLiteral("float.wav"));
    ASSERT_TRUE(writeFile(bad, riff({chunk("fmt ", fmtBody(3, 2, 44100, 32)), chunk("data", QByteArray(800, '\0'))})));
    const ProgramRun r = tarnwick({QStringLiteral("convert"), QStringLiteral("-o"), out(), bad, wav()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("unsupported WAV format: floating point")));
    EXPECT_TRUE(QFile::exists(out() + QStringLiteral("/take.MP3")));  // the next row still ran
}

TEST_F(ConvertCommandTest, UsageErrors) {
    EXPECT_EQ(tarnwick({QStringLiteral("convert")}).exitCode, 2);
    EXPECT_EQ(tarnwick({QStringLiteral("convert"), QStringLiteral("--bogus"), wav()}).exitCode, 2);
    EXPECT_EQ(tarnwick({QStringLiteral("convert"), QStringLiteral("-o")}).exitCode, 2);
}

TEST_F(ConvertCommandTest, DefaultOutputFolderIsTheMusicFolder) {
    const ProgramRun r = tarnwick({QStringLiteral("convert"), wav()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The test's HOME is a temporary folder, so the music folder lies inside it.
    EXPECT_TRUE(r.out.contains(QString::fromStdString(testHome()))) << r.out.toStdString();
}

TEST_F(ConvertCommandTest, Mp3BecomesWav) {
    // An MP3 made by the command itself from the WAV.
    ASSERT_EQ(tarnwick({QStringLiteral("convert"), QStringLiteral("-o"), dir.path(), wav()}).exitCode, 0);
    const QString mp3 = dir.filePath(QStringLiteral("take.MP3"));
    const ProgramRun r = tarnwick({QStringLiteral("convert"), QStringLiteral("-o"), out(), mp3});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("MP3->WAV")));
    const WavFormat w = ReadWavFormat(out() + QStringLiteral("/take.WAV"));
    EXPECT_TRUE(w.error.isEmpty());
    EXPECT_GE(w.dataLength, 44100 * 4);
}

TEST_F(ConvertCommandTest, Mp3WithoutAudioFailsWithTheInputError) {
    const QString fake = dir.filePath(QStringLiteral("fake.mp3"));
    ASSERT_TRUE(writeFile(fake, QByteArray(3000, 'z')));
    const ProgramRun r = tarnwick({QStringLiteral("convert"), QStringLiteral("-o"), out(), fake});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("mp3 input error")))
        << r.out.toStdString();
    EXPECT_FALSE(QFile::exists(out() + QStringLiteral("/fake.WAV")));
}

// A batch run several rows at once prints what a run of one row at a time prints, row by
// row in the order given, ends with the same status and writes the same bytes; a row
// reading another row's destination waits for it.
TEST_F(ConvertCommandTest, BatchOnSeveralCoresMatchesOneAtATime) {
    QStringList sources;
    for (int i = 0; i < 5; ++i) {
        const QString w = dir.filePath(QStringLiteral("row%1.wav").arg(i));
        ASSERT_TRUE(makeWav(w, 1.1 - 0.2 * i));  // later rows finish first when run at once
        sources << w;
    }
    const QString bad = dir.filePath(QStringLiteral("float.wav"));
    ASSERT_TRUE(writeFile(bad, riff({chunk("fmt ", fmtBody(3, 2, 44100, 32)), chunk("data", QByteArray(800, '\0'))})));
    sources.insert(2, bad);

    struct Run {
        ProgramRun r;
        QString folder;
    };
    auto runWith = [&](const QString& jobs) {
        Run run;
        run.folder = dir.filePath(QStringLiteral("jobs") + jobs);
        QDir().mkpath(run.folder);
        // An existing destination: skipped the same way on both runs.
        EXPECT_TRUE(writeFile(run.folder + QStringLiteral("/row4.MP3"), QByteArray("old")));
        QStringList args{QStringLiteral("convert"), QStringLiteral("--jobs"), jobs, QStringLiteral("-o"), run.folder};
        args << sources;
        run.r = tarnwick(args);
        return run;
    };
    const Run one = runWith(QStringLiteral("1"));
    const Run three = runWith(QStringLiteral("3"));
    EXPECT_EQ(one.r.exitCode, 1) << one.r.err.toStdString();
    EXPECT_EQ(three.r.exitCode, one.r.exitCode) << three.r.err.toStdString();
    QString expected = one.r.out;
    expected.replace(one.folder, three.folder);
    EXPECT_EQ(three.r.out.toStdString(), expected.toStdString());
    EXPECT_TRUE(three.r.out.contains(QStringLiteral("unsupported WAV format: floating point")));
    EXPECT_TRUE(three.r.out.contains(QStringLiteral("1 failed, 1 skipped"))) << three.r.out.toStdString();
    // Rows in the order given.
    int at = -1;
    const int rows = int(sources.size());
    for (int i = 1; i <= rows; ++i) {
        const int next = three.r.out.indexOf(QStringLiteral("[%1/%2]").arg(i).arg(rows));
        EXPECT_GT(next, at) << "row " << i;
        at = next;
    }
    const QStringList made = QDir(one.folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(QDir(three.folder).entryList(QDir::Files, QDir::Name), made);
    EXPECT_GE(made.size(), 5);
    for (const QString& f : made)
        EXPECT_EQ(readFile(three.folder + QLatin1Char('/') + f), readFile(one.folder + QLatin1Char('/') + f)) << f.toStdString();
    for (const char* jobs : {"1", "3"}) {
        const QString folder = dir.filePath(QStringLiteral("chain") + QLatin1String(jobs));
        QDir().mkpath(folder);
        // MP3 back to WAV: the second row's source is the first row's destination.
        const ProgramRun r = tarnwick({QStringLiteral("convert"), QStringLiteral("--jobs"), QLatin1String(jobs),
                                       QStringLiteral("-o"), folder, sources[0], folder + QStringLiteral("/row0.MP3")});
        EXPECT_EQ(r.exitCode, 1) << jobs;
        EXPECT_TRUE(r.err.contains(QStringLiteral("row 1 writes"))) << r.err.toStdString();
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << jobs;
    }
}

TEST_F(ConvertCommandTest, JobsMustBeAPositiveNumber) {
    for (const char* bad : {"0", "-2", "many"})
        EXPECT_EQ(tarnwick({QStringLiteral("convert"), QStringLiteral("--jobs"), QString::fromLatin1(bad), wav()}).exitCode, 2) << bad;
    EXPECT_EQ(tarnwick({QStringLiteral("convert"), wav(), QStringLiteral("--jobs")}).exitCode, 2);
}

}  // namespace
