// One MP3 encoding over the encoder-stream interface (modLAME): a LAME stream opened with the
// stored encoding settings, fed 16-bit PCM in pieces of any length, flushed into the output
// file, and the stream's information frame (with the encoder delay and padding, CBR or VBR)
// written over the first frame's place. The stream is closed and the file
// closed on every path (RAII); a caller that gives up removes the file itself.
//
//   Mp3Encoder enc;
//   if (const uint32_t rc = enc.open(rate, channels)) ... LameErrorText(rc);
//   if (!enc.create(path)) ... enc.fileError();
//   while (...) if (!enc.encode(pcm, samples)) ... enc.lameCode() or enc.fileError();
//   if (!enc.finish()) ... enc.fileError();
#pragma once
#include <QString>

#include <cstdint>
#include <vector>

#include "clsFileIo.h"
#include "modLAME.h"

namespace sonivex {

class Mp3Encoder {
public:
    Mp3Encoder() = default;
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    // Loads the stored settings and opens a stream for PCM of `rate` Hz and `channels`; the
    // interface's code (BE_ERR_SUCCESSFUL = 0).
    [[nodiscard]] uint32_t open(int rate, int channels);
    // Creates the output file; false with fileError().
    [[nodiscard]] bool create(const QString& path);

    // The interleaved samples (over all channels) one piece of LAME's input holds.
    uint32_t samplesPerChunk() const { return samplesPerChunk_; }

    // Encodes `samples` interleaved 16-bit samples (over all channels). False on a LAME error
    // (lameCode() non-zero) or a write error (fileError()).
    [[nodiscard]] bool encode(const int16_t* pcm, uint32_t samples);
    // Flushes the last frames, writes the information frame and closes the file.
    // False when the file could not be written (fileError()).
    [[nodiscard]] bool finish();

    uint32_t lameCode() const { return lameCode_; }
    const QString& fileError() const { return fileError_; }

private:
    [[nodiscard]] bool writeOut(uint32_t bytes, bool now);
    [[nodiscard]] bool writeInfoFrame();
    void closeStream();

    HBE_STREAM stream_ = 0;
    bool streamOpen_ = false;
    uint32_t samplesPerChunk_ = 0;
    clsFileIo file_;
    QString path_;
    std::vector<uint8_t> frames_;   // LAME's output of one piece
    std::vector<uint8_t> pending_;  // frames waiting for one larger write
    uint32_t lameCode_ = BE_ERR_SUCCESSFUL;
    QString fileError_;
};

}  // namespace sonivex
