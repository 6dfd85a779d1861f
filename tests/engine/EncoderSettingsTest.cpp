// Encoding settings loading, the 332-byte LAME configuration record and the LAME stream layer.
#include <gtest/gtest.h>

#include <map>

#include "EncoderSettings.h"
#include "EngineTestSupport.h"
#include "modLAME.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

class EncoderSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearEncodingSettings();
        encoderSettings() = EncoderSettings{};
    }
};

TEST_F(EncoderSettingsTest, FirstStartGivesMpeg1JointStereo44100Cbr128) {
    encoderSettings().cbrBitrate = 0;  // must be refilled
    LoadEncoderSettings();
    const EncoderSettings& s = encoderSettings();
    EXPECT_EQ(s.mpegVersion, 1);
    EXPECT_EQ(s.channelMode, 1);
    EXPECT_EQ(s.sampleRate, 44100);
    EXPECT_EQ(s.bitrateMethod, QStringLiteral("CBR       "));
    EXPECT_EQ(s.cbrBitrate, 128);
}

TEST_F(EncoderSettingsTest, ChannelModeTextsMapExactlyAndEverythingElseIsJoint) {
    const std::pair<const char*, int> cases[] = {{"Stereo", 0}, {"Join Stereo", 1}, {"Joint Stereo", 1},
                                                 {"Dual Channel", 2}, {"Mono", 3}, {"mono", 1}, {"", 1}};
    for (const auto& [text, mode] : cases) {
        storeSetting(QStringLiteral("ChannelMode"), QString::fromLatin1(text));
        LoadEncoderSettings();
        EXPECT_EQ(encoderSettings().channelMode, mode) << text;
    }
}

TEST_F(EncoderSettingsTest, Mpeg2DefaultsTo22050AndOnlyExactTextsCount) {
    storeSetting(QStringLiteral("MPEGVersion"), QStringLiteral("MPEG 2"));
    LoadEncoderSettings();
    EXPECT_EQ(encoderSettings().mpegVersion, 0);
    EXPECT_EQ(encoderSettings().sampleRate, 22050);
    storeSetting(QStringLiteral("MPEGVersion"), QStringLiteral("mpeg 2"));
    LoadEncoderSettings();
    EXPECT_EQ(encoderSettings().mpegVersion, 1);
    EXPECT_EQ(encoderSettings().sampleRate, 44100);
    storeSetting(QStringLiteral("BitrateMethod"), QStringLiteral("vbr"));
    LoadEncoderSettings();
    EXPECT_EQ(encoderSettings().method(), QStringLiteral("CBR"));
}

TEST_F(EncoderSettingsTest, EachMethodLeavesTheOtherMethodsFieldsAlone) {
    storeSetting(QStringLiteral("BitrateMethod"), QStringLiteral("VBR"));
    storeSetting(QStringLiteral("CBRBitrate"), QStringLiteral("256"));
    encoderSettings().cbrBitrate = 77;
    LoadEncoderSettings();
    EXPECT_TRUE(encoderSettings().isVbr());
    EXPECT_EQ(encoderSettings().cbrBitrate, 77);  // not read with VBR
    EXPECT_EQ(encoderSettings().vbrMinBitrate, 128);
    EXPECT_EQ(encoderSettings().vbrMaxBitrate, 160);
    EXPECT_EQ(encoderSettings().vbrQuality, 2);

    storeSetting(QStringLiteral("BitrateMethod"), QStringLiteral("CBR"));
    storeSetting(QStringLiteral("VBRMinBitrate"), QStringLiteral("32"));
    encoderSettings().vbrMinBitrate = 99;
    LoadEncoderSettings();
    EXPECT_EQ(encoderSettings().cbrBitrate, 256);
    EXPECT_EQ(encoderSettings().vbrMinBitrate, 99);  // not read with CBR
}

TEST_F(EncoderSettingsTest, StoredErrorTextIsMissing) {
    storeSetting(QStringLiteral("SampleRate"), QStringLiteral("Error"));
    storeSetting(QStringLiteral("CBRBitrate"), QStringLiteral("Error"));
    LoadEncoderSettings();
    EXPECT_EQ(encoderSettings().sampleRate, 44100);
    EXPECT_EQ(encoderSettings().cbrBitrate, 128);
}

// The expected record: every byte listed here, all others zero.
using Fields = std::map<int, int32_t>;

void expectRecord(const LameConfig& c, const Fields& fields) {
    LameConfig expected{};
    for (const auto& [offset, value] : fields)
        for (int i = 0; i < 4; ++i) expected[offset + i] = uint8_t(uint32_t(value) >> (8 * i));
    for (int i = 0; i < kLameConfigSize; ++i) EXPECT_EQ(int(c[i]), int(expected[i])) << "byte " << i;
}

TEST(LameConfigRecord, CbrByteForByte) {
    EncoderSettings s;  // MPEG-1, joint stereo, 44100, CBR 128
    expectRecord(BuildLameConfig(48000, s), {{0, 256}, {4, 1}, {8, 332}, {12, 48000}, {16, 44100}, {20, 1}, {24, 128},
                                             {32, 2}, {36, 1}, {60, -1}, {84, -1}});
}

