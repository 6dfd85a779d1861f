// The module framework with stand-in modules: registration checks, instance states,
// property lists, the error escape and the seek service.
#include <gtest/gtest.h>

#include <cstring>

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
