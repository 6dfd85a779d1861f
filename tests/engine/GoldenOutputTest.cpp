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
           "20f9565c4fe0544c84ca14e987708fe24b4374d741f8f9a2375e191fe2729a0b"},
          {path("conv-mp3/m.mp3"),
           "e08201b14a8fcbf3bfcb88589f09abe140b2d8953247b95a6754f43750cffaa5"}}},
        {"MP3->WAV",
         {QStringLiteral("convert"), QStringLiteral("-o"), path("conv-wav"), path("mp3/a.mp3"), path("mp3/b.mp3")},
         {{path("conv-wav/a.wav"),
           "6133998f3604b3ca4a66b5de801b0cb33651ef5bf6c8ea884a2a5cd8de50feda"},
          {path("conv-wav/b.wav"),
           "690be957a0d0795df5a265d9dc2bb7ad34081a98fa334faf4b3db1e75d184bee"}}},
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
           "c9ef91439341b3208bd19ee366b11b0a35dce82a873912e02af6def056b80fda"},
          {path("split-mp3/b.mp3"),
           "c4e00c401ec2577a7ea2cfe5d1d751602710c551b3efd4db71af28be34598af9"}}},
        {"MP3->WAV", split("split-wav", true),
         {{path("split-wav/a.wav"),
           "c41622e684d48f37df7970c382a20d4d3c1ca5867a7cfd080b8e1a52bce57c8a"},
          {path("split-wav/b.wav"),
           "64511df8fddd7a6f1eab0f31184a61996614854712841a1f6d443aef74974c71"}}},
    };
    for (const GoldenRun& run : runs) expectGolden(run, home());
}

TEST_F(GoldenOutputTest, JoinWritesTheRecordedBytes) {
    const GoldenRun runs[] = {
        {"MP3->MP3",
         {QStringLiteral("join"), QStringLiteral("-o"), path("join/ab.mp3"), path("mp3/a.mp3"), path("mp3/b.mp3")},
         {{path("join/ab.mp3"),
           "cc79542dd1daaa8704e7ef62311be3c308a72a91c8997a7de4355e0887674f78"}}},
        {"MP3->WAV",
         {QStringLiteral("join"), QStringLiteral("--wav"), QStringLiteral("-o"), path("join/ba.wav"), path("mp3/b.mp3"),
          path("mp3/a.mp3")},
         {{path("join/ba.wav"),
           "81971874c37e55d4a76a8456b5f7df64e604e98405130a6dda93d82f37cb6ece"}}},
    };
    for (const GoldenRun& run : runs) expectGolden(run, home());
}

}  // namespace
