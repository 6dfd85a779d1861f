#include "MpegCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "../quavex.h"
#include "DamagedFrame.h"
#include "EnvelopeSynthesis.h"
#include "GaplessInfo.h"
#include "Layer12.h"
#include "Layer3.h"
#include "Stream.h"
#include "StreamTables.h"
#include "Synthesis.h"

namespace quavex {
namespace {

const char* const kMediaType = "audio/mpeg";

struct StreamInfo {
    int level = -1, layer = -1, bitrate = -1, rate = -1, mode = -1;
};

struct MpegCodec {
    explicit MpegCodec(Decoder* d) : decoder(d), reader(&readThrough, d) {}

    static int readThrough(void* context, uint8_t* buffer, int count) {
        Decoder* d = static_cast<Decoder*>(context);
        return d->services.read(d, buffer, count);
    }

    Decoder* decoder;
    CodecControls controls{};
    SynthesisState synth[2];
    // Envelope decoding (the decoder value kEnvelopeValue, read when the input opens): every
    // kEnvelopeDivisor-th sample of a cheaper synthesis, for peak envelopes only.
    bool envelope = false;
    EnvelopeSynthesis envelopeSynth;
    FrameReader reader;
    Layer3Decoder layer3;
    SideInfo side;
    MainDataBits mainBits;
    alignas(16) float granule[2][18][32];
    SubbandFrame subbands;
    bool exactDuration = false;
    StreamInfo last;
    uint32_t averageBitrate = 0;  // kbit/s * 1024
    bool hasSeekTable = false;
    uint8_t seekTable[100];
    int64_t audioLength = 0;  // L
    int64_t tagSize = 0;      // H
    int64_t samplesDecoded = 0;  // T
    int64_t restartOffset = 0;   // S
    // Gapless decoding (asked for by the decoder value kGaplessValue before the input opens):
    // the stream's information frame gives no samples, and the encoder and decoder delay at
    // the start and the padding at the end are dropped. Only for a decoding from the start.
    GaplessInfo gapless;
    bool trimming = false;
    int64_t framesSinceStart = 0;
    int64_t audioSamples = 0;  // samples of the audio frames decoded, before trimming

