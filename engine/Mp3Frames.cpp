/*
 * Reads an MPEG audio file's frames from their headers alone: the start after any ID3v2 tag, an
 * optional information frame, then every following frame of the same version, layer, rate and
 * channel count. It also builds LAME-style information frames and silent frames sized to hold
 * them, fills their seek tables, and copies byte runs to a file with progress and a stop question.
 * The information and silent frames share one size rule, so either can stand in the other's place.
 */
#include "Mp3Frames.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "StreamTables.h"

namespace sonivex {

namespace {

uint32_t be32(const uchar* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void putBe32(QByteArray& b, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}

// Bounds are checked first, so a position past the data or too close to its end reads nothing and
// yields false.
bool headerAt(const QByteArray& data, qint64 at, quavex::FrameHeader& h) {
    if (at < 0 || at + 4 > data.size()) return false;
    const uint32_t word = be32(reinterpret_cast<const uchar*>(data.constData() + at));
    h = quavex::FrameHeader::fromWord(word);
    return quavex::isSyncWord(word) && quavex::headerAcceptable(h);
}

// The bit rate and padding are left out of the comparison, so variable-bit-rate frames still count
// as one stream.
bool sameShape(const quavex::FrameHeader& a, const quavex::FrameHeader& b) {
    return a.version == b.version && a.layerCode == b.layerCode && a.sampleRateIndex == b.sampleRateIndex &&
           a.channels() == b.channels();
}

// Where the audio starts: after an ID3v2 tag whose declared end holds a frame header.
qint64 audioStart(const QByteArray& data) {
    quavex::FrameHeader h;
    if (data.size() < 10 || !data.startsWith("ID3")) return 0;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    // The tag size is stored in four 7-bit bytes, with 10 bytes added for the tag header and 10
    // more when flag bit 0x10 marks a footer. For example, size bytes 00 00 02 01 give 2<<7|1 =
    // 257, so the audio starts at 267.
    const qint64 end = 10 + (qint64(p[6] & 0x7F) << 21 | qint64(p[7] & 0x7F) << 14 | qint64(p[8] & 0x7F) << 7 |
                             qint64(p[9] & 0x7F)) + ((p[5] & 0x10) ? 10 : 0);
    // -1 (rather than 0) tells the caller that a tag exists but no frame follows where it ends.
    return headerAt(data, end, h) ? end : -1;
}

Mp3FrameRef frameRef(const QByteArray& data, qint64 at, const quavex::FrameHeader& h) {
    Mp3FrameRef f;
    f.offset = at;
    f.length = quavex::frameBytes(h);
    f.bitrateIndex = h.bitrateIndex;
    if (h.layer() != 3) return f;
    // A protection bit of 0 means a 2-byte CRC follows the header, ahead of the side info.
    const int crc = h.protection ? 0 : 2;
    const int side = quavex::sideInfoBytes(h);
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at + 4 + crc);
    // main_data_begin takes 9 bits in MPEG-1 (the first byte plus the top bit of the next) and 8
    // bits otherwise.
    f.mainDataBegin = h.isMpeg1() ? (p[0] << 1 | p[1] >> 7) : p[0];
    // For example, a 417-byte frame with no CRC and 32 bytes of side info holds 381 main-data
    // bytes; the result is clamped at 0.
    f.mainBytes = std::max(0, f.length - 4 - crc - side);
    return f;
}

// LAME's checksum of the information frame (CRC-16, polynomial 0x8005 reflected, start 0).
uint16_t crc16(const char* data, int length) {
    uint16_t crc = 0;
    for (int i = 0; i < length; ++i) {
        crc ^= uint8_t(data[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

// The header of a frame of `shape` at the smallest bit rate that holds `bytes`, no CRC, no padding.
QByteArray frameOfAtLeast(const quavex::FrameHeader& shape, int bytes) {
    quavex::FrameHeader h = shape;
    h.protection = 1;
    h.padding = 0;
    // The search stops at index 14, so a request larger than that frame still gets the index-14
    // size.
    for (h.bitrateIndex = 1; h.bitrateIndex < 15 && quavex::frameBytes(h) < bytes; ++h.bitrateIndex) {
    }
    QByteArray f(quavex::frameBytes(h), '\0');
    // The header's version bits: 11 for MPEG-1, 10 for MPEG-2, 00 for MPEG-2.5.
    const uint32_t versionBits = h.version == 1 ? 3 : h.version == 0 ? 2 : 0;
    // Bit 16 set means no CRC, which matches protection = 1 above. The bytes after the header stay
    // zero.
    const uint32_t word = 0xFFE00000u | versionBits << 19 | uint32_t(h.layerCode) << 17 | 1u << 16 |
                          uint32_t(h.bitrateIndex) << 12 | uint32_t(h.sampleRateIndex) << 10 | uint32_t(h.privateBit) << 8 |
                          uint32_t(h.mode) << 6 | uint32_t(h.modeExtension) << 4 | uint32_t(h.copyright) << 3 |
                          uint32_t(h.original) << 2 | uint32_t(h.emphasis);
    putBe32(f, 0, word);
    return f;
}

constexpr int kInfoBlockBytes = 120 + 36;  // Xing fields with seek table, and the encoder extension

int infoOffset(const quavex::FrameHeader& shape) {
    return quavex::infoHeaderOffset(shape.isMpeg1(), shape.channels() == 1, false);
}

}  // namespace

long long Mp3Stream::decodedSamples() const {
    // Without an exact count from the information frame, the result is frames × samples per frame,
    // e.g. 1000 × 1152 = 1,152,000.
    const long long exact = info.exactSamples(samplesPerFrame);
    return exact >= 0 ? exact : static_cast<long long>(frames.size()) * samplesPerFrame;
}

QString ReadMp3Stream(const QByteArray& data, Mp3Stream& stream) {
    stream = Mp3Stream{};
    qint64 at = audioStart(data);
    quavex::FrameHeader h;
    if (at < 0 || !headerAt(data, at, h)) return QStringLiteral("no MPEG audio frame at the start of the file");
    if (h.layer() != 3) return QStringLiteral("only Layer III streams carry the information a sample-exact cut needs");
    // The first frame is taken as the information frame only when it parses as one; the walk then
    // starts at the next frame.
    if (at + quavex::frameBytes(h) <= data.size() &&
        quavex::parseGaplessInfo(reinterpret_cast<const uint8_t*>(data.constData() + at), size_t(quavex::frameBytes(h)),
                                 stream.info)) {
        stream.infoFrame = true;
        at += quavex::frameBytes(h);
        if (!headerAt(data, at, h)) return QStringLiteral("no audio frame after the information frame");
    }
    stream.shape = h;
    stream.frames.reserve(size_t((data.size() - at) / std::max(1, quavex::frameBytes(h))) + 16);
    stream.samplesPerFrame = quavex::samplesPerFrame(h);
    stream.rate = quavex::sampleRateHz(h);
    // The walk ends at the first frame that has a different shape, has no valid header, or runs
    // past the data.
    while (headerAt(data, at, h) && sameShape(h, stream.shape) && at + quavex::frameBytes(h) <= data.size()) {
        stream.frames.push_back(frameRef(data, at, h));
        at += quavex::frameBytes(h);
    }
    qint64 tail = data.size() - at;
    // A trailing 128-byte ID3v1 tag is not counted: 300 leftover bytes ending in one leave a tail
    // of 172.
    if (tail >= 128 && data.mid(data.size() - 128, 3) == "TAG") tail -= 128;
    stream.tailBytes = tail;
    if (stream.frames.empty()) return QStringLiteral("no audio frame in the file");
    return QString();
}

const uchar* MapWholeFile(QFile& file, qint64 size) {
    // A zero size is never mapped and gives nullptr.
    uchar* p = size > 0 ? file.map(0, size) : nullptr;
#ifdef MADV_POPULATE_READ
    // Only a hint: without it the pages come in one fault at a time.
    if (p) (void)madvise(p, size_t(size), MADV_POPULATE_READ);  // a mapping from offset 0 starts on a page
#endif
    return p;
}

CopyEnd CopyWithProgress(JobHost& host, QFile& out, const char* data, qint64 bytes, StepBars& bars,
                         const QString& stopQuestion, qint64& written) {
    JobPump pump(host);
    constexpr qint64 kChunk = 1 << 20;
    // With zero bytes to copy, the loop never runs, so the bar is never divided by zero and
    // `written` stays 0.
    for (written = 0; written < bytes;) {
        const qint64 piece = std::min(kChunk, bytes - written);
        if (out.write(data + written, piece) != piece) return CopyEnd::WriteFailed;
        written += piece;
        bars.show(double(written) / double(bytes));
        pump();
        // The question is asked after each megabyte, so a stop leaves `written` at a whole number
        // of chunks, or at the full size.
        if (confirmStop(host, stopQuestion)) return CopyEnd::Stopped;
    }
    return CopyEnd::Done;
}

void FillSeekTable(const std::vector<qint64>& frameOffsets, qint64 totalBytes, uint8_t table[100]) {
    const size_t n = frameOffsets.size();
    for (int i = 0; i < 100; ++i) {
        // Entry i takes the frame at i/100 of the count, capped at the last frame. For example,
        // with 1000 frames, entry 50 is frame 500.
        const qint64 at = n ? frameOffsets[std::min(n - 1, size_t(double(i) / 100.0 * double(n)))] : 0;
        // If that frame sits at 2,000,000 of 4,000,000 bytes, the entry is 128; values are capped
        // at 255, and an empty list or zero total gives 0.
        table[i] = uint8_t(std::min<qint64>(255, totalBytes > 0 ? at * 256 / totalBytes : 0));
    }
}

QByteArray MakeInfoFrame(const quavex::FrameHeader& shape, const InfoFrameFields& fields) {
    const int at = infoOffset(shape);
    QByteArray f = frameOfAtLeast(shape, at + kInfoBlockBytes);
    std::memcpy(f.data() + at, fields.constantRate ? "Info" : "Xing", 4);
    putBe32(f, at + 4, 0x0F);  // frames, bytes, seek table, quality
    putBe32(f, at + 8, fields.frames);
    putBe32(f, at + 12, fields.bytes);
    std::memcpy(f.data() + at + 16, fields.seekTable, 100);
    putBe32(f, at + 116, 0);
    if (!fields.withEncoderExtension) return f;
    const int ext = at + 120;
    std::memcpy(f.data() + ext, fields.encoder, 9);
    // Delay and padding take 12 bits each across three bytes. For delay 576 and padding 1000, the
    // bytes are 36, 3 and 232.
    f[ext + 21] = char(fields.encoderDelay >> 4);
    f[ext + 22] = char((fields.encoderDelay & 15) << 4 | fields.padding >> 8);
    f[ext + 23] = char(fields.padding & 0xFF);
    putBe32(f, ext + 28, fields.bytes);  // music length: the stream's bytes
    // The checksum covers the frame from its first header byte up to the checksum itself, and is
    // stored high byte first.
    const uint16_t crc = crc16(f.constData(), ext + 34);
    f[ext + 34] = char(crc >> 8);
    f[ext + 35] = char(crc & 0xFF);
    return f;
}

// The same minimum as MakeInfoFrame, so both frames get the same bit rate index and length.
QByteArray MakeSilentFrame(const quavex::FrameHeader& shape) {
    return frameOfAtLeast(shape, infoOffset(shape) + kInfoBlockBytes);
}

}  // namespace sonivex
