// The fifteen exports over the shared library: lifecycle, WAV output, durations, seeking.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "DecoderTestUtil.h"
#include "quavex.h"

namespace quavex::test {
namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// A CBR stream without tag frame, made once per test process.
const std::string& cbrStream(int rate = 44100, int channels = 2) {
    static std::string paths[2];
    int slot = rate == 44100 ? 0 : 1;
    if (paths[slot].empty()) {
        Mp3Spec spec;
        spec.sampleRate = rate;
        spec.channels = channels;
        spec.mode = channels == 1 ? 3 : 1;
        spec.bitrate = rate == 44100 ? 128 : 64;
        spec.seconds = 3.0;
        paths[slot] = tempPath(rate == 44100 ? "cbr44.mp3" : "cbr-other.mp3");
        if (!makeMp3(paths[slot], spec)) paths[slot].clear();
    }
    return paths[slot];
}

// The first n frames of a stream, as a file of their own.
std::string firstFrames(const std::string& source, size_t n, const std::string& name) {
    std::vector<uint8_t> bytes = readFile(source);
    std::vector<FrameSpan> frames = splitFrames(bytes);
    if (frames.size() < n) return {};
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + frames[n - 1].offset + frames[n - 1].length);
    std::string path = tempPath(name);
    writeFile(path, cut);
    return path;
}

struct DecoderSession {
    DecoderSession() {
        CreateDecoder();
        RegisterInputModule();
        RegisterOutputModule();
    }
    ~DecoderSession() { DeleteDecoder(); }
};

TEST(Exports, WithoutInstanceNothingCrashes) {
    DeleteDecoder();
    EXPECT_EQ(Mp3DecodePlay(), QUAVEX_E_PARAM);
    EXPECT_EQ(RegisterInputModule(), QUAVEX_E_PARAM);
    EXPECT_EQ(RegisterOutputModule(), QUAVEX_E_PARAM);
    EXPECT_EQ(Mp3InputOpen("x.mp3"), 1);
    EXPECT_EQ(WaveOutputOpen("wav:x.wav"), 1);
    EXPECT_EQ(Mp3InputClose(), QUAVEX_E_PARAM);
    EXPECT_EQ(WaveOutputClose(), QUAVEX_E_PARAM);
    EXPECT_EQ(SeekToPosition(0.5f), QUAVEX_E_PARAM);
    EXPECT_EQ(SeekToTime(1.0f), QUAVEX_E_PARAM);
    EXPECT_EQ(GetCurrentPosition(), 0.0f);
    EXPECT_EQ(GetCurrentTimeSecond(), 0.0f);
    EXPECT_EQ(GetBitRate(), 0);
    EXPECT_EQ(GetMP3TotalTime(), 0);
    EXPECT_EQ(DeleteDecoder(), 0);
}

TEST(Exports, RegistrationNumbersModulesFromZero) {
    ASSERT_EQ(CreateDecoder(), 0);
    EXPECT_EQ(RegisterInputModule(), 0);
    EXPECT_EQ(RegisterInputModule(), 1);
    EXPECT_EQ(RegisterOutputModule(), 0);
    EXPECT_EQ(DeleteDecoder(), 0);
}

TEST(Exports, MissingInputFailsAndDecodeReportsNotOpen) {
    DecoderSession s;
    ASSERT_EQ(WaveOutputOpen(("raw:" + tempPath("missing.pcm")).c_str()), 0);
    EXPECT_EQ(Mp3InputOpen(tempPath("does-not-exist.mp3").c_str()), 1);
    EXPECT_EQ(Mp3DecodePlay(), QUAVEX_E_STATE);
    EXPECT_EQ(Mp3InputClose(), QUAVEX_E_STATE);
}

TEST(Exports, OutputNeedsItsModule) {
    ASSERT_EQ(CreateDecoder(), 0);
    RegisterInputModule();
    EXPECT_EQ(WaveOutputOpen(("wav:" + tempPath("none.wav")).c_str()), 1);
    EXPECT_EQ(Mp3DecodePlay(), QUAVEX_E_STATE);
    DeleteDecoder();
}

