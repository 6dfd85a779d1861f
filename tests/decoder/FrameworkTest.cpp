// The module framework with stand-in modules: registration checks, instance states,
// property lists, the error escape and the seek service.
#include <gtest/gtest.h>

#include <array>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DamagedFrame.h"
#include "FileModules.h"
#include "Framework.h"
#include "MpegCodec.h"
#include "quavex.h"

namespace quavex {
namespace {

// A stand-in input of 1000 bytes, seekable, counting its opens.
struct FakeInput {
    int opens = 0;
    bool open = false;
};
int inProbe(const char*) { return 0; }
int inCreate(void** inst, const char*, ModuleNode*, Decoder*) {
    *inst = new FakeInput;
    return 0;
}
int inDestroy(void* inst) {
    delete static_cast<FakeInput*>(inst);
    return 0;
}
int inOpen(void* inst) {
    auto* f = static_cast<FakeInput*>(inst);
    ++f->opens;
    f->open = true;
    return 0;
}
int inClose(void* inst) {
    static_cast<FakeInput*>(inst)->open = false;
    return 0;
}
int inRead(void*, void* buf, int count) {
    std::memset(buf, 0, count);
    return count;
}
int inSeek(void*, int64_t) { return 0; }
int inCaps(void*) { return 1; }
int64_t inSize(void*) { return 1000; }
const InputModule kFakeInput = {kModuleVersion, inProbe, nullptr, inCreate, inDestroy, inOpen, inClose,
                                inRead,         inSeek,  inCaps,  inSize,   nullptr};

// A codec whose decode throws the frame away on every other call.
int calls = 0;
int cProbe(const char*, const char*) { return 0; }
int cQuery(ModuleInfo* info, int) {
    info->maxOutputBytes = 64;
    return 0;
}
int cCreate(void** inst, const char*, const char*, ModuleNode*, Decoder*) {
    *inst = &calls;
    return 0;
}
int cDestroy(void*) { return 0; }
int cDecode(void*, PcmBlock* pcm, StatusBlock*) {
    if (++calls % 2 == 0) abandonFrame("test damage");
    pcm->samples = 4;
    pcm->channels = 2;
    pcm->sampleRate = 8000;
    std::memset(pcm->buffer, 0x7F, 16);
    return 0;
}
const CodecModule kFakeCodec = {kModuleVersion, cProbe, cQuery, cCreate, cDestroy, cDecode, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

struct FrameworkFixture : ::testing::Test {
    Decoder* d = createDecoder();
    ~FrameworkFixture() override { destroyDecoder(d); }
};

TEST_F(FrameworkFixture, RegistrationChecksVersionAndRequiredMethods) {
    InputModule old = kFakeInput;
    old.version = 0x00040200;
    EXPECT_EQ(registerModule(d, kInput, &old), QUAVEX_E_VERSION);
    EXPECT_EQ(d->moduleCounts[kInput], 0);

    InputModule noRead = kFakeInput;
    noRead.read = nullptr;
    EXPECT_EQ(registerModule(d, kInput, &noRead), QUAVEX_E_STATE);
    CodecModule noDecode = kFakeCodec;
    noDecode.decode = nullptr;
    EXPECT_EQ(registerModule(d, kCodec, &noDecode), QUAVEX_E_STATE);
    OutputModule noWrite = fileOutputModule();
    noWrite.write = nullptr;
    EXPECT_EQ(registerModule(d, kOutput, &noWrite), QUAVEX_E_STATE);

    InputModule otherMinor = kFakeInput;
    otherMinor.version = 0x00040399;  // only bits 8 to 23 are compared
    EXPECT_EQ(registerModule(d, kInput, &otherMinor), 0);
    EXPECT_EQ(registerModule(d, kInput, &kFakeInput), 1);
    EXPECT_EQ(d->moduleCounts[kInput], 2);
}

TEST_F(FrameworkFixture, InputInstanceStates) {
    ASSERT_EQ(registerModule(d, kCodec, &kFakeCodec), 0);
    ASSERT_EQ(registerModule(d, kInput, &kFakeInput), 0);
    EXPECT_EQ(openInstance(d, kInput), QUAVEX_E_STATE);  // no instance yet
    ASSERT_EQ(openByName(d, kInput, "a"), 0);
    ASSERT_EQ(openInstance(d, kInput), 0);
    void* first = d->input->instance;
    EXPECT_EQ(d->codec->maxOutputBytes, 64);
    // The same name again keeps the open instance; opening it again fails.
    EXPECT_EQ(openByName(d, kInput, "a"), 0);
    EXPECT_EQ(d->input->instance, first);
    EXPECT_EQ(openInstance(d, kInput), QUAVEX_E_STATE);
    EXPECT_TRUE(static_cast<FakeInput*>(first)->open);
    // Another name closes and replaces it.
    ASSERT_EQ(openByName(d, kInput, "b"), 0);
    EXPECT_NE(d->input->instance, nullptr);
    EXPECT_EQ(d->input->state, 0);
    EXPECT_EQ(closeInstance(d, kInput), QUAVEX_E_STATE);
}

TEST_F(FrameworkFixture, DecodeStepEscapesDamagedFrames) {
    ASSERT_EQ(registerModule(d, kCodec, &kFakeCodec), 0);
    ASSERT_EQ(registerModule(d, kInput, &kFakeInput), 0);
    EXPECT_EQ(decodeStep(d, nullptr), QUAVEX_E_STATE);
    ASSERT_EQ(openByName(d, kInput, "x"), 0);
    ASSERT_EQ(openInstance(d, kInput), 0);
    calls = 0;
    uint8_t buffer[64] = {};
    EXPECT_EQ(decodeStep(d, buffer), 0);
    EXPECT_EQ(d->pcm->changes, 7u);  // first frame: bytes per sample, channels and rate are new
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(decodeStep(d, buffer), QUAVEX_E_DAMAGED);
    EXPECT_EQ(buffer[0], 0);  // nothing of the damaged frame was produced
    EXPECT_EQ(decodeStep(d, buffer), 0);
    EXPECT_EQ(d->pcm->changes, 0u);
}

TEST_F(FrameworkFixture, SeekService) {
    ASSERT_EQ(registerModule(d, kCodec, &kFakeCodec), 0);
    ASSERT_EQ(registerModule(d, kInput, &kFakeInput), 0);
    EXPECT_EQ(seekService(d, 10), QUAVEX_E_STATE);
    ASSERT_EQ(openByName(d, kInput, "x"), 0);
    ASSERT_EQ(openInstance(d, kInput), 0);
    d->status->duration = 10000;
    EXPECT_EQ(seekService(d, 5000), 0);
    EXPECT_EQ(d->input->position, 1000);  // limited to the size
    EXPECT_FLOAT_EQ(d->status->position, 1.0f);
    EXPECT_EQ(d->status->timecode[2], 10);
    EXPECT_EQ(seekService(d, 250), 0);
    EXPECT_FLOAT_EQ(d->status->position, 0.25f);
    EXPECT_EQ(d->status->timecode[2], 2);
    EXPECT_EQ(d->status->timecode[3], 50);
}

TEST_F(FrameworkFixture, SeekOnStandardInputIsNotPossible) {
    ASSERT_EQ(registerModule(d, kCodec, &mpegCodecModule()), 0);
    ASSERT_EQ(registerModule(d, kInput, &fileInputModule()), 0);
    ASSERT_EQ(openByName(d, kInput, "-"), 0);
    ASSERT_EQ(openInstance(d, kInput), 0);
    EXPECT_EQ(seekService(d, 0), QUAVEX_E_SEEK);
    EXPECT_EQ(closeInstance(d, kInput), 0);
}

TEST(PropertyListTest, KindsAndMissingNames) {
    PropertyList p;
    EXPECT_EQ(p.setValue("mpeg/layer", 3), 0);
    EXPECT_EQ(p.setText("id3/title", "Song"), 0);
    EXPECT_EQ(p.setValue("mpeg/layer", 2), 0);
    int32_t v = 0;
    EXPECT_EQ(p.getValue("mpeg/layer", &v), 0);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(p.setText("mpeg/layer", "x"), QUAVEX_E_PROPERTY_KIND);
    EXPECT_EQ(p.getValue("id3/title", &v), QUAVEX_E_PROPERTY_KIND);
    const char* t = nullptr;
    EXPECT_EQ(p.getText("id3/title", &t), 0);
    EXPECT_STREQ(t, "Song");
    EXPECT_EQ(p.getText("id3/artist", &t), QUAVEX_E_NO_PROPERTY);
    EXPECT_EQ(p.remove("id3/title"), 0);
    EXPECT_EQ(p.remove("id3/title"), QUAVEX_E_NO_PROPERTY);
    EXPECT_EQ(p.count(), 1);
}

}  // namespace
}  // namespace quavex

namespace quavex {
namespace {

std::string writeTagged(const std::string& name) {
    std::string path = std::string(::testing::TempDir()) + name;
    std::vector<uint8_t> bytes(300, 0);
    uint8_t tag[128] = {};
    std::memcpy(tag, "TAG", 3);
    std::memcpy(tag + 3, "Title with spaces   ", 20);
    std::memcpy(tag + 33, "Artist", 6);
    std::memcpy(tag + 63, "Album", 5);
    std::memcpy(tag + 93, "1999", 4);
    std::memcpy(tag + 97, "Comment", 7);
    tag[127] = 0xFF;  // genre -1
    bytes.insert(bytes.end(), tag, tag + 128);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

TEST(FileInputTest, Id3v1TagBecomesStreamProperties) {
    Decoder* d = createDecoder();
    ASSERT_EQ(registerModule(d, kCodec, &mpegCodecModule()), 0);
    ASSERT_EQ(registerModule(d, kInput, &fileInputModule()), 0);
    const std::string path = writeTagged("quavex-tagged.mp3");
    ASSERT_EQ(openByName(d, kInput, path.c_str()), 0);
    ASSERT_EQ(openInstance(d, kInput), 0);
    const char* text = nullptr;
    ASSERT_EQ(d->status->properties->getText("id3/title", &text), 0);
    EXPECT_STREQ(text, "Title with spaces");
    ASSERT_EQ(d->status->properties->getText("id3/artist", &text), 0);
    EXPECT_STREQ(text, "Artist");
    ASSERT_EQ(d->status->properties->getText("id3/year", &text), 0);
    EXPECT_STREQ(text, "1999");
    int32_t genre = 0;
    ASSERT_EQ(d->status->properties->getValue("id3/genre", &genre), 0);
    EXPECT_EQ(genre, -1);
    EXPECT_EQ(d->input->position, 0);  // the start analysis returns to the start of the audio
    closeInstance(d, kInput);

    // Upper-case extension: decoded, but the tag is not read.
    const std::string upper = writeTagged("quavex-tagged.MP3");
    ASSERT_EQ(openByName(d, kInput, upper.c_str()), 0);
    ASSERT_EQ(openInstance(d, kInput), 0);
    EXPECT_EQ(d->status->properties->getText("id3/title", &text), QUAVEX_E_NO_PROPERTY);
    destroyDecoder(d);
    std::remove(path.c_str());
    std::remove(upper.c_str());
}

}  // namespace
}  // namespace quavex

namespace quavex {
namespace {

TEST(MpegCodecTest, XingTableOfContentsMapsSeekFractions) {
    // An ID3v2 tag of 90 + 10 bytes, then an MPEG-1 Layer III stereo frame whose Xing header
    // carries 1000 frames and a table of contents rising by 2 per percent.
    std::vector<uint8_t> bytes = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 90};
    bytes.resize(100, 0);
    std::vector<uint8_t> frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0x00;
    std::memcpy(&frame[36], "Xing", 4);
    frame[43] = 1 | 4;
    frame[46] = 1000 >> 8;
    frame[47] = 1000 & 0xFF;
    for (int i = 0; i < 100; ++i) frame[48 + i] = static_cast<uint8_t>(2 * i);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    bytes.resize(100 + 417000, 0);  // the size of 1000 such frames: the count fits the file
    const std::string path = std::string(::testing::TempDir()) + "quavex-xing.bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    Decoder* d = createDecoder();
    ASSERT_EQ(registerModule(d, kCodec, &mpegCodecModule()), 0);
    ASSERT_EQ(registerModule(d, kInput, &fileInputModule()), 0);
    ASSERT_EQ(openByName(d, kInput, path.c_str()), 0);
    ASSERT_EQ(openInstance(d, kInput), 0);
    EXPECT_EQ(d->status->duration, 26122);  // trunc(1152 * 1000 * 1000 / 44100)
    EXPECT_EQ(d->input->position, 100);      // behind the tag
    const CodecModule& c = d->codec->module->codec;
    void* inst = d->codec->instance;
    const double L = 417000, H = 100;
    auto whole = [&](double f) { return (f * L + H) / (L + H); };
    EXPECT_NEAR(c.fractionToFraction(inst, 0.0f), whole(0.0), 1e-6);
    EXPECT_NEAR(c.fractionToFraction(inst, 0.505f), whole((100 + 0.5 * 2) / 256.0), 1e-5);
    EXPECT_NEAR(c.fractionToFraction(inst, 1.0f), whole((198 + 1.0 * (256 - 198)) / 256.0), 1e-5);
    EXPECT_EQ(c.offsetToFraction(inst, 50), 0.0f);  // inside the tag
    EXPECT_NEAR(c.offsetToFraction(inst, 100 + 208500), 0.5, 1e-6);
    destroyDecoder(d);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace quavex

namespace quavex {
namespace {

// Builds a file of a leading ID3v2 header, `gap` bytes of tag body, then `frames` frames of
// MPEG-1 Layer III; the tag's size field gets `sizeBytes`.
std::string writeTagged(const char* name, std::array<uint8_t, 4> sizeBytes, size_t gap, int frames) {
    std::vector<uint8_t> bytes = {'I', 'D', '3', 3, 0, 0, sizeBytes[0], sizeBytes[1], sizeBytes[2], sizeBytes[3]};
    bytes.resize(10 + gap, 0);
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> frame(417, 0);
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = 0x90;
        frame[3] = 0x00;
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    const std::string path = std::string(::testing::TempDir()) + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// A leading tag whose size bytes are not sync-safe, or whose end holds no frame, made the
// whole file silent here (other players search on): the search now starts after its header.
TEST(MpegCodecTest, UnusableId3v2SizeFallsBackToTheSearchAfterTheHeader) {
    const struct {
        const char* name;
        std::array<uint8_t, 4> size;
    } cases[] = {{"quavex-id3-notsyncsafe.bin", {0, 0, 0x80, 0x10}},  // high bit set
                 {"quavex-id3-toolong.bin", {0, 0x7F, 0x7F, 0x7F}},   // beyond the file
                 {"quavex-id3-short.bin", {0, 0, 0, 20}}};           // ends inside the tag body
    for (const auto& c : cases) {
        const std::string path = writeTagged(c.name, c.size, 100, 20);
        Decoder* d = createDecoder();
        ASSERT_EQ(registerModule(d, kCodec, &mpegCodecModule()), 0);
        ASSERT_EQ(registerModule(d, kInput, &fileInputModule()), 0);
        ASSERT_EQ(openByName(d, kInput, path.c_str()), 0);
        ASSERT_EQ(openInstance(d, kInput), 0);
        EXPECT_EQ(d->input->position, 10) << c.name;  // right after the tag header
        destroyDecoder(d);
        std::remove(path.c_str());
    }
}

}  // namespace
}  // namespace quavex
