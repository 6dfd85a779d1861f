// The average bit rate of files with a Xing or VBRI frame, and the protection line.
#include <gtest/gtest.h>

#include <QProcess>

#include "InfoText.h"
#include "Mp3Fixtures.h"
#include "TestEnvironment.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

QByteArray be32(quint32 v) {
    return bytes({int(v >> 24) & 0xFF, int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF});
}

// A first frame with `header`, then at `offset` the block `id` with the given counts.
// The headers say 320 kbit/s (160 for MPEG-2), so the file ends inside its first frame and
// that frame counts without a second header after it.
QByteArray firstFrame(std::initializer_list<int> header, int offset, const QByteArray& block) {
    QByteArray frame = bytes(header);
    frame.append(QByteArray(offset - 4, '\0'));
    frame.append(block);
    frame.append(QByteArray(400, '\0'));
    return frame;
}

QByteArray xing(const char* id, quint32 flags, quint32 frames, quint32 bytesCount) {
    return QByteArray(id, 4) + be32(flags) + be32(frames) + be32(bytesCount);
}

QByteArray vbri(quint32 bytesCount, quint32 frames) {
    return QByteArray("VBRI") + bytes({0, 1, 0, 0, 0, 0}) + be32(bytesCount) + be32(frames);
}

cMP3Info parsed(const QString& path) {
    cMP3Info info;
    info.setFileName(path);
    info.ReadMP3Header();
    return info;
}

TEST(VbrRate, AverageFromFrameAndByteCounts) {
    struct Case {
        const char* what;
        QByteArray data;
        int average;
    } cases[] = {
        // MPEG-1 stereo: Xing after 32 bytes of side information. 100 frames of 1152 samples at
        // 44.1 kHz last 2.612 s; 12000 bytes give 36.75 kbit/s.
        {"xing mpeg-1 stereo", firstFrame({0xFF, 0xFB, 0xE0, 0x44}, 36, xing("Xing", 15, 100, 12000)), 37},
        // MPEG-2 mono: 9 bytes of side information, 576 samples per frame at 22.05 kHz.
        {"xing mpeg-2 mono", firstFrame({0xFF, 0xF3, 0xE0, 0xC4}, 13, xing("Xing", 3, 1000, 500000)), 153},
        // With a CRC the block moves two bytes on.
        {"xing after a crc", firstFrame({0xFF, 0xFA, 0xE0, 0x44}, 38, xing("Xing", 3, 100, 12000)), 37},
        {"vbri", firstFrame({0xFF, 0xFB, 0xE0, 0x44}, 36, vbri(12000, 100)), 37},
        // "Info" marks a constant rate; a Xing block without both counts says nothing.
        {"info frame", firstFrame({0xFF, 0xFB, 0x90, 0x44}, 36, xing("Info", 15, 100, 12000)), 0},
        {"xing without bytes", firstFrame({0xFF, 0xFB, 0xE0, 0x44}, 36, xing("Xing", 1, 100, 12000)), 0},
        {"zero frames", firstFrame({0xFF, 0xFB, 0xE0, 0x44}, 36, xing("Xing", 3, 0, 12000)), 0},
        {"plain frame", silentFrame(), 0},
        {"cut short", bytes({0xFF, 0xFB, 0xE0, 0x44}) + QByteArray(30, '\0') + "Xi", 0},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        const QString path = dir.path(QStringLiteral("f.mp3"));
        writeAll(path, c.data);
        const cMP3Info info = parsed(path);
        EXPECT_EQ(info.AverageBitrate(), c.average) << c.what;
        if (c.average > 0) {
            EXPECT_EQ(info.BitrateText(), QStringLiteral("VBR %1kbps").arg(c.average)) << c.what;
        } else {
            EXPECT_EQ(info.BitrateText(), QStringLiteral("%1kbps").arg(info.Bitrate())) << c.what;
        }
    }
}

// A file re-parsed after a VBR file keeps no average of the earlier one.
TEST(VbrRate, ReusedReaderForgetsTheAverage) {
    TempFolder dir;
    writeAll(dir.path(QStringLiteral("v.mp3")), firstFrame({0xFF, 0xFB, 0xE0, 0x44}, 36, xing("Xing", 3, 100, 12000)));
    writeAll(dir.path(QStringLiteral("c.mp3")), silentFrame());
    cMP3Info info;
    info.setFileName(dir.path(QStringLiteral("v.mp3")));
    info.ReadMP3Header();
    EXPECT_EQ(info.AverageBitrate(), 37);
    info.setFileName(dir.path(QStringLiteral("c.mp3")));
    info.ReadMP3Header();
    EXPECT_EQ(info.AverageBitrate(), 0);
}

// "Protected:" tells whether a CRC follows the header, i.e. the protection bit is clear.
TEST(VbrRate, ProtectedLineFollowsTheCrc) {
    TempFolder dir;
    for (const auto& [h1, expected] : {std::pair{0xFB, "Protected:False"}, std::pair{0xFA, "Protected:True"}}) {
        const QString path = dir.path(QStringLiteral("p.mp3"));
        writeAll(path, bytes({0xFF, h1, 0xE0, 0x44, 0x12, 0x34}) + QByteArray(500, '\0'));
        cMP3Info info = parsed(path);
        const QStringList lines = Mp3InformationText(info).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 4);
        EXPECT_TRUE(lines[3].startsWith(QLatin1String(expected))) << lines[3].toStdString();
        EXPECT_EQ(info.ProtectionBitSet(), h1 == 0xFB);  // the property keeps its meaning
    }
}

// A VBR file made by lame: `tarnwick info` shows its average rate, near ffprobe's figure.
TEST(VbrRate, InfoCommandOnALameVbrFile) {
    if (!haveProgram("lame")) {
        SONIVEX_SKIP_WITHOUT_ORACLE("lame is not installed");
    }
    TempFolder dir;
    QByteArray pcm;
    for (int i = 0; i < 44100 * 4; ++i) {
        const auto v = static_cast<qint16>(((i * 37) % 2000 - 1000) * ((i / 4410) % 5));
        pcm += QByteArray(reinterpret_cast<const char*>(&v), 2).repeated(2);
    }
    writeAll(dir.path(QStringLiteral("in.raw")), pcm);
    QProcess lame;
    lame.start(QStringLiteral("lame"), {"--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "--signed",
                                        "--little-endian", "-V", "6", dir.path(QStringLiteral("in.raw")),
                                        dir.path(QStringLiteral("v.mp3"))});
    ASSERT_TRUE(lame.waitForFinished(60000));
    ASSERT_EQ(lame.exitCode(), 0);
    const cMP3Info info = parsed(dir.path(QStringLiteral("v.mp3")));
    ASSERT_GT(info.AverageBitrate(), 0);
    // The average is the stream's bytes over its time: check against the file size.
    const double seconds = 4.0, kbps = QFileInfo(dir.path(QStringLiteral("v.mp3"))).size() * 8 / seconds / 1000;
    EXPECT_NEAR(info.AverageBitrate(), kbps, kbps * 0.1);

    QProcess p;
    p.start(QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick"), {QStringLiteral("info"), dir.path(QStringLiteral("v.mp3"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",  VBR %1kbps,  ").arg(info.AverageBitrate()))) << lines[1].toStdString();
}

}  // namespace
