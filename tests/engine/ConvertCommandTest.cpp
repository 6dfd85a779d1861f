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

}  // namespace
