// Reading a FLAC file through libFLAC's stream decoder: its stream information, its Vorbis
// comments and its samples block by block. Only a regular file is read. Damage is an error
// naming the file and the reason: a frame whose CRC does not match, a lost frame sync, a
// stream that ends before the samples its header announces, or decoded audio that does not
// match the file's MD5 signature.
//
//   FlacSource in(path);
//   if (!in.open()) ... in.error();
//   PcmBlock block;
//   while (in.next(block)) ... block.samples;
//   if (!in.error().isEmpty()) ...;   // else the stream ended whole
#pragma once
#include <QString>
#include <cstdint>
#include <memory>

#include "FlacFile.h"
#include "PcmSink.h"

namespace sonivex {

struct FlacStreamInfo {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    int64_t totalFrames = 0;  // samples per channel; 0 when the header does not say
};

class FlacSource {
public:
    explicit FlacSource(QString path);
    ~FlacSource();
    FlacSource(const FlacSource&) = delete;
    FlacSource& operator=(const FlacSource&) = delete;

    // Opens the file and reads its metadata; false with error().
    [[nodiscard]] bool open();
    const FlacStreamInfo& info() const { return info_; }
    const VorbisComments& comments() const { return comments_; }

    // The next block of samples (valid until the next call); false at the end of the stream
    // or on a failure (then error() is set). The end also checks the length and the MD5 signature.
    [[nodiscard]] bool next(PcmBlock& block);
    // Samples per channel delivered so far.
    int64_t decodedFrames() const { return decoded_; }
    const QString& error() const { return error_; }

    struct Decoder;

private:
    [[nodiscard]] bool fail(const QString& reason);
    [[nodiscard]] bool endOfStream();
    [[nodiscard]] bool damaged();
    [[nodiscard]] bool processOne();

    QString path_;
    std::unique_ptr<Decoder> decoder_;
    FlacStreamInfo info_;
    VorbisComments comments_;
    int64_t decoded_ = 0;
    int64_t fileBytes_ = 0;
    int64_t callsWithoutFrame_ = 0;
    uint64_t lastPosition_ = 0;
    int stepsInPlace_ = 0;
    bool ended_ = false;
    QString error_;
};

// "FLAC input error: cannot read PATH: REASON", the text of a failed FLAC source.
QString FlacInputError(const QString& path, const QString& reason);

// The playing time of the FLAC file `path` in seconds from its stream information; 0 when
// it cannot be read or does not say.
double FlacSeconds(const QString& path);

// True when `path` names a FLAC file by its extension.
bool IsFlacPath(const QString& path);

}  // namespace sonivex