TEST(Exports, UnwritableOutputFails) {
    DecoderSession s;
    EXPECT_EQ(WaveOutputOpen(("wav:" + tempPath("no-such-dir/out.wav")).c_str()), 1);
}

TEST(Exports, TenFramesGiveACompleteWavFile) {
    ASSERT_FALSE(cbrStream().empty());
    std::string ten = firstFrames(cbrStream(), 10, "ten.mp3");
    ASSERT_FALSE(ten.empty());
    const std::string wav = tempPath("ten.wav");
    {
        DecoderSession s;
        ASSERT_EQ(WaveOutputOpen(("wav:" + wav).c_str()), 0);
        ASSERT_EQ(Mp3InputOpen(ten.c_str()), 0);
        int frames = 0, rc;
        while ((rc = Mp3DecodePlay()) == 0) ++frames;
        EXPECT_EQ(rc, QUAVEX_E_END);
        EXPECT_EQ(frames, 10);
        EXPECT_EQ(Mp3InputClose(), 0);
        EXPECT_EQ(WaveOutputClose(), 0);
        EXPECT_EQ(WaveOutputClose(), QUAVEX_E_STATE);
    }
    std::vector<uint8_t> b = readFile(wav);
    ASSERT_EQ(b.size(), 44u + 46080u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(le32(b, 4), 46116u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(le16(b, 20), 1);
    EXPECT_EQ(le16(b, 22), 2);
    EXPECT_EQ(le32(b, 24), 44100u);
    EXPECT_EQ(le32(b, 28), 176400u);
    EXPECT_EQ(le16(b, 32), 4);
    EXPECT_EQ(le16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), 46080u);

    // The same stream to raw PCM (with and without prefix) is the bare samples.
    for (const std::string& prefix : {std::string("raw:"), std::string()}) {
        const std::string raw = tempPath("ten.pcm");
        DecoderSession s;
        ASSERT_EQ(WaveOutputOpen((prefix + raw).c_str()), 0);
        ASSERT_EQ(Mp3InputOpen(ten.c_str()), 0);
        while (Mp3DecodePlay() == 0) {
        }
        Mp3InputClose();
        WaveOutputClose();
        std::vector<uint8_t> r = readFile(raw);
        ASSERT_EQ(r.size(), 46080u);
        EXPECT_TRUE(std::equal(r.begin(), r.end(), b.begin() + 44));
    }
}

TEST(Exports, EmptyWavOutputHasDefaultHeader) {
    const std::string wav = tempPath("empty.wav");
    {
        DecoderSession s;
        ASSERT_EQ(WaveOutputOpen(("wav:" + wav).c_str()), 0);
        // Closed through DeleteDecoder, which finishes the header.
    }
    std::vector<uint8_t> b = readFile(wav);
    ASSERT_EQ(b.size(), 44u);
    EXPECT_EQ(le32(b, 4), 36u);
    EXPECT_EQ(le16(b, 22), 2);
    EXPECT_EQ(le32(b, 24), 44100u);
    EXPECT_EQ(le32(b, 40), 0u);
}

TEST(Exports, TwoInputsAppendToOneWav) {
    ASSERT_FALSE(cbrStream().empty());
    ASSERT_FALSE(cbrStream(22050, 1).empty());
    std::string a = firstFrames(cbrStream(), 5, "join-a.mp3");
    std::string b = firstFrames(cbrStream(22050, 1), 4, "join-b.mp3");
    const std::string wav = tempPath("join.wav");
    {
        DecoderSession s;
        ASSERT_EQ(WaveOutputOpen(("wav:" + wav).c_str()), 0);
        ASSERT_EQ(Mp3InputOpen(a.c_str()), 0);
        while (Mp3DecodePlay() == 0) {
        }
        ASSERT_EQ(Mp3InputClose(), 0);
        ASSERT_EQ(Mp3InputOpen(b.c_str()), 0);
        while (Mp3DecodePlay() == 0) {
        }
        Mp3InputClose();
        WaveOutputClose();
    }
    std::vector<uint8_t> w = readFile(wav);
    const uint32_t data = 5 * 1152 * 4 + 4 * 576 * 2;
    ASSERT_EQ(w.size(), 44u + data);
    EXPECT_EQ(le16(w, 22), 2);
    EXPECT_EQ(le32(w, 24), 44100u);
    EXPECT_EQ(le32(w, 40), data);
}

TEST(Exports, SameInputNameTwiceWhileOpenFails) {
    ASSERT_FALSE(cbrStream().empty());
    DecoderSession s;
    ASSERT_EQ(WaveOutputOpen(("raw:" + tempPath("twice.pcm")).c_str()), 0);
    ASSERT_EQ(Mp3InputOpen(cbrStream().c_str()), 0);
    EXPECT_EQ(Mp3InputOpen(cbrStream().c_str()), 1);
    EXPECT_EQ(Mp3DecodePlay(), 0);  // the first instance is still open
}

TEST(Exports, CbrDurationFromSizeAndBitrate) {
    ASSERT_FALSE(cbrStream().empty());
    std::vector<uint8_t> bytes = readFile(cbrStream());
    DecoderSession s;
    ASSERT_EQ(Mp3InputOpen(cbrStream().c_str()), 0);
    EXPECT_EQ(GetMP3TotalTime(), static_cast<int>(bytes.size() / 16));
    EXPECT_EQ(GetBitRate(), 128);
    EXPECT_EQ(GetCurrentPosition(), 0.0f);
}

TEST(Exports, XingFrameCountGivesExactDuration) {
    Mp3Spec spec;
    spec.vbr = true;
    spec.tag = true;
    spec.seconds = 4.0;
    const std::string path = tempPath("vbr-tag.mp3");
    ASSERT_TRUE(makeMp3(path, spec));
    std::vector<uint8_t> b = readFile(path);
    ASSERT_GT(b.size(), 60u);
    ASSERT_EQ(std::string(b.begin() + 36, b.begin() + 40), "Xing");
    ASSERT_TRUE(b[43] & 1);
    uint32_t frames = uint32_t(b[44]) << 24 | uint32_t(b[45]) << 16 | uint32_t(b[46]) << 8 | b[47];
    const int expected = static_cast<int>(1152.0 * 1000.0 * frames / 44100);

    DecoderSession s;
    ASSERT_EQ(WaveOutputOpen(("raw:" + tempPath("vbr.pcm")).c_str()), 0);
    ASSERT_EQ(Mp3InputOpen(path.c_str()), 0);
    EXPECT_EQ(GetMP3TotalTime(), expected);
    float lastTime = -1;
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(Mp3DecodePlay(), 0);
        float t = GetCurrentTimeSecond();
        EXPECT_GE(t, lastTime);
        lastTime = t;
    }
    EXPECT_EQ(GetMP3TotalTime(), expected);  // exact: not re-estimated while decoding
    EXPECT_GT(GetCurrentPosition(), 0.0f);
    EXPECT_LT(GetCurrentPosition(), 1.0f);
}

