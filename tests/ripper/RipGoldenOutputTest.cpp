// The bytes the rip command writes from a CUE/BIN image, pinned by their SHA-256 (a fresh
// home: the default encoding settings).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "GoldenOutputs.h"
#include "RipperTestSupport.h"

using namespace sonivex::test;

namespace {

// Tracks 1 and 2 are ripped once as MP3 and once as WAV. The SHA-256 of each file is compared with
// the recorded value. Any change to the encoder, the default settings or the WAV layout changes
// these digests.
TEST(RipGoldenOutput, RipWritesTheRecordedBytes) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    ASSERT_FALSE(image.isEmpty());
    // A fresh home folder gives no saved settings, so the rip uses its defaults.
    const QString home = dir.path() + QStringLiteral("/home");
    // Builds the rip arguments for one output folder under the temporary directory. A true second
    // argument adds --wav.
    const auto rip = [&](const QString& folder, bool wav) {
        QStringList args{QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"),
                         QStringLiteral("1-2"), QStringLiteral("-o"), dir.path() + folder};
        if (wav) args << QStringLiteral("--wav");
        return args;
    };
    // The trailing slash lets the file names below be appended directly.
    const QString mp3 = dir.path() + QStringLiteral("/mp3/"), wav = dir.path() + QStringLiteral("/wav/");
    const GoldenRun runs[] = {
        {"CD->MP3", rip(QStringLiteral("/mp3"), false),
         {{mp3 + QStringLiteral("track01.mp3"),
           "a934514dffd113469bb2c4faf8ed7bce5565c1b684f784c0b954b7502a5c2263"},
          {mp3 + QStringLiteral("track02.mp3"),
           "fb50e778ea80021692480ed6fabe1c841cf112f450973828221724bb1fbaee30"}}},
        {"CD->WAV", rip(QStringLiteral("/wav"), true),
         {{wav + QStringLiteral("track01.wav"),
           "5778f805c2496a48a513c7030c8e83654f1f8b9de33aa99d7211a39bf9975511"},
          {wav + QStringLiteral("track02.wav"),
           "1807b219c611cc4a470c0fc197777b6e8e32dda9c838d72aa595117493021eb6"}}},
    };
    // Every run is checked with the same fresh home, in the order listed.
    for (const GoldenRun& run : runs) expectGolden(run, home);
}

}  // namespace
