// Where a decode step's PCM goes: a WAV file, or an MP3 encoded as the samples come (no WAV in
// between, so an MP3 made from decoded audio depends on no WAV size and leaves no temporary
// WAV behind).
#pragma once
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "OutputFormat.h"
#include "WavWriter.h"

namespace sonivex {

class Mp3Encoder;

// Interleaved samples of `bits` bits each (right-aligned in 32 bits): a lossless source's block.
struct PcmBlock {
    const int32_t* samples = nullptr;
    int64_t frames = 0;  // samples per channel
    int rate = 0;
    int channels = 0;
    int bits = 16;
};

class PcmSink {
public:
    virtual ~PcmSink() = default;
    // Makes the output file; false with error().
    [[nodiscard]] virtual bool open() = 0;
    // Takes interleaved 16-bit samples; false with error().
    [[nodiscard]] virtual bool take(const char* pcm, int64_t bytes, int rate, int channels) = 0;
    // Takes a block of any depth. Sinks that keep the depth (WAV, FLAC) take it as it is; the
    // others get it as 16-bit samples (rounded, or widened for fewer bits).
    [[nodiscard]] virtual bool takeBlock(const PcmBlock& block);
    // Ends the output (a WAV's header, an MP3's last frames); false with error().
    [[nodiscard]] virtual bool finish() = 0;
    // Bytes of PCM taken so far.
    virtual int64_t taken() const = 0;
    const QString& error() const { return error_; }

protected:
    QString error_;
};

// A WAV file (RF64 past the 32-bit sizes); `rate`, `channels` are its format when no sample comes.
class WavSink final : public PcmSink {
public:
    explicit WavSink(QString path, int rate = 0, int channels = 0);
    // The 44-byte header (WavWriter::usePlainHeader), for audio that stays within 4 GB.
    void usePlainHeader() { wav_.usePlainHeader(); }
    bool open() override;
    bool take(const char* pcm, int64_t bytes, int rate, int channels) override;
    bool takeBlock(const PcmBlock& block) override;
    bool finish() override;
    int64_t taken() const override { return wav_.dataBytes(); }

private:
    QString path_;
    WavWriter wav_;
    std::vector<char> packed_;
};

// Interleaved 16-bit samples of a block: rounded from more bits, widened from fewer.
void PackPcm16(const PcmBlock& block, std::vector<int16_t>& out);

// An MP3 file with the stored encoding settings. The encoder opens at the first sample, with
// its rate and channel count; the samples reach it in the pieces LAME asks for.
class Mp3Sink final : public PcmSink {
public:
    explicit Mp3Sink(QString path);
    ~Mp3Sink() override;
    bool open() override;
    bool take(const char* pcm, int64_t bytes, int rate, int channels) override;
    bool finish() override;
    int64_t taken() const override { return taken_; }
    // The LAME code of a failed encoder start or encoding (0 for a file error).
    uint32_t lameCode() const { return lameCode_; }

private:
    [[nodiscard]] bool start(int rate, int channels);
    [[nodiscard]] bool encode(const char* pcm, size_t bytes);
    [[nodiscard]] bool lameFailed(uint32_t code);

    QString path_;
    std::unique_ptr<Mp3Encoder> encoder_;
    std::vector<char> piece_;  // samples waiting for a whole piece
    size_t pieceBytes_ = 0;
    int64_t taken_ = 0;
    uint32_t lameCode_ = 0;
};

// The writer of `format` for the file `path`: decoded audio becomes that format through it.
[[nodiscard]] std::unique_ptr<PcmSink> MakePcmSink(OutputFormat format, const QString& path);

}  // namespace sonivex
