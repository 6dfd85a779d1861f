// The information frame some encoders put first in an MPEG audio stream: a Layer III frame
// without audio that carries a "Xing" or "Info" header (frame count, byte count, seek table),
// perhaps followed by an encoder extension with the encoder delay and the padding, or a
// "VBRI" header (frame and byte counts). Pure parsing of one frame's bytes, header-only so
// that the stream-information reader of the program uses the same rules without linking the
// decoder's internals.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <cstring>

#include "FrameHeader.h"
#include "StreamTables.h"

namespace quavex {

// Samples a Layer III decoder outputs before the first sample the encoder was given
// (the hybrid filter bank's delay).
constexpr int kLayer3DecoderDelay = 529;

struct GaplessInfo {
    bool infoFrame = false;     // the frame is an information frame, not audio
    bool vbri = false;          // a VBRI header (else Xing or Info)
    bool hasFrames = false;
    bool hasBytes = false;
    bool hasSeekTable = false;
    bool hasEncoderDelay = false;  // an encoder extension with delay and padding
    uint32_t frames = 0;        // audio frames after the information frame
    uint32_t bytes = 0;         // stream bytes, the information frame included
    uint8_t seekTable[100] = {};
    int encoderDelay = 0;       // samples the encoder added before the audio
    int padding = 0;            // samples after the audio in the last frames (decoder delay included)
    char encoder[10] = {};      // the extension's encoder text, NUL-terminated

    // Samples per channel the whole stream decodes to after trimming, or -1 when the header
    // does not tell (no frame count or no encoder extension). `samplesPerFrame` of the stream.
    int64_t exactSamples(int samplesPerFrame) const;
    // Samples to drop at the start of the audio frames' decoding (encoder and decoder delay).
    int leadingSamples() const { return hasEncoderDelay ? encoderDelay + kLayer3DecoderDelay : 0; }
};

// Parses `frame` (`length` bytes from the frame header on). False when the frame carries no
// information header; `info` is then cleared.
inline bool parseGaplessInfo(const uint8_t* frame, size_t length, GaplessInfo& info);

// Where a Xing/Info header starts in a Layer III frame: after the 4-byte header, the CRC when
// present, and the side information.
inline int infoHeaderOffset(bool mpeg1, bool mono, bool crc);

namespace gapless_detail {

inline uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Encoder texts known to be followed by the extension layout (version text, method, lowpass,
// peak, two gains, flags, bit rate, then 12 bits of delay and 12 of padding).
inline bool knownEncoder(const uint8_t* p) {
    static const char* const kNames[] = {"LAME", "Lavc", "Lavf", "GOGO", "L3.9"};
    for (const char* name : kNames)
        if (std::memcmp(p, name, 4) == 0) return true;
    return false;
}

inline bool parseXing(const uint8_t* p, size_t left, GaplessInfo& info) {
    if (left < 8) return false;
    const uint32_t flags = be32(p + 4);
    size_t at = 8;
    const auto field = [&](uint32_t bit, size_t width) -> const uint8_t* {
        if (!(flags & bit) || at + width > left) return nullptr;
        const uint8_t* f = p + at;
        at += width;
        return f;
    };
    if (const uint8_t* f = field(1, 4)) {
        info.hasFrames = true;
        info.frames = be32(f);
    }
    if (const uint8_t* f = field(2, 4)) {
        info.hasBytes = true;
        info.bytes = be32(f);
    }
    if (const uint8_t* f = field(4, 100)) {
        info.hasSeekTable = true;
        std::memcpy(info.seekTable, f, 100);
    }
    (void)field(8, 4);  // quality
    // The encoder extension: 9 characters of encoder version, then the fields up to the delay.
    if (at + 24 <= left && knownEncoder(p + at)) {
        std::memcpy(info.encoder, p + at, 9);
        for (char& c : info.encoder)
            if (c && (c < 0x20 || c > 0x7E)) c = '?';
        const uint8_t* d = p + at + 21;
        info.encoderDelay = d[0] << 4 | d[1] >> 4;
        info.padding = (d[1] & 0x0F) << 8 | d[2];
        info.hasEncoderDelay = true;
    }
    return true;
}

inline bool parseVbri(const uint8_t* p, size_t left, GaplessInfo& info) {
    if (left < 18) return false;
    info.vbri = true;
    info.hasBytes = true;
    info.bytes = be32(p + 10);
    info.hasFrames = true;
    info.frames = be32(p + 14);
    return true;
}

}  // namespace gapless_detail

inline int infoHeaderOffset(bool mpeg1, bool mono, bool crc) {
    return 4 + (crc ? 2 : 0) + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
}

inline int64_t GaplessInfo::exactSamples(int samplesPerFrame) const {
    if (!hasFrames || !hasEncoderDelay) return -1;
    const int64_t all = int64_t(frames) * samplesPerFrame - encoderDelay - padding;
    return all > 0 ? all : -1;
}

inline bool parseGaplessInfo(const uint8_t* frame, size_t length, GaplessInfo& info) {
    using namespace gapless_detail;
    info = GaplessInfo{};
    if (!frame || length < 4) return false;
    const uint32_t word = be32(frame);
    if (!isSyncWord(word)) return false;
    const FrameHeader h = FrameHeader::fromWord(word);
    if (!headerAcceptable(h) || h.layer() != 3) return false;
    const bool mono = h.channels() == 1;
    // Encoders leave the CRC out of this frame, but a protected header may still carry one.
    for (bool crc : {false, true}) {
        if (crc && h.protection) break;
        const size_t at = size_t(infoHeaderOffset(h.isMpeg1(), mono, crc));
        if (at + 4 > length) continue;
        const uint8_t* p = frame + at;
        if ((std::memcmp(p, "Xing", 4) == 0 || std::memcmp(p, "Info", 4) == 0) && parseXing(p, length - at, info)) {
            info.infoFrame = true;
            return true;
        }
        info = GaplessInfo{};
    }
    // A VBRI header sits 32 bytes after the frame header whatever the mode.
    if (length >= 36 + 18 && std::memcmp(frame + 36, "VBRI", 4) == 0 && parseVbri(frame + 36, length - 36, info)) {
        info.infoFrame = true;
        return true;
    }
    info = GaplessInfo{};
    return false;
}

}  // namespace quavex
