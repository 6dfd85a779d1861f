// The bytes the convert, split and join commands write, pinned by their SHA-256: inputs made
// here (tones as WAV, MP3s made from them by the program), fixed settings (a fresh home: the
// default encoding settings), every output's hash compared with the recorded one. A WAV
// output's header holds a 36-byte JUNK chunk, the room its sizes take should it grow past the
// 32-bit fields (RF64).
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "EngineTestSupport.h"
#include "GoldenOutputs.h"

using namespace sonivex::test;

namespace {

class GoldenOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(SONIVEX_SANITIZED_BUILD)
        // The sanitizer build compiles the decoder without its optimisation flags, so its
        // floating-point results, and the bytes encoded from them, differ from the recorded ones;
        // the comparison runs in the normal build.
        GTEST_SKIP() << "recorded bytes are those of the normal build";
#endif
    }
    // The inputs every test reads: tones as WAV and the MP3s the program makes of them.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        ASSERT_TRUE(QDir().mkpath(path("in")));
        ASSERT_TRUE(makeWav(path("in/a.wav"), 3.0, 44100, 2));
        ASSERT_TRUE(makeWav(path("in/b.wav"), 2.0, 44100, 2));
        ASSERT_TRUE(makeWav(path("in/m.wav"), 2.5, 22050, 1));
        const ProgramRun r = runTarnwickAtHome(
            {QStringLiteral("convert"), QStringLiteral("-o"), path("mp3"), path("in/a.wav"), path("in/b.wav")}, home());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static QString path(const char* name) { return dir_->path() + QLatin1Char('/') + QLatin1String(name); }
    static QString home() { return path("home"); }

    static QTemporaryDir* dir_;
};

QTemporaryDir* GoldenOutputTest::dir_ = nullptr;

TEST_F(GoldenOutputTest, ConvertWritesTheRecordedBytes) {
    const GoldenRun runs[] = {
        {"WAV->MP3, stereo and mono",
         {QStringLiteral("convert"), QStringLiteral("-o"), path("conv-mp3"), path("in/a.wav"), path("in/m.wav")},
         {{path("conv-mp3/a.mp3"),
           "24019edd687e133985098b9c589efbdcff717ece5dcf7ccdcec9c686e1ead590"},
          {path("conv-mp3/m.mp3"),
           "d3941b6caa4dc93fa4350624ffef8f89dfbdcf514e9e7716b25963b8cb60cc44"}}},
        {"MP3->WAV",
         {QStringLiteral("convert"), QStringLiteral("-o"), path("conv-wav"), path("mp3/a.mp3"), path("mp3/b.mp3")},
         {{path("conv-wav/a.wav"),
           "c3ace07bfcbc69ef8b9600c0935a9ca8872fcb40703d2012474d8804854c5bff"},
          {path("conv-wav/b.wav"),
           "5a32508ea4b11a9f0ecc9db9d433cf0ecc1e3040698223284eba6c6f7936fffb"}}},
    };
    for (const GoldenRun& run : runs) expectGolden(run, home());
}

TEST_F(GoldenOutputTest, SplitWritesTheRecordedBytes) {
    const auto split = [](const char* folder, bool wav) {
        QStringList args{QStringLiteral("split"), QStringLiteral("--start"), QStringLiteral("00:00:50"),
                         QStringLiteral("--end"), QStringLiteral("00:02:25"), QStringLiteral("-o"), path(folder)};
        if (wav) args << QStringLiteral("--wav");
        return args << path("mp3/a.mp3") << path("mp3/b.mp3");
    };
    const GoldenRun runs[] = {
        {"MP3->MP3", split("split-mp3", false),
         {{path("split-mp3/a.mp3"),
           "535330876ada12d3b8173255c8261f11c489efba3f1db020db356f257d0c6829"},
          {path("split-mp3/b.mp3"),
           "cedd1cab88262ab3fe93b9f4008ccaaa668276328a5e0e9f30ddc73f3f46b136"}}},
        {"MP3->WAV", split("split-wav", true),
         {{path("split-wav/a.wav"),
           "06e909f3e5365c0650d4902ad2d74fea3001c4068dd776a4a9992763119340f8"},
          {path("split-wav/b.wav"),
           "b8b1faa0f9998e20b8b921ece2d8abcd6d5cead3d859a076873c32720bb6ea4a"}}},
    };
    for (const GoldenRun& run : runs) expectGolden(run, home());
}

TEST_F(GoldenOutputTest, JoinWritesTheRecordedBytes) {
    const GoldenRun runs[] = {
        {"MP3->MP3",
         {QStringLiteral("join"), QStringLiteral("-o"), path("join/ab.mp3"), path("mp3/a.mp3"), path("mp3/b.mp3")},
         {{path("join/ab.mp3"),
           "04908798a943c63cfcbf99b128975d1d6d79c690fedaa2833f525d09306b026e"}}},
        {"MP3->WAV",
         {QStringLiteral("join"), QStringLiteral("--wav"), QStringLiteral("-o"), path("join/ba.wav"), path("mp3/b.mp3"),
          path("mp3/a.mp3")},
         {{path("join/ba.wav"),
           "60b8f14ffa60373aa135001843c699706e7202fdb126c2bda5bc76fcee87a023"}}},
    };
    for (const GoldenRun& run : runs) expectGolden(run, home());
}

}  // namespace
