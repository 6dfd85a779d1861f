// Header half of cMP3Info: the frame-header search and decode, and the decoder probes.
#include "cMP3Info.h"

#include <QFile>
#include <QFileInfo>

#include "Probe.h"
#include "RegularFile.h"
#include "Settings.h"
#include "mainbas.h"
#include "GaplessInfo.h"

namespace sonivex {
namespace {

constexpr qint64 kScanChunk = 64 * 1024;
// Enough of the first frame for a Xing header with its seek table and encoder extension.
constexpr qint64 kVbrFrameBytes = 256;

// Offset just past any ID3v2 tags at the start of the file (several may follow each other).
// `firstHeaderEnd` is the end of the first tag's 10-byte header (0 without a tag): the search
// goes on from there when the tag's size is not sync-safe or no frame follows the tag.
qint64 skipId3v2(QFile& file, qint64 length, qint64* firstHeaderEnd) {
    qint64 pos = 0;
    *firstHeaderEnd = 0;
    for (;;) {
        if (!file.seek(pos)) return pos;
        const QByteArray h = file.read(10);
        if (h.size() < 10 || !h.startsWith("ID3")) return pos;
        if (pos == 0) *firstHeaderEnd = 10;
        const auto b = [&h](int i) { return static_cast<quint8>(h.at(i)); };
        if (b(3) == 0xFF || b(4) == 0xFF || (b(6) | b(7) | b(8) | b(9)) & 0x80) return pos + 10;
        const qint64 size = (qint64(b(6)) << 21) | (qint64(b(7)) << 14) | (qint64(b(8)) << 7) | b(9);
        const bool footer = (b(5) & 0x10) != 0;
        pos += 10 + size + (footer ? 10 : 0);
        if (pos >= length) return length;
    }
}

// Whether the three bytes after a sync byte describe a real frame: a defined version and
// layer, a bit rate index other than 0 (free format) and 15, a defined sample rate.
bool plausibleHeader(quint8 b1, quint8 b2) {
    if ((b1 & 0xE0) != 0xE0) return false;
    if (((b1 >> 3) & 3) == 1 || ((b1 >> 1) & 3) == 0) return false;
    const int bitrateIndex = b2 >> 4;
    return bitrateIndex != 0 && bitrateIndex != 15 && ((b2 >> 2) & 3) != 3;
}

// First offset k >= from where a plausible frame header starts that `accept` confirms, or -1.
// Reads the file in chunks that overlap by two bytes.
template <typename Accept>
qint64 scanFrameSync(QFile& file, qint64 from, qint64 length, Accept accept) {
    qint64 offset = from;
    while (offset + 2 < length) {
        if (!file.seek(offset)) return -1;
        const QByteArray chunk = file.read(std::min(kScanChunk, length - offset));
        if (chunk.size() < 3) return -1;
        const auto* p = reinterpret_cast<const quint8*>(chunk.constData());
        const qsizetype n = chunk.size();
        for (qsizetype i = 0; i + 2 < n; ++i) {
            if (p[i] == 0xFF && plausibleHeader(p[i + 1], p[i + 2]) && accept(offset + i)) return offset + i;
        }
        offset += n - 2;
    }
    return -1;
}

// The length in bytes of the frame whose header bytes after the sync byte are b1, b2 (a
// plausible header).
qint64 frameLength(quint8 b1, quint8 b2) {
    static const int kbps[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 Layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 Layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 Layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2/2.5 Layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2/2.5 Layer II, III
    };
    static const int rates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const int version = (b1 >> 3) & 3, layer = 4 - ((b1 >> 1) & 3);  // layer 1..3
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    const qint64 bitrate = qint64(kbps[table][b2 >> 4]) * 1000;
    const qint64 rate = rates[version][(b2 >> 2) & 3];
    const int padding = (b2 >> 1) & 1;
    if (layer == 1) return (12 * bitrate / rate + padding) * 4;
    if (layer == 3 && !mpeg1) return 72 * bitrate / rate + padding;
    return 144 * bitrate / rate + padding;
}

// How a plausible header at `k` is borne out by what follows its frame.
enum class Follow { NextHeader, Tag, End, Nothing };

Follow whatFollows(QFile& file, qint64 k, qint64 length) {
    if (!file.seek(k + 1)) return Follow::Nothing;
    const QByteArray h = file.read(2);
    if (h.size() < 2) return Follow::End;  // the header is cut by the end of the file
    const qint64 next = k + frameLength(quint8(h.at(0)), quint8(h.at(1)));
    if (next + 3 > length) return Follow::End;
    if (!file.seek(next)) return Follow::Nothing;
    const QByteArray n = file.read(3);
    if (n.startsWith("TAG") && next == length - cMP3Info::kTagSize) return Follow::Tag;
    return quint8(n.at(0)) == 0xFF && plausibleHeader(quint8(n.at(1)), quint8(n.at(2))) ? Follow::NextHeader
                                                                                         : Follow::Nothing;
}

// The first confirmed frame header from `from` on, or -1. A header counts when the next
// header, the ID3v1 tag or the end of the file follows its frame; a frame that merely runs
// to the end counts only when no chance sync was passed over before it (pictures and noise
// are full of chance syncs that are not followed by a second header at the right distance).
qint64 findConfirmedFrame(QFile& file, qint64 from, qint64 length) {
    bool passedOver = false;
    return scanFrameSync(file, from, length, [&](qint64 k) {
        const Follow f = whatFollows(file, k, length);
        if (f == Follow::NextHeader || f == Follow::Tag || (f == Follow::End && !passedOver)) return true;
        passedOver = true;
        return false;
    });
}

// The offset of the first frame header of an open file, or -1.
qint64 findFirstFrame(QFile& file) {
    const qint64 length = file.size();
    qint64 afterFirstHeader = 0;
    const qint64 start = skipId3v2(file, length, &afterFirstHeader);
    qint64 k = findConfirmedFrame(file, start, length);
    if (k < 0 && afterFirstHeader > 0 && afterFirstHeader < start) k = findConfirmedFrame(file, afterFirstHeader, length);
    return k;
}

QString hexByte(quint8 v) { return QString::number(v, 16).toUpper(); }

quint32 be32(const QByteArray& b, int at) {
    if (at < 0 || at + 4 > b.size()) return 0;
    const auto u = [&b](int i) { return static_cast<quint32>(static_cast<quint8>(b.at(i))); };
    return (u(at) << 24) | (u(at + 1) << 16) | (u(at + 2) << 8) | u(at + 3);
}

// The average bit rate that a Xing or VBRI frame states through its frame and byte counts,
// or 0. `frame` starts at the frame header. An "Info" frame marks a constant-rate stream and
// counts as none. Frame sizes: 384 samples in Layer I, 1152 in Layer II and MPEG-1 Layer III,
// 576 in MPEG-2/2.5 Layer III.
int vbrAverageKbps(const QByteArray& frame, int sampleRate) {
    if (frame.size() < 4 || sampleRate <= 0) return 0;
    const quint8 h1 = static_cast<quint8>(frame.at(1)), h3 = static_cast<quint8>(frame.at(3));
    const bool mpeg1 = ((h1 >> 3) & 3) == 3;
    const int layer = 4 - ((h1 >> 1) & 3);  // 1..3; 4 = not defined
    if (layer < 1 || layer > 3) return 0;
    const bool mono = ((h3 >> 6) & 3) == 3;
    const bool crc = (h1 & 1) == 0;
    const int samplesPerFrame = layer == 1 ? 384 : (layer == 2 || mpeg1) ? 1152 : 576;

    quint32 frames = 0, bytes = 0;
    const int xing = 4 + (crc ? 2 : 0) + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (frame.mid(xing, 4) == "Xing") {
        const quint32 flags = be32(frame, xing + 4);
        if ((flags & 3) != 3) return 0;
        frames = be32(frame, xing + 8);
        bytes = be32(frame, xing + 12);
    } else if (frame.mid(36, 4) == "VBRI") {
        bytes = be32(frame, 36 + 10);
        frames = be32(frame, 36 + 14);
    } else {
        return 0;
    }
    if (frames == 0 || bytes == 0) return 0;
    const double seconds = static_cast<double>(frames) * samplesPerFrame / sampleRate;
    return static_cast<int>(RoundHalfEven(bytes * 8.0 / seconds / 1000.0));
}

}  // namespace

cMP3Info::cMP3Info() { clearRecord(); }

void cMP3Info::clearHeaderFields() {
    headerProbe_ = {};
    validHeader_ = false;
    id_.clear();
    layer_.clear();
    protectionBitSet_ = false;
    protectionChecksum_.clear();
    bitrate_ = 0;
    averageBitrate_ = 0;
    exactSamples_ = {};
    frequency_ = 0;
    padded_ = false;
    privateBitSet_ = false;
    mode_.clear();
    modeExt_ = 0;
    copyrighted_ = false;
    original_ = false;
    emphasis_.clear();
}

void cMP3Info::ReadMP3Header() {
    clearHeaderFields();
    quint8 h[5] = {0, 0, 0, 0, 0};  // H1, H2, H3, C1, C2
    QByteArray firstFrame;          // the start of the first frame, for its VBR counts
    {
        // Only regular files: a folder, a pipe or a device has no frames (and a pipe would block).
        QFile file;
        if (!openRegularFile(file, fileName_)) return;
        const qint64 k = findFirstFrame(file);
        if (k < 0) return;
        if (!file.seek(k)) return;
        firstFrame = file.read(kVbrFrameBytes);
        if (firstFrame.size() < 2) return;
        const QByteArray rest = firstFrame.mid(1, 5);  // missing bytes stay 0
        for (qsizetype i = 0; i < rest.size(); ++i) h[i] = static_cast<quint8>(rest.at(i));
    }
    validHeader_ = true;

    static const char* const versions[] = {"MPEG 2.5", "Not defined", "MPEG 2.0", "MPEG 1.0"};
    static const int rateFactor[] = {1, 0, 2, 4};
    static const char* const layers[] = {"Not defined", "Layer 3", "Layer 2", "Layer 1"};
    static const int baseRates[] = {11025, 12000, 8000, 0};
    static const char* const modes[] = {"Stereo", "Joint stereo", "Dual channel", "Mono"};
    static const char* const emphases[] = {"None", "50/15 ms", "Not defined", "CCITT j. 17"};

    const int version = (h[0] >> 3) & 3;
    id_ = QLatin1String(versions[version]);
    layer_ = QLatin1String(layers[(h[0] >> 1) & 3]);
    protectionBitSet_ = (h[0] & 1) != 0;
    protectionChecksum_ = protectionBitSet_ ? QString() : hexByte(h[3]) + QLatin1Char(' ') + hexByte(h[4]);
    frequency_ = baseRates[(h[1] >> 2) & 3] * rateFactor[version];
    padded_ = (h[1] & 0x02) != 0;
    privateBitSet_ = (h[1] & 0x01) != 0;
    mode_ = QLatin1String(modes[(h[2] >> 6) & 3]);
    modeExt_ = static_cast<qint16>((h[2] >> 4) & 3);
    copyrighted_ = (h[2] & 0x08) != 0;
    original_ = (h[2] & 0x04) != 0;
    emphasis_ = QLatin1String(emphases[h[2] & 3]);

    averageBitrate_ = vbrAverageKbps(firstFrame, frequency_);
    quavex::GaplessInfo gapless;
    const int samplesPerFrame = layer_ == QLatin1String("Layer 3") && id_ != QLatin1String("MPEG 1.0") ? 576 : 1152;
    if (quavex::parseGaplessInfo(reinterpret_cast<const uint8_t*>(firstFrame.constData()), size_t(firstFrame.size()), gapless))
        exactSamples_ = {fileName_, gapless.exactSamples(samplesPerFrame)};
    bitrate_ = probe(QStringLiteral("temp1"), true).bitrate;
}

ProbeResult cMP3Info::probe(const QString& scratchName, bool forHeader) {
    if (!ownDecoder_) return RunDecoderProbe(fileName_, scratchName);
    if (forHeader) {
        headerProbe_ = {fileName_, RunPrivateProbe(fileName_)};
        return headerProbe_.second;
    }
    if (headerProbe_.first == fileName_) {
        const ProbeResult r = headerProbe_.second;
        headerProbe_ = {};
        return r;
    }
    return RunPrivateProbe(fileName_);
}

bool cMP3Info::HasMpegFrame(const QString& path) {
    QFile file;
    return openRegularFile(file, path) && findFirstFrame(file) >= 0;
}

QString cMP3Info::BitrateText() const {
    if (averageBitrate_ > 0) return QStringLiteral("VBR ") + QString::number(averageBitrate_) + QStringLiteral("kbps");
    return QString::number(bitrate_) + QStringLiteral("kbps");
}

qint64 cMP3Info::FileLength() const {
    if (!FileExists(fileName_)) return 0;
    const QFileInfo info(fileName_);
    return info.isFile() ? info.size() : 0;
}

double cMP3Info::totaltime() {
    totalTimeCache_ = 0;
    if (!FileExists(fileName_) || !QFileInfo(fileName_).isFile()) return 0;
    const ProbeResult r = probe(QStringLiteral("temp"), false);
    if (r.decoded) totalTimeCache_ = RoundHalfEven(r.totalMs / 1000.0);
    // A recorded exact length, when decoding drops the delays and padding.
    if (r.decoded && programValues().gaplessDecoding && exactSamples_.first == fileName_ && exactSamples_.second > 0 &&
        frequency_ > 0)
        totalTimeCache_ = RoundHalfEven(double(exactSamples_.second) / frequency_);
    return static_cast<double>(totalTimeCache_);
}

QString cMP3Info::FormatClock(long long seconds) {
    if (seconds < 0) seconds = 0;
    const auto two = [](long long v) { return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v); };
    const long long h = seconds / 3600, m = (seconds % 3600) / 60, r = seconds % 60;
    const QString ms = two(m) + QLatin1Char(':') + two(r);
    return h == 0 ? ms : two(h) + QLatin1Char(':') + ms;
}

QString cMP3Info::TotalTimeInCode() { return FormatClock(RoundHalfEven(totaltime())); }

}  // namespace sonivex
