/*
 * Reads audio blocks in the chosen read mode, applies the drive's read offset, keeps CRC32 sums
 * and per-track read statistics, and stores the mode and per-drive offsets through Registry.
 * SecureReader::read sends every read through an OffsetReader that shifts the request by the
 * offset before calling the drive's reader. In paranoia mode a ParanoiaSession is opened on first
 * use and does the reading; in secure mode each chunk is read twice, and resolve rereads it when
 * the two reads differ. TrackReadCheck grows from chunk to chunk until reset() clears it for the
 * next track.
 */
#include "SecureRead.h"

#include <cstring>

#include "ParanoiaRead.h"
#include "Registry.h"
#include "modAKRip32.h"

namespace sonivex {

namespace {

// Two 16-bit channels, so a 2352-byte block holds 588 frames.
constexpr int kFrameBytes = 4;  // one stereo sample

// Built once on the first call with the reflected polynomial 0xEDB88320 of the standard CRC-32,
// and shared by every later Crc32 call.
const uint32_t* crcTable() {
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table.data();
}

// Every character that is not a letter or digit becomes '_', so the drive path "D:\" gives the key
// "ReadOffset_D__".
QString offsetKey(const QString& drive) {
    QString key = QStringLiteral("ReadOffset_") + drive;
    for (QChar& c : key)
        if (!c.isLetterOrNumber()) c = QLatin1Char('_');
    return key;
}

}  // namespace

// The final return covers values outside the three enumerators.
QString CdReadModeName(CdReadMode mode) {
    switch (mode) {
    case CdReadMode::Burst: return QStringLiteral("burst");
    case CdReadMode::Secure: return QStringLiteral("secure");
    case CdReadMode::Paranoia: return QStringLiteral("paranoia");
    }
    return {};
}

// Names are compared without regard to case; an empty or unknown name gives nullopt.
std::optional<CdReadMode> CdReadModeNamed(const QString& name) {
    for (CdReadMode m : {CdReadMode::Burst, CdReadMode::Secure, CdReadMode::Paranoia})
        if (name.compare(CdReadModeName(m), Qt::CaseInsensitive) == 0) return m;
    return std::nullopt;
}

// A missing or unrecognised stored name falls back to secure.
CdReadMode StoredCdReadMode() {
    return CdReadModeNamed(Registry::ReadText(kSettingsKey, QStringLiteral("ReadMode"))).value_or(CdReadMode::Secure);
}

void StoreCdReadMode(CdReadMode mode) { Registry::WriteSetting(QStringLiteral("ReadMode"), QStringLiteral("ReadMode"), CdReadModeName(mode)); }

// Text that does not parse as an integer, or whose magnitude reaches 100000, reads as 0.
int StoredDriveOffset(const QString& drive) {
    bool ok = false;
    const int v = Registry::ReadText(kSettingsKey, offsetKey(drive)).toInt(&ok);
    return ok && v > -100000 && v < 100000 ? v : 0;
}

void StoreDriveOffset(const QString& drive, int samples) {
    Registry::WriteSetting(offsetKey(drive), offsetKey(drive), QString::number(samples));
}

// Inverting before and after lets calls chain: start with 0, and Crc32(Crc32(0, a), b) equals the
// CRC of a followed by b, which is how chunk CRCs add up to a track CRC.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t bytes) {
    const uint32_t* t = crcTable();
    crc = ~crc;
    for (size_t i = 0; i < bytes; ++i) crc = t[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Suspicious positions take precedence, so a track that was corrected but still has open frames
// reads "suspicious".
QString TrackReadCheck::verdict() const {
    if (suspicious > 0) return QStringLiteral("suspicious (%1 positions)").arg(suspicious);
    return corrected ? QStringLiteral("corrected") : QStringLiteral("accurate");
}

QString OffsetReader::read(int32_t start, int count, uint8_t* out) {
    // With no offset and a range that lies on the disc, the request passes straight through
    // without the raw_ buffer.
    if (offset_ == 0 && start >= 0 && start + count <= discEnd_) return inner_.read(start, count, out);
    // The samples of [start, start + count) lie `offset_` samples later on the disc: read the
    // blocks that cover them, silence for what lies beyond the disc's ends.
    const int64_t firstByte = int64_t(start) * kCdBlockBytes + int64_t(offset_) * kFrameBytes;
    const int64_t bytes = int64_t(count) * kCdBlockBytes;
    // C++ division truncates toward zero, so negative byte positions take the floor form. For an
    // offset of -30 samples at block 0, firstByte is -120 and firstBlock is -1; for +30 samples,
    // firstByte is 120, block 0, and one block requested spans blocks 0 to 1.
    const int32_t firstBlock = int32_t(firstByte >= 0 ? firstByte / kCdBlockBytes : (firstByte - kCdBlockBytes + 1) / kCdBlockBytes);
    const int32_t lastBlock = int32_t((firstByte + bytes - 1) >= 0 ? (firstByte + bytes - 1) / kCdBlockBytes
                                                                   : (firstByte + bytes - kCdBlockBytes) / kCdBlockBytes);
    const int span = lastBlock - firstBlock + 1;
    // The zero fill is the silence for blocks before 0 or at or past discEnd_; raw_ is kept and
    // reused from call to call.
    raw_.assign(size_t(span) * kCdBlockBytes, 0);
    // Only the part of the span that lies on the disc is read, placed at its own position within
    // raw_.
    const int32_t from = std::max<int32_t>(firstBlock, 0), to = std::min<int32_t>(lastBlock + 1, discEnd_);
    if (to > from) {
        if (QString e = inner_.read(from, to - from, raw_.data() + size_t(from - firstBlock) * kCdBlockBytes); !e.isEmpty()) return e;
    }
    // Copies count whole blocks starting at the offset's byte position inside the first block; for
    // +30 samples that is 120 bytes into raw_.
    std::memcpy(out, raw_.data() + (firstByte - int64_t(firstBlock) * kCdBlockBytes), size_t(bytes));
    return {};
}

// The lead-out serves as the disc's end for the offset reader. The TOC is held by reference, so it
// must outlive this reader.
SecureReader::SecureReader(CdBlockReader& reader, CdReadMode mode, int offsetSamples, const CdToc& toc)
    : reader_(reader, offsetSamples, toc.leadOut), mode_(mode), toc_(toc) {}

SecureReader::~SecureReader() = default;

// In paranoia mode the session reads and records its own events in check_; burst and secure read
// once through the offset reader. Only secure mode goes on to a second read, and every mode ends
// by adding what is in out to the copy CRC.
QString SecureReader::read(int32_t trackStart, int32_t start, int count, uint8_t* out) {
    const size_t bytes = size_t(count) * kCdBlockBytes;
    if (mode_ == CdReadMode::Paranoia) {
        if (!paranoia_) {
            QString error;
            paranoia_ = ParanoiaSession::open(reader_, toc_, &error);
            if (!paranoia_) return error;
        }
        if (QString e = paranoia_->read(trackStart, start, count, out, check_); !e.isEmpty()) return e;
    } else if (QString e = reader_.read(start, count, out); !e.isEmpty()) {
        return e;
    }
    if (mode_ == CdReadMode::Secure) {
        // The second read goes into a buffer kept from chunk to chunk.
        second_.resize(bytes);
        if (QString e = reader_.read(start, count, second_.data()); !e.isEmpty()) return e;
        // The test CRC covers the raw second read, taken before any rereads change out.
        check_.testCrc = Crc32(check_.testCrc, second_.data(), bytes);
        if (std::memcmp(out, second_.data(), bytes) != 0) {
            // The first and second reads become the first two entries that resolve compares frame
            // by frame.
            std::vector<std::vector<uint8_t>> reads{std::vector<uint8_t>(out, out + bytes), second_};
            resolve(trackStart, start, count, out, reads);
        }
    }
    // The copy CRC covers what out finally holds and keeps growing across chunks until reset().
    check_.copyCrc = Crc32(check_.copyCrc, out, bytes);
    return {};
}

// The two reads differ: more reads until every sample has two equal reads, or the budget ends.
void SecureReader::resolve(int32_t trackStart, int32_t start, int count, uint8_t* out, std::vector<std::vector<uint8_t>>& reads) {
    const size_t frames = size_t(count) * kCdBlockBytes / kFrameBytes;
    std::vector<bool> settled(frames, false);
    std::vector<uint8_t> chosen(out, out + frames * kFrameBytes);
    const auto settle = [&] {
        size_t open = 0;
        for (size_t f = 0; f < frames; ++f) {
            if (settled[f]) continue;
            for (size_t a = 0; a < reads.size() && !settled[f]; ++a)
                for (size_t b = a + 1; b < reads.size() && !settled[f]; ++b)
                    if (std::memcmp(&reads[a][f * kFrameBytes], &reads[b][f * kFrameBytes], kFrameBytes) == 0) {
                        std::memcpy(&chosen[f * kFrameBytes], &reads[a][f * kFrameBytes], kFrameBytes);
                        settled[f] = true;
                    }
            if (!settled[f]) ++open;
        }
        return open;
    };
    size_t open = settle();
    // A reread that fails still uses up one of the kRetryReads attempts but adds no read.
    for (int retry = 0; retry < kRetryReads && open > 0; ++retry) {
        std::vector<uint8_t> again(frames * kFrameBytes);
        if (!reader_.read(start, count, again.data()).isEmpty()) continue;
        reads.push_back(std::move(again));
        open = settle();
    }
    std::memcpy(out, chosen.data(), chosen.size());
    // corrected is set whenever resolve runs, even when some frames stay open.
    check_.corrected = true;
    // Frames no two reads agreed on keep the first read's samples and are counted.
    const int64_t base = int64_t(start - trackStart) * (kCdBlockBytes / kFrameBytes);
    for (size_t f = 0; f < frames; ++f) {
        if (settled[f]) continue;
        ++check_.suspicious;
        const int64_t at = base + int64_t(f);
        // A frame next to the end of the last stretch extends it, and stretches persist across
        // chunks; frames 5880, 5881 and 5890 give [5880, 5881] and [5890, 5890].
        if (!check_.stretches.isEmpty() && check_.stretches.last().second == at - 1) check_.stretches.last().second = at;
        else check_.stretches.append({at, at});
    }
}

}  // namespace sonivex
