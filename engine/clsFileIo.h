// Raw file access for the encode step and the rip job, the canonical 44-byte WAV header,
// and reading a WAV file's format.
#pragma once
#include <QString>
#include <cstdint>

#include "UniqueFd.h"

namespace sonivex {

// One file on one operating-system handle. Opening never truncates; every failure shows only
// in a false result (and errorText()).
class clsFileIo {
public:
    enum class Access { ReadWrite, ReadOnly };

    clsFileIo() = default;
    ~clsFileIo();
    clsFileIo(const clsFileIo&) = delete;
    clsFileIo& operator=(const clsFileIo&) = delete;

    // ReadWrite opens an existing file with its content in place (position 0) or creates a
    // missing one; ReadOnly opens an existing file for reading only.
    [[nodiscard]] bool OpenFile(const QString& fileName, Access access = Access::ReadWrite);
    // Reads up to `count` bytes; the number read goes to bytesTransferred(). True also when
    // fewer bytes (or none, at the end) were available.
    [[nodiscard]] bool ReadBytes(void* buffer, uint32_t count);
    // Writes all `count` bytes; false on any failure (full disk and so on).
    [[nodiscard]] bool WriteBytes(const void* buffer, uint32_t count);
    [[nodiscard]] bool FlushBuffers();
    [[nodiscard]] bool CloseFile();
    // Writes the 44-byte header of 16-bit stereo 44100 Hz PCM at the current position.
    [[nodiscard]] bool writeWavHeader(uint32_t dataLength);
    [[nodiscard]] bool Seek(int64_t offset);

    bool isOpen() const { return fd_.valid() && !name_.isEmpty(); }
    const QString& fileName() const { return name_; }
    uint32_t bytesTransferred() const { return transferred_; }
    bool lastResult() const { return lastResult_; }
    // The system's text for the last failure.
    const QString& errorText() const { return error_; }

private:
    void fail();
    UniqueFd fd_;
    QString name_;
    uint32_t transferred_ = 0;
    bool lastResult_ = false;
    QString error_;
};

// The 44-byte canonical header as a record.
struct WavHeader {
    char riff[4];
    uint32_t chunkSize;
    char wave[4];
    char fmt[4];
    uint32_t fmtSize;
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    char data[4];
    uint32_t dataSize;
};
static_assert(sizeof(WavHeader) == 44, "the WAV header record must be 44 bytes");

// The canonical header bytes for 16-bit PCM.
QByteArray makeWavHeader(uint32_t dataLength, uint16_t channels = 2, uint32_t sampleRate = 44100);

// Reads the first 44 bytes of `path` into `header` (zero-filled when shorter or missing);
// true when they begin with "RIFF".
[[nodiscard]] bool ReadWavHeader(const QString& path, WavHeader& header);

// A WAV file's format and where its PCM lies, from its RIFF or RF64 chunks ("fmt " and "data";
// other chunks are skipped).
struct WavFormat {
    QString error;            // empty when the file is 16-bit PCM the encoder can take
    uint16_t formatTag = 0;   // 1 PCM, 3 IEEE float, 0xFFFE extensible
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    int64_t dataOffset = 0;   // file offset of the first PCM byte
    int64_t dataLength = 0;   // PCM bytes, limited to what the file holds
    int64_t declaredLength = 0;  // PCM bytes as the data chunk's header gives them
};

// The sample rates the encoder takes.
inline constexpr uint32_t kMinWavRate = 8000;
inline constexpr uint32_t kMaxWavRate = 48000;

// Reads the chunks of `path` (a regular file only). Errors: a rate outside kMinWavRate to
// kMaxWavRate, the file cannot be read, it is not a RIFF/WAVE file,
// or it is not 16-bit PCM with one or two channels ("unsupported WAV format: 24-bit").
[[nodiscard]] WavFormat ReadWavFormat(const QString& path);

// Removes the partial output of a failed step: only a regular file (never a device or a
// folder that happened to be named as the output).
void RemovePartialFile(const QString& path);

}  // namespace sonivex
