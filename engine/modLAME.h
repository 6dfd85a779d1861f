// The encoder-stream interface over libmp3lame: initialise a stream from the 332-byte
// configuration record, encode chunks of interleaved 16-bit PCM, flush, close, and write the
// VBR header into the finished file. Codes are those of the interface (0 = success).
#pragma once
#include <cstdint>

#include "EncoderSettings.h"

namespace sonivex {

using HBE_STREAM = uint32_t;

enum : uint32_t {
    BE_ERR_SUCCESSFUL = 0,
    BE_ERR_INVALID_FORMAT = 1,
    BE_ERR_INVALID_FORMAT_PARAMETERS = 2,
    BE_ERR_NO_MORE_HANDLES = 3,
    BE_ERR_INVALID_HANDLE = 4,
    BE_ERR_BUFFER_TOO_SMALL = 5,
};

// Opens a stream. `samplesPerChunk` receives the number of 16-bit samples (over all channels)
// each beEncodeChunk should get; `outputBufferSize` the bytes an output buffer needs.
// `inputChannels` is the PCM's channel count; 0 takes it from the mode (1 for mono, else 2).
// Refuses (BE_ERR_INVALID_FORMAT_PARAMETERS) settings LAME refuses and bit rates the MPEG
// version of the output rate does not have.
[[nodiscard]] uint32_t beInitStream(const LameConfig& config, uint32_t* samplesPerChunk, uint32_t* outputBufferSize,
                      HBE_STREAM* stream, int inputChannels = 0);
// Encodes `samples` 16-bit samples (over all channels, interleaved); `outBytes` receives the
// number of MP3 bytes written to `output`.
[[nodiscard]] uint32_t beEncodeChunk(HBE_STREAM stream, uint32_t samples, const int16_t* pcm, uint8_t* output,
                       uint32_t* outBytes);
// Flushes the last frames.
[[nodiscard]] uint32_t beDeinitStream(HBE_STREAM stream, uint8_t* output, uint32_t* outBytes);
// The stream's information frame (Info or Xing header with the encoder's delay, padding and
// exact length), for the place at the start of the stream, after beDeinitStream. `outBytes`
// receives its length (0 when the stream has none).
[[nodiscard]] uint32_t beLameTagFrame(HBE_STREAM stream, uint8_t* output, uint32_t size, uint32_t* outBytes);
// Ends the stream. A VBR stream's state is kept for beWriteVBRHeader until the next stream.
[[nodiscard]] uint32_t beCloseStream(HBE_STREAM stream);
// Writes the VBR header frame of the last closed VBR stream into the finished file at `path`.
[[nodiscard]] uint32_t beWriteVBRHeader(const char* path);

}  // namespace sonivex