TEST(Exports, SeekBeyondTheEndEndsTheStream) {
    ASSERT_FALSE(cbrStream().empty());
    DecoderSession s;
    ASSERT_EQ(WaveOutputOpen(("raw:" + tempPath("seek-end.pcm")).c_str()), 0);
    ASSERT_EQ(Mp3InputOpen(cbrStream().c_str()), 0);
    ASSERT_GT(GetMP3TotalTime(), 0);
    EXPECT_EQ(SeekToTime(1000.0f), 0);
    EXPECT_FLOAT_EQ(GetCurrentPosition(), 1.0f);
    EXPECT_EQ(Mp3DecodePlay(), QUAVEX_E_END);
}

TEST(Exports, SeekToTimeWithoutDurationGoesToTheStart) {
    ASSERT_FALSE(cbrStream().empty());
    // Junk before the first frame defeats the start analysis, so no duration is known.
    std::vector<uint8_t> bytes(300, 0x11);
    std::vector<uint8_t> mp3 = readFile(cbrStream());
    bytes.insert(bytes.end(), mp3.begin(), mp3.end());
    const std::string path = tempPath("junk-start.mp3");
    writeFile(path, bytes);
    DecoderSession s;
    ASSERT_EQ(WaveOutputOpen(("raw:" + tempPath("seek-start.pcm")).c_str()), 0);
    ASSERT_EQ(Mp3InputOpen(path.c_str()), 0);
    EXPECT_EQ(GetMP3TotalTime(), 0);
    EXPECT_EQ(SeekToTime(2.0f), 0);
    EXPECT_EQ(GetCurrentPosition(), 0.0f);
    EXPECT_EQ(Mp3DecodePlay(), 0);
    EXPECT_GT(GetMP3TotalTime(), 0);  // estimated from the first decoded frame
}