TEST(LameConfigRecord, VbrByteForByte) {
    EncoderSettings s;
    s.bitrateMethod = QStringLiteral("VBR       ");
    s.cbrBitrate = 320;  // ignored with VBR
    s.vbrMinBitrate = 112;
    s.vbrMaxBitrate = 256;
    s.vbrQuality = 4;
    s.channelMode = 0;
    expectRecord(BuildLameConfig(44100, s), {{0, 256}, {4, 1}, {8, 332}, {12, 44100}, {16, 44100}, {20, 0}, {24, 112},
                                             {28, 256}, {32, 2}, {36, 1}, {60, -1}, {64, 1}, {68, 1}, {72, 4}, {84, -1}});
}

TEST(LameConfigRecord, Mpeg2AndNonPositiveInputRateByteForByte) {
    EncoderSettings s;
    s.mpegVersion = 0;
    s.sampleRate = 22050;
    s.cbrBitrate = 64;
    s.channelMode = 2;
    // An input rate of 0 or less (a header that is not RIFF) is taken as 44100.
    expectRecord(BuildLameConfig(0, s), {{0, 256}, {4, 1}, {8, 332}, {12, 44100}, {16, 22050}, {20, 2}, {24, 64},
                                         {32, 2}, {36, 0}, {60, -1}, {84, -1}});
    EXPECT_EQ(readConfigInt(BuildLameConfig(-5, s), LameField::InputRate), 44100);
}

TEST(LameConfigRecord, MonoByteForByte) {
    EncoderSettings s;
    s.channelMode = 3;
    s.cbrBitrate = 96;
    s.sampleRate = 32000;
    expectRecord(BuildLameConfig(22050, s), {{0, 256}, {4, 1}, {8, 332}, {12, 22050}, {16, 32000}, {20, 3}, {24, 96},
                                             {32, 2}, {36, 1}, {60, -1}, {84, -1}});
}

TEST(LameErrorTextTable, CodesZeroToFiveAndOthersEmpty) {
    const char* texts[] = {"No Error", "Invalid format", "Invalid format parameters", "No more handles",
                           "Invalid handle", "Buffer too small"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(LameErrorText(i), QString::fromLatin1(texts[i]));
    EXPECT_EQ(LameErrorText(6), QString());
    EXPECT_EQ(LameErrorText(-1), QString());
}

// Chunk sizes: 1152 samples per channel for MPEG-1, 576 for MPEG-2.
TEST(LameStream, ChunkSizeFollowsVersionAndChannelsAndBufferFollowsLamesRule) {
    struct Case { int version, rate, mode, channels; uint32_t samples, perChannel; } cases[] = {
        {1, 44100, 1, 0, 2304, 1152}, {1, 44100, 3, 0, 1152, 1152}, {0, 22050, 1, 0, 1152, 576}, {1, 48000, 1, 1, 1152, 1152}};
    for (const auto& c : cases) {
        EncoderSettings s;
        s.mpegVersion = c.version;
        s.sampleRate = c.rate;
        s.channelMode = c.mode;
        uint32_t samples = 0, size = 0;
        HBE_STREAM h = 0;
        ASSERT_EQ(beInitStream(BuildLameConfig(44100, s), &samples, &size, &h, c.channels), BE_ERR_SUCCESSFUL);
        EXPECT_EQ(samples, c.samples) << c.rate << " mode " << c.mode;
        EXPECT_GE(size, c.perChannel * 5 / 4 + 7200);
        EXPECT_EQ(beCloseStream(h), BE_ERR_SUCCESSFUL);
        EXPECT_EQ(beCloseStream(h), BE_ERR_INVALID_HANDLE);  // a closed handle is gone
    }
}

TEST(LameStream, RefusesWhatTheVersionDoesNotHave) {
    uint32_t samples = 0, size = 0;
    HBE_STREAM h = 0;
    EncoderSettings s;
    s.mpegVersion = 0;
    s.sampleRate = 22050;
    s.cbrBitrate = 320;  // MPEG-2 stops at 160
    EXPECT_EQ(beInitStream(BuildLameConfig(44100, s), &samples, &size, &h), BE_ERR_INVALID_FORMAT_PARAMETERS);
    s.cbrBitrate = 100;  // not a Layer III rate
    EXPECT_EQ(beInitStream(BuildLameConfig(44100, s), &samples, &size, &h), BE_ERR_INVALID_FORMAT_PARAMETERS);
    EncoderSettings m;
    m.sampleRate = 22050;  // an MPEG-2 rate with version MPEG-1
    EXPECT_EQ(beInitStream(BuildLameConfig(44100, m), &samples, &size, &h), BE_ERR_INVALID_FORMAT_PARAMETERS);
    LameConfig wrongKind = BuildLameConfig(44100, EncoderSettings{});
    wrongKind[0] = 1;
    EXPECT_EQ(beInitStream(wrongKind, &samples, &size, &h), BE_ERR_INVALID_FORMAT);
    EXPECT_EQ(beEncodeChunk(987654, 0, nullptr, nullptr, &size), BE_ERR_INVALID_HANDLE);
}

}  // namespace