    void reset() {
        synth[0].reset();
        synth[1].reset();
        envelopeSynth.reset();
        layer3.reset();
        reader.reset();
        samplesDecoded = 0;
        restartOffset = 0;
        framesSinceStart = 0;
        audioSamples = 0;
    }
};

bool valueAsked(Decoder* d, const char* name) {
    int32_t on = 0;
    return d->services.getDecoderValue(d, name, &on) == 0 && on != 0;
}

bool gaplessAsked(Decoder* d) { return valueAsked(d, kGaplessValue); }

// Samples per channel a frame gives: fewer in envelope decoding.
int framesOut(const MpegCodec& c, const FrameHeader& h) {
    return c.envelope ? samplesPerFrame(h) / kEnvelopeDivisor : samplesPerFrame(h);
}

// Samples a frame gives per sample frame: one in envelope decoding, which mixes the channels.
int channelsOut(const MpegCodec& c, const FrameHeader& h) { return c.envelope ? 1 : h.channels(); }

// The synthesis of `slots` slots into `pcm`, exact or for an envelope (`high`: see
// EnvelopeSynthesis::run).
void synthesizeSlots(MpegCodec& c, const float* left, const float* right, int slots, int16_t* pcm,
                     const float* high = nullptr) {
    if (c.envelope) c.envelopeSynth.run(left, right, slots, pcm, high);
    else synthesize(c.synth, left, right, slots, pcm);
}

// Drops the samples of this frame that lie outside the encoded audio; the frame's `samples`
// become those kept, moved to the buffer's start.
void trimFrame(MpegCodec& c, PcmBlock* pcm) {
    const int64_t index = c.framesSinceStart++;
    if (!c.trimming) return;
    if (index == 0 && c.gapless.infoFrame) {
        pcm->samples = 0;
        return;
    }
    // Counted in the stream's samples; an envelope decoding gives every step-th of them.
    const int64_t step = c.envelope ? kEnvelopeDivisor : 1;
    const int64_t n = pcm->samples * step;
    const int64_t at = c.audioSamples;
    c.audioSamples += n;
    const int64_t lead = c.gapless.leadingSamples();
    const int64_t exact = c.gapless.exactSamples(n);
    const int64_t from = std::clamp<int64_t>(lead - at, 0, n);
    const int64_t to = exact >= 0 ? std::clamp<int64_t>(lead + exact - at, from, n) : n;
    const int64_t first = (from + step - 1) / step, end = std::max(first, (to + step - 1) / step);
    if (first > 0 && end > first) {
        const int frameBytes = pcm->bytesPerSample * pcm->channels;
        char* base = static_cast<char*>(pcm->buffer);
        std::memmove(base, base + first * frameBytes, size_t((end - first) * frameBytes));
    }
    pcm->samples = static_cast<int>(end - first);
}

void decodeLayer12(MpegCodec& c, const FrameHeader& h, int16_t* pcm) {
    BitReader bits(c.reader.body(), static_cast<size_t>(c.reader.bodyBytes()));
    if (!h.protection) bits.setPosition(16);  // the CRC is not verified
    SubbandFrame& f = c.subbands;
    f.slots = 0;
    f.channels = h.channels();
    if (h.layer() == 1) decodeLayer1(h, bits, f);
    else decodeLayer2(h, bits, f);
    const int channels = h.channels();
    const int slots = h.layer() == 1 ? 12 : 36;
    synthesizeSlots(c, f.sample[0][0], channels == 2 ? f.sample[1][0] : nullptr, slots, pcm);
}

void decodeLayer3(MpegCodec& c, const FrameHeader& h, int16_t* pcm) {
    SideInfo& si = c.side;
    c.layer3.readSideInfo(h, c.reader.sideInfo(), static_cast<size_t>(c.reader.sideInfoLength()), si);
    const int channels = h.channels();
    if (!c.reader.fetchMainData(si.mainDataBegin, c.mainBits)) {
        // The reservoir does not reach back far enough: a silent frame of normal length.
        std::memset(pcm, 0, sizeof(int16_t) * framesOut(c, h) * channelsOut(c, h));
        c.layer3.reset();
        return;
    }
    const int granuleFrames = framesOut(c, h) / si.granules;
    for (int gr = 0; gr < si.granules; ++gr) {
        c.layer3.decodeGranule(h, si, gr, c.mainBits, c.granule);
        // In envelope decoding the hybrid filterbank leaves the higher subbands out and tells
        // their level from the spectral values instead.
        float high[2][18];
        if (c.envelope)
            for (int ch = 0; ch < channels; ++ch) std::memcpy(high[ch], c.layer3.highLevels(ch), sizeof high[ch]);
        synthesizeSlots(c, c.granule[0][0], channels == 2 ? c.granule[1][0] : nullptr, 18,
                        pcm + gr * granuleFrames * channelsOut(c, h), c.envelope ? high[0] : nullptr);
    }
}

StreamInfo infoOf(const FrameHeader& h) {
    StreamInfo i;
    i.level = h.level();
    i.layer = h.layer();
    i.bitrate = bitrateKbps(h);
    i.rate = sampleRateHz(h);
    i.mode = h.mode;
    return i;
}

void statusUpdate(MpegCodec& c, const FrameHeader& h, StatusBlock* s) {
    Decoder* d = c.decoder;
    if (s->mediaType != kMediaType) {
        s->mediaType = kMediaType;
        s->changes |= 4;
    }
    c.samplesDecoded += samplesPerFrame(h);
    if (c.exactDuration) return;
    StreamInfo info = infoOf(h);
    if (info.level != c.last.level || info.layer != c.last.layer) {
        c.last.level = info.level;
        c.last.layer = info.layer;
        d->services.setStreamValue(d, "mpeg/level", info.level);
        d->services.setStreamValue(d, "mpeg/layer", info.layer);
        s->changes |= 1;
    }
    if (info.mode != c.last.mode) {
        c.last.mode = info.mode;
        d->services.setStreamValue(d, "mpeg/mode", info.mode);
        s->changes |= 1;
        int channels = info.mode == 3 ? 1 : 2;
        if (channels != s->channels) s->changes |= 2;
        s->channels = channels;
    }
    if (info.rate != c.last.rate) {
        c.last.rate = info.rate;
        s->sampleRate = info.rate;
        s->changes |= 2;
    }
    const uint32_t e = static_cast<uint32_t>(info.bitrate);
    if (info.bitrate != c.last.bitrate) {
        c.last.bitrate = info.bitrate;
        s->bitrate = info.bitrate;
        s->changes |= 2;
    }
    uint32_t v;
    if (s->bitrate == 0) {
        s->bitrate = static_cast<int32_t>(e);
        c.averageBitrate = e * 1024;
        v = e;
    } else {
        if (c.averageBitrate == 0) c.averageBitrate = static_cast<uint32_t>(s->bitrate) * 1024;
        c.averageBitrate = (31 * c.averageBitrate + 1024 * e) / 32;
        v = (c.averageBitrate + 512) / 1024;
    }
    const uint32_t B = static_cast<uint32_t>(s->bitrate);
    const uint32_t diff = v > B ? v - B : B - v;
    if (diff > B / 32) {
        s->bitrate = static_cast<int32_t>(v);
        s->changes |= 2;
    }
    if (s->bitrate != 0 && (s->changes & 2) && c.audioLength != 0 && s->sampleRate > 0) {
        const double R = s->sampleRate;
        const double P = static_cast<double>(d->input->position);
        const double S = static_cast<double>(c.restartOffset);
        const double H = static_cast<double>(c.tagSize);
        const double L = static_cast<double>(c.audioLength);
        const double x = static_cast<double>(c.samplesDecoded) * 1000.0 / R;
        double y = P > S && x > 0 ? (P - S) / x : s->bitrate;
        double z = S > H && y > 0 ? 0.8 * (S - H) / y : 0.0;
        double dur = x + z + (L + H - P) * 8.0 / s->bitrate;
        if (dur < 0) dur = 0;
        if (dur > 2147483647.0) dur = 2147483647.0;
        s->duration = static_cast<int32_t>(dur);
    }
}

// ---- codec slots ----

int probe(const char*, const char*) { return 0; }

int query(ModuleInfo* info, int flags) {
    if (!info) return QUAVEX_E_PARAM;
    if (flags & kQueryName) {
        std::strcpy(info->name, "MPEG Audio Codec");
        std::strcpy(info->description, "Version 1.2");
    }
    if (flags & kQueryDeviceCount) info->index = 1;
    if (flags & kQueryDevice) {
        if (info->index != 0) return QUAVEX_E_PARAM;
        std::strcpy(info->name, "MP1, MP2, MP3");
        std::strcpy(info->description, "MPEG 1 or 2 audio");
    }
    if (flags & kQueryMaxOutput) info->maxOutputBytes = 4608;
    if (flags & kQueryDeviceFlags) info->deviceFlags = 0;
    return 0;
}

int create(void** instance, const char*, const char*, ModuleNode*, Decoder* decoder) {
    if (!instance || !decoder) return QUAVEX_E_PARAM;
    MpegCodec* c = nullptr;
    try {
        c = new MpegCodec(decoder);
    } catch (...) {
        return QUAVEX_E_NOMEM;
    }
    c->reset();
    *instance = c;
    return 0;
}

int destroy(void* instance) {
    delete static_cast<MpegCodec*>(instance);
    return 0;
}

int decode(void* instance, PcmBlock* pcm, StatusBlock* status) {
    MpegCodec& c = *static_cast<MpegCodec*>(instance);
    int rc = c.reader.nextFrame();
    if (rc) return rc;
    const FrameHeader& h = c.reader.header();
    int16_t* out = static_cast<int16_t*>(pcm->buffer);
    if (h.layer() == 3) decodeLayer3(c, h, out);
    else decodeLayer12(c, h, out);
    pcm->samples = framesOut(c, h);
    pcm->channels = channelsOut(c, h);
    pcm->sampleRate = sampleRateHz(h);
    pcm->delay = 0;
    trimFrame(c, pcm);
    statusUpdate(c, h, status);
    return 0;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Reads the first frame whole for an information frame and publishes what it tells as stream
// values (kGaplessInfoFrame, kGaplessLeading, kGaplessSamples); the input goes back to the
// frame's start, which arms the trimming when it was asked for.
void readGaplessInfo(MpegCodec& c, const FrameHeader& h) {
    Decoder* d = c.decoder;
    c.gapless = GaplessInfo{};
    const int length = frameBytes(h);
    uint8_t frame[2048];
    if (length < 4 || length > int(sizeof frame)) return;
    if (d->services.read(d, frame, length) == 0) parseGaplessInfo(frame, size_t(length), c.gapless);
    d->services.seek(d, c.tagSize);
    if (!c.gapless.infoFrame) return;
    const int64_t exact = c.gapless.exactSamples(samplesPerFrame(h));
    d->services.setStreamValue(d, kGaplessInfoFrame, 1);
    d->services.setStreamValue(d, kGaplessLeading, c.gapless.leadingSamples());
    d->services.setStreamValue(d, kGaplessSamples, exact >= 0 && exact <= INT32_MAX ? int32_t(exact) : -1);
}

int analyse(void* instance, StatusBlock* s) {
    MpegCodec& c = *static_cast<MpegCodec*>(instance);
    Decoder* d = c.decoder;
    s->mediaType = kMediaType;
    c.audioLength = d->input->size;
    c.hasSeekTable = false;
    uint8_t buf[152];
    int rc = d->services.read(d, buf, sizeof buf);
    if (rc) return rc;
    c.tagSize = 0;
    if (std::memcmp(buf, "ID3", 3) == 0) {
        const int64_t fileSize = c.audioLength;
        const bool syncSafe = ((buf[6] | buf[7] | buf[8] | buf[9]) & 0x80) == 0;
        int64_t size = (int64_t(buf[6] & 0x7F) << 21) | (int64_t(buf[7] & 0x7F) << 14) |
                       (int64_t(buf[8] & 0x7F) << 7) | int64_t(buf[9] & 0x7F);
        int64_t H = 10 + size;
        // The tag's declared end is trusted only when its size is sync-safe and a frame header
        // starts there; otherwise the search goes on right after the 10-byte tag header.
        bool frameAtEnd = false;
        if (syncSafe && H < fileSize && d->services.seek(d, H) == 0 && d->services.read(d, buf, sizeof buf) == 0) {
            const uint32_t word = be32(buf);
            frameAtEnd = isSyncWord(word) && headerAcceptable(FrameHeader::fromWord(word));
        }
        if (!frameAtEnd) H = fileSize < 10 ? fileSize : 10;
        c.tagSize = H;
        c.audioLength = fileSize - H;
        rc = d->services.seek(d, H);
        if (rc) return rc;
        if (!frameAtEnd) {
            rc = d->services.read(d, buf, sizeof buf);
            if (rc) {
                d->services.seek(d, H);
                return rc;
            }
        }
    }
    rc = d->services.seek(d, c.tagSize);
    if (rc) return rc;
    const uint32_t word = be32(buf);
    const FrameHeader h = FrameHeader::fromWord(word);
    if (!isSyncWord(word) || !headerAcceptable(h)) {
        s->changes = 0;
        return QUAVEX_E_SEEK;
    }
    const int kbps = bitrateKbps(h);
    const int rate = sampleRateHz(h);
    int64_t duration = kbps / 8 ? c.audioLength / (kbps / 8) : 0;
    int bitrate = kbps;
    c.exactDuration = false;
    const bool mono = h.mode == 3;
    const int at = h.isMpeg1() ? (mono ? 21 : 36) : (mono ? 13 : 21);
    const uint8_t* v = buf + at;
    const int spf = h.isMpeg1() ? 1152 : 576;
    // A frame count from a Xing or VBRI header is taken only when the average bit rate it
    // gives for the file's size lies within a factor of two of what the format allows; a
    // damaged or hostile count (0x7FFFFFFF frames, or 1) would give absurd times and rates.
    const int64_t lowestKbps = h.isMpeg1() ? 32 : 8, highestKbps = h.isMpeg1() ? 448 : 256;
    auto fromFrames = [&](uint32_t frames) {
        const int64_t counted = static_cast<int64_t>(static_cast<double>(spf) * 1000.0 * frames / rate);
        if (counted <= 0) return;
        const int64_t averageKbps = c.audioLength * 8 / counted;
        if (averageKbps * 2 < lowestKbps || averageKbps > 2 * highestKbps) return;
        duration = counted;
        bitrate = static_cast<int>((c.audioLength / duration) * 8);
        c.exactDuration = true;
    };
    if (std::memcmp(v, "Xing", 4) == 0 || std::memcmp(v, "Lame", 4) == 0) {
        uint32_t flags = be32(v + 4);
        int off = 8;
        if (flags & 1) {
            fromFrames(be32(v + off));
            off += 4;
        }
        if (flags & 2) off += 4;
        if ((flags & 4) && at + off + 100 <= 152) {
            std::memcpy(c.seekTable, v + off, 100);
            c.hasSeekTable = true;
        }
    } else if (std::memcmp(v, "VBRI", 4) == 0 && at + 18 <= 152) {
        fromFrames(be32(v + 14));
    }
    s->bitrate = bitrate;
    s->sampleRate = rate;
    s->duration = static_cast<int32_t>(duration > 2147483647 ? 2147483647 : duration);
    d->services.setStreamValue(d, "mpeg/level", h.level());
    d->services.setStreamValue(d, "mpeg/layer", h.layer());
    d->services.setStreamValue(d, "mpeg/mode", h.mode);
    s->channels = mono ? 1 : 2;
    s->changes = 7;
    readGaplessInfo(c, h);
    return 0;
}

float offsetToFraction(void* instance, int64_t offset) {
    MpegCodec& c = *static_cast<MpegCodec*>(instance);
    if (c.audioLength == 0 || offset < c.tagSize) return 0.0f;
    return static_cast<float>(static_cast<double>(offset - c.tagSize) / static_cast<double>(c.audioLength));
}

float fractionToFraction(void* instance, float f) {
    MpegCodec& c = *static_cast<MpegCodec*>(instance);
    if (!(f >= 0.0f)) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    if (c.hasSeekTable) {
        float p = 100.0f * f;
        int i = static_cast<int>(p);
        float a, b;
        if (i >= 100) {
            i = 99;
            a = c.seekTable[99];
            b = 256.0f;
        } else {
            a = c.seekTable[i];
            b = i < 99 ? c.seekTable[i + 1] : 256.0f;
        }
        f = (a + (p - i) * (b - a)) / 256.0f;
    }
    if (c.tagSize != 0 && c.audioLength != 0)
        f = static_cast<float>((f * static_cast<double>(c.audioLength) + c.tagSize) /
                               static_cast<double>(c.audioLength + c.tagSize));
    return f;
}

int start(void* instance, const char*, const char*) {
    MpegCodec& c = *static_cast<MpegCodec*>(instance);
    c.exactDuration = false;
    c.last = StreamInfo{};
    c.averageBitrate = 0;
    c.tagSize = 0;
    c.audioLength = c.decoder->input->size;
    c.gapless = GaplessInfo{};
    c.trimming = gaplessAsked(c.decoder);
    c.envelope = valueAsked(c.decoder, kEnvelopeValue);
    c.layer3.setSubbandLimit(c.envelope ? 32 / kEnvelopeDivisor : 32);
    c.reset();
    return 0;
}

int seekNotice(void* instance, int64_t offset) {
    MpegCodec& c = *static_cast<MpegCodec*>(instance);
    c.reset();
    c.restartOffset = offset;
    // Trimming counts samples from the stream's first frame: a seek elsewhere ends it.
    c.trimming = offset <= c.tagSize && gaplessAsked(c.decoder);
    return 0;
}

int resetSlot(void* instance) {
    static_cast<MpegCodec*>(instance)->reset();
    return 0;
}

int setControls(void* instance, const CodecControls* controls, int) {
    if (!controls) return QUAVEX_E_PARAM;
    static_cast<MpegCodec*>(instance)->controls = *controls;
    return 0;
}

int getControls(void* instance, CodecControls* controls, int) {
    if (!controls) return QUAVEX_E_PARAM;
    *controls = static_cast<MpegCodec*>(instance)->controls;
    return 0;
}

const CodecModule kModule = {kModuleVersion, probe,       query,        create,         destroy, decode,
                             analyse,        offsetToFraction, fractionToFraction, start, nullptr, seekNotice,
                             resetSlot,      setControls, getControls,  nullptr};

}  // namespace

const CodecModule& mpegCodecModule() { return kModule; }

}  // namespace quavex