TEST(Exports, SeekRestartsFromSilenceAndRepeatsExactly) {
    ASSERT_FALSE(cbrStream().empty());
    std::vector<uint8_t> mp3 = readFile(cbrStream());
    const std::string pcmPath = tempPath("seek-repeat.pcm");
    std::vector<std::vector<uint8_t>> runs;
    for (int run = 0; run < 2; ++run) {
        std::remove(pcmPath.c_str());
        DecoderSession s;
        ASSERT_EQ(WaveOutputOpen(("raw:" + pcmPath).c_str()), 0);
        ASSERT_EQ(Mp3InputOpen(cbrStream().c_str()), 0);
        for (int i = 0; i < 5; ++i) ASSERT_EQ(Mp3DecodePlay(), 0);
        ASSERT_EQ(SeekToPosition(0.5f), 0);
        for (int i = 0; i < 8; ++i) ASSERT_EQ(Mp3DecodePlay(), 0);
        WaveOutputClose();
        runs.push_back(readFile(pcmPath));
    }
    ASSERT_EQ(runs[0].size(), 13u * 4608u);
    EXPECT_EQ(runs[0], runs[1]);
    // The frame found after the seek needs main data from before it: it plays as silence.
    std::vector<FrameSpan> frames = splitFrames(mp3);
    size_t target = mp3.size() / 2;
    size_t k = 0;
    while (k < frames.size() && frames[k].offset < target) ++k;
    ASSERT_LT(k, frames.size());
    const uint8_t* side = mp3.data() + frames[k].offset + 4;
    int mainDataBegin = side[0] << 1 | side[1] >> 7;
    if (mainDataBegin > 0) {
        bool silent = std::all_of(runs[0].begin() + 5 * 4608, runs[0].begin() + 6 * 4608,
                                  [](uint8_t v) { return v == 0; });
        EXPECT_TRUE(silent);
    }
}

TEST(Exports, LeadingId3v2TagIsSkippedAndSeekingToZeroLandsBehindIt) {
    ASSERT_FALSE(cbrStream().empty());
    std::vector<uint8_t> bytes = {'I', 'D', '3', 3, 0, 0, 0, 0, 0x0F, 0x50};  // size 2000
    bytes.resize(2010, 0);
    std::vector<uint8_t> mp3 = readFile(cbrStream());
    bytes.insert(bytes.end(), mp3.begin(), mp3.end());
    const std::string path = tempPath("id3v2.mp3");
    writeFile(path, bytes);
    DecoderSession s;
    ASSERT_EQ(WaveOutputOpen(("raw:" + tempPath("id3v2.pcm")).c_str()), 0);
    ASSERT_EQ(Mp3InputOpen(path.c_str()), 0);
    EXPECT_EQ(GetMP3TotalTime(), static_cast<int>(mp3.size() / 16));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Mp3DecodePlay(), 0);
    EXPECT_GT(GetCurrentPosition(), 0.0f);
    ASSERT_EQ(SeekToPosition(0.0f), 0);
    EXPECT_EQ(GetCurrentPosition(), 0.0f);
    EXPECT_EQ(Mp3DecodePlay(), 0);
}

TEST(Exports, TimeCodeFollowsPosition) {
    ASSERT_FALSE(cbrStream().empty());
    DecoderSession s;
    ASSERT_EQ(WaveOutputOpen(("raw:" + tempPath("time.pcm")).c_str()), 0);
    ASSERT_EQ(Mp3InputOpen(cbrStream().c_str()), 0);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(Mp3DecodePlay(), 0);
    const double expected = GetMP3TotalTime() * double(GetCurrentPosition()) / 1000.0;
    EXPECT_NEAR(GetCurrentTimeSecond(), expected, 0.011);
    EXPECT_NEAR(GetCurrentTimeSecond(), 60 * 1152 / 44100.0, 0.1);
}

}  // namespace
}  // namespace quavex::test
