// Reading a track's blocks in one of the read modes, through the drive's reader
// (modAKRip32.h), with the drive's read offset applied:
//  - burst: each block read once;
//  - secure: every stretch read twice and compared; where the two differ the stretch is read
//    again until, for every sample, two reads agree or the retry budget ends (the samples of
//    the first read are kept there and counted as suspicious positions);
//  - paranoia: libcdio-paranoia's full correction (overlapped reads, verification, jitter and
//    drop fixes) over the same reader (ParanoiaRead.h).
// The reads keep the test CRC32 (second reads) and the copy CRC32 (what is kept).
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "modAKRip32.h"

namespace sonivex {


enum class CdReadMode { Burst, Secure, Paranoia };

// "burst", "secure" or "paranoia".
QString CdReadModeName(CdReadMode mode);
std::optional<CdReadMode> CdReadModeNamed(const QString& name);
// The stored "Read mode" (secure when none is stored) and a drive's stored read offset in
// samples (0 when none).
CdReadMode StoredCdReadMode();
void StoreCdReadMode(CdReadMode mode);
int StoredDriveOffset(const QString& drive);
void StoreDriveOffset(const QString& drive, int samples);

// The standard CRC-32 (as zip and the rip logs use), continued from `crc`.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t bytes);

// What libcdio-paranoia reported while reading.
struct ParanoiaEvents {
    int64_t verified = 0;   // overlaps it compared
    int64_t fixed = 0;      // jitter, dropped or duplicated samples and drift it mended
    int64_t readErrors = 0; // reads the reader failed (then read again)
    int64_t skipped = 0;    // stretches it gave up on after its retries
};

// How a track's reads went.
struct TrackReadCheck {
    bool corrected = false;                   // some reads differed, but two always agreed at last
    int64_t suspicious = 0;                   // samples (stereo frames) no two reads agreed on
    QList<QPair<int64_t, int64_t>> stretches; // suspicious frames as [first, last] from the track start
    uint32_t testCrc = 0;                     // the second reads (secure mode)
    uint32_t copyCrc = 0;                     // what was kept
    uint32_t accurateRipV1 = 0, accurateRipV2 = 0;
    int peak = 0;                             // the largest sample value (0 .. 32768)
    ParanoiaEvents paranoia;                  // paranoia mode: what libcdio-paranoia reported

    // "accurate", "corrected" or "suspicious (N positions)".
    QString verdict() const;
};

// A drive's reader seen through its read offset: the samples of blocks [start, start + count)
// lie `offsetSamples` samples later on the disc (positive: the audio comes later); what lies
// beyond the disc's ends reads as silence.
class OffsetReader final : public CdBlockReader {
public:
    OffsetReader(CdBlockReader& inner, int offsetSamples, int32_t discEnd) : inner_(inner), offset_(offsetSamples), discEnd_(discEnd) {}
    [[nodiscard]] QString read(int32_t start, int count, uint8_t* out) override;

private:
    CdBlockReader& inner_;
    int offset_;
    int32_t discEnd_;
    std::vector<uint8_t> raw_;
};

class ParanoiaSession;

class SecureReader {
public:
    static constexpr int kRetryReads = 8;  // reads of a stretch after the first two

    // `offsetSamples`: the drive's read offset (positive: the audio comes later on the disc).
    // Blocks beyond the disc's ends read as silence.
    SecureReader(CdBlockReader& reader, CdReadMode mode, int offsetSamples, const CdToc& toc);
    ~SecureReader();
    SecureReader(const SecureReader&) = delete;
    SecureReader& operator=(const SecureReader&) = delete;
    // Reads `count` blocks of the track at `start` (the track started at `trackStart`) into
    // `out`: "" or why not.
    [[nodiscard]] QString read(int32_t trackStart, int32_t start, int count, uint8_t* out);
    const TrackReadCheck& check() const { return check_; }
    void reset() { check_ = {}; }

private:
    void resolve(int32_t trackStart, int32_t start, int count, uint8_t* out, std::vector<std::vector<uint8_t>>& reads);

    OffsetReader reader_;
    CdReadMode mode_;
    const CdToc& toc_;
    std::unique_ptr<ParanoiaSession> paranoia_;  // opened at the first read in paranoia mode
    TrackReadCheck check_;
    std::vector<uint8_t> second_;
};

}  // namespace sonivex
