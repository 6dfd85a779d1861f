// A PCM WAV file (16-bit unless set otherwise: 8, 24 or 32 bits) written as its samples come, of any length. The header reserves room
// for 64-bit sizes (a JUNK chunk the size of a 'ds64' chunk), so a file that stays within the
// 32-bit size fields is a plain RIFF WAV, and one whose audio passes them is turned into RF64
// in place when finished ('RF64' with 0xFFFFFFFF sizes and the 'ds64' chunk in the reserved
// room). A size is never written wrapped.
//
//   WavWriter w;
//   if (!w.open(path)) ... w.errorText();
//   w.setFormat(rate, channels);              // or taken from the first write
//   if (!w.write(pcm, bytes, rate, channels)) ... w.errorText();
//   if (!w.finish()) ... w.errorText();
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "UniqueFd.h"

namespace sonivex {

// The header's bytes before the PCM: RIFF, JUNK (ds64's room), fmt and data chunk headers.
inline constexpr int kWavHeaderBytes = 80;
// The plain header without the reserved room: RIFF, fmt and data chunk headers.
inline constexpr int kWavPlainHeaderBytes = 44;

// The largest PCM size a plain RIFF WAV of this layout can declare.
uint64_t wavPlainLimit();
// The PCM size past which the writer turns a file into RF64: wavPlainLimit() unless a test
// set a lower one (so that RF64 files can be made without writing gigabytes); 0 restores it.
// A plain-header writer refuses audio past the same lower limit.
void setWavPlainLimitForTesting(uint64_t bytes);

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates `path` or empties the regular file there; a symbolic link is not followed.
    [[nodiscard]] bool open(const QString& path);
    // Before open(): the 44-byte header without room for 64-bit sizes, for audio known to stay
    // within the 32-bit sizes (a CD track); a write past them fails instead of growing into RF64.
    void usePlainHeader() { plain_ = true; }
    // The format the header declares, when known before the first write.
    void setFormat(int rate, int channels, int bits = 16);
    // Appends interleaved samples (16-bit unless setFormat said otherwise); the first write
    // fixes the format if not yet set.
    [[nodiscard]] bool write(const char* pcm, int64_t bytes, int rate, int channels);
    // Writes the header with the final sizes and closes the file.
    [[nodiscard]] bool finish();

    int64_t dataBytes() const { return dataBytes_; }
    // "cannot write PATH: REASON" after a failure.
    const QString& errorText() const { return error_; }

private:
    [[nodiscard]] bool flush();
    [[nodiscard]] bool fail(int code);
    QByteArray header() const;
    void putFormatAndData(char* p, uint32_t dataSize) const;
    int blockAlign() const;

    UniqueFd fd_;
    QString path_;
    QByteArray buffer_;
    int64_t dataBytes_ = 0;
    int rate_ = 0;
    int channels_ = 0;
    int bits_ = 16;
    bool plain_ = false;
    QString error_;
};

}  // namespace sonivex
