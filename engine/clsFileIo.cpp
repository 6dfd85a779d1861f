/*
 * Wraps one POSIX descriptor in read, write, seek and close calls that report failure through a
 * false result, bytesTransferred(), lastResult() and errorText(), and adds WAV helpers. Those
 * helpers build and write the fixed 44-byte 16-bit header, read those 44 bytes back as a record,
 * walk RIFF or RF64 chunks to find the format and the PCM span, and delete a partial output. The
 * free functions open files through QFile or openRegularFile rather than through clsFileIo. errno
 * is turned into text at the point of failure, so fail() must run before any other call can change
 * errno.
 */
#include "clsFileIo.h"

#include <QFile>
#include <QFileInfo>

#include "RegularFile.h"
#include "mainbas.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sonivex {

namespace {

// strerror's text is decoded with the local 8-bit codec.
QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Little-endian, assembled byte by byte, so the host's byte order does not matter: bytes 44 AC 00
// 00 (hex) give 44100.
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// The inverse of le16 and le32: the lowest byte goes first.
void put16(char* p, uint16_t v) { p[0] = char(v & 0xFF); p[1] = char(v >> 8); }
void put32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

clsFileIo::~clsFileIo() = default;

void clsFileIo::fail() { error_ = systemError(errno); }

bool clsFileIo::OpenFile(const QString& fileName, Access access) {
    // Opening a second file first closes the current one; that close's result is discarded.
    if (fd_) (void)CloseFile();
    const QByteArray path = QFile::encodeName(fileName);
    UniqueFd fd;
    if (access == Access::ReadOnly) {
        // Input: only a regular file, tested on the open descriptor.
        fd = openRegularFileDescriptor(fileName, &error_);
        // The helper's reason is left in error_, and the object stays closed, since any earlier
        // file was closed above.
        if (!fd) return false;
    } else {
        // O_CREAT without O_TRUNC keeps an existing file's content; 0666 is narrowed by the
        // process umask, and O_CLOEXEC keeps the descriptor out of programs started with exec.
        fd.reset(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
        if (!fd) {
            fail();
            return false;
        }
    }
    fd_ = std::move(fd);
    // isOpen() needs both the descriptor and a non-empty name; CloseFile() clears the name.
    name_ = fileName;
    error_.clear();
    return true;
}

bool clsFileIo::ReadBytes(void* buffer, uint32_t count) {
    // When nothing is open, this returns false without touching transferred_ or lastResult_.
    if (!isOpen()) return false;
    auto* p = static_cast<char*>(buffer);
    uint32_t done = 0;
    // read() may return fewer bytes than asked, so it loops: EINTR restarts the call, and 0 ends
    // at end of file with a short count but a true result.
    while (done < count) {
        const ssize_t n = ::read(fd_.get(), p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail();
            // On failure the bytes already read are still reported.
            transferred_ = done;
            return lastResult_ = false;
        }
        if (n == 0) break;
        done += uint32_t(n);
    }
    transferred_ = done;
    return lastResult_ = true;
}

bool clsFileIo::WriteBytes(const void* buffer, uint32_t count) {
    if (!isOpen()) return false;
    const auto* p = static_cast<const char*>(buffer);
    uint32_t done = 0;
    // Loops over short writes until every byte is out, restarting on EINTR; a failure records how
    // many bytes had gone before it.
    while (done < count) {
        const ssize_t n = ::write(fd_.get(), p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail();
            transferred_ = done;
            return lastResult_ = false;
        }
        done += uint32_t(n);
    }
    transferred_ = done;
    return lastResult_ = true;
}

// Data written through the handle is already with the system; what is left to report is a
// failure of the file itself, which close() and fdatasync() would show. A full sync is not
// forced here: it would cost each job a disk flush for no gain in what the user sees.
bool clsFileIo::FlushBuffers() {
    if (!fd_) return lastResult_ = false;
    return lastResult_ = true;
}

bool clsFileIo::CloseFile() {
    if (!isOpen()) return false;
    // The close result is treated as an error number, as fail() treats errno; the name is cleared
    // even on failure, so the object counts as closed.
    const int code = fd_.close();
    if (code != 0) error_ = systemError(code);
    name_.clear();
    return lastResult_ = (code == 0);
}

bool clsFileIo::Seek(int64_t offset) {
    if (!isOpen()) return false;
    // An absolute position; transferred_ and lastResult_ are left as they were.
    if (::lseek(fd_.get(), offset, SEEK_SET) < 0) {
        fail();
        return false;
    }
    return true;
}

QByteArray makeWavHeader(uint32_t dataLength, uint16_t channels, uint32_t sampleRate) {
    QByteArray h(44, '\0');
    char* p = h.data();
    std::memcpy(p, "RIFF", 4);
    // The RIFF size counts everything after its own 8-byte chunk header: 44 − 8 = 36 header bytes
    // plus the data.
    put32(p + 4, dataLength + 36);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    put32(p + 16, 16);
    put16(p + 20, 1);
    put16(p + 22, channels);
    put32(p + 24, sampleRate);
    // For 16-bit samples: byte rate is rate × channels × 2 and block align channels × 2, so 44100
    // Hz stereo gives 176400 and 4.
    put32(p + 28, sampleRate * channels * 2);
    put16(p + 32, uint16_t(channels * 2));
    put16(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    put32(p + 40, dataLength);
    return h;
}

bool clsFileIo::writeWavHeader(uint32_t dataLength) {
    // The default arguments make this the stereo 44100 Hz header.
    const QByteArray h = makeWavHeader(dataLength);
    const bool written = WriteBytes(h.constData(), uint32_t(h.size()));
    // transferred_ is overwritten with 1 or 0 here, so after this call bytesTransferred() is not
    // the header's byte count; the result needs both the write and the flush.
    transferred_ = FlushBuffers() ? 1 : 0;
    return written && lastResult_;
}

bool ReadWavHeader(const QString& path, WavHeader& header) {
    std::memset(&header, 0, sizeof header);
    QFile f;
    if (!openRegularFile(f, path)) return false;
    unsigned char b[44] = {};
    // The read's result is not checked: a file shorter than 44 bytes leaves the rest of `b` zero.
    f.read(reinterpret_cast<char*>(b), 44);
    // Fields are taken at the canonical fixed offsets, with no chunk walk, so they only describe
    // files laid out as makeWavHeader writes them; only "RIFF" decides the result.
    std::memcpy(header.riff, b, 4);
    header.chunkSize = le32(b + 4);
    std::memcpy(header.wave, b + 8, 4);
    std::memcpy(header.fmt, b + 12, 4);
    header.fmtSize = le32(b + 16);
    header.formatTag = le16(b + 20);
    header.channels = le16(b + 22);
    header.sampleRate = le32(b + 24);
    header.bytesPerSecond = le32(b + 28);
    header.blockAlign = le16(b + 32);
    header.bitsPerSample = le16(b + 34);
    std::memcpy(header.data, b + 36, 4);
    header.dataSize = le32(b + 40);
    return std::memcmp(header.riff, "RIFF", 4) == 0;
}

WavFormat ReadWavFormat(const QString& path) {
    WavFormat w;
    QFile f;
    if (!openRegularFile(f, path, &w.error)) return w;
    const qint64 size = f.size();
    unsigned char head[12];
    if (f.read(reinterpret_cast<char*>(head), 12) != 12 ||
        (std::memcmp(head, "RIFF", 4) != 0 && std::memcmp(head, "RF64", 4) != 0) || std::memcmp(head + 8, "WAVE", 4) != 0) {
        w.error = QStringLiteral("not a WAV file: %1").arg(path);
        return w;
    }
    // RF64: the 'ds64' chunk, first, holds the data size when the data chunk's field is full.
    const bool rf64 = std::memcmp(head, "RF64", 4) == 0;
    int64_t ds64DataSize = -1;
    bool haveFormat = false;
    qint64 pos = 12;
    // Each step reads an 8-byte chunk id and length at `pos`; the walk ends at the data chunk, at
    // a failed seek or read, or when fewer than 8 bytes remain.
    while (pos + 8 <= size) {
        unsigned char chunk[8];
        if (!f.seek(pos) || f.read(reinterpret_cast<char*>(chunk), 8) != 8) break;
        const uint32_t length = le32(chunk + 4);
        const qint64 body = pos + 8;
        // In ds64 the RIFF size takes the first 8 bytes and the data size the next 8, low 32 bits
        // first.
        if (rf64 && std::memcmp(chunk, "ds64", 4) == 0 && length >= 16) {
            unsigned char sizes[16];
            if (f.read(reinterpret_cast<char*>(sizes), 16) == 16)
                ds64DataSize = int64_t(le32(sizes + 8)) | int64_t(le32(sizes + 12)) << 32;
        } else if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[40] = {};
            // Up to 40 bytes of the chunk are read; fewer than the 16 that hold tag, channels,
            // rate and bits is a damaged chunk.
            if (length < 16 || f.read(reinterpret_cast<char*>(fmt), std::min<qint64>(length, 40)) < 16) {
                w.error = QStringLiteral("not a WAV file: %1 (damaged format chunk)").arg(path);
                return w;
            }
            w.formatTag = le16(fmt);
            w.channels = le16(fmt + 2);
            w.sampleRate = le32(fmt + 4);
            w.bitsPerSample = le16(fmt + 14);
            // The extensible format names its real format in the first two bytes of its GUID.
            if (w.formatTag == 0xFFFE && length >= 26) w.formatTag = le16(fmt + 24);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk before any format chunk ends the walk, and is reported below as a
            // missing format chunk.
            if (!haveFormat) break;
            w.dataOffset = body;
            // The ds64 size counts only in an RF64 file whose data field is 0xFFFFFFFF.
            w.declaredLength = rf64 && length == 0xFFFFFFFFu && ds64DataSize >= 0 ? ds64DataSize : int64_t(length);
            // A length beyond the end of the file (a file still being written, or one
            // whose header was never finished) counts up to the end.
            w.dataLength = std::min<qint64>(w.declaredLength, size - body);
            // A full 32-bit field with no ds64 size behind it is taken to run to the end: in a
            // 1000-byte file with PCM starting at 80, the length is 920.
            if (length == 0xFFFFFFFFu && !(rf64 && ds64DataSize >= 0)) w.dataLength = size - body;
            break;
        }
        pos = body + length + (length & 1);  // chunks are padded to even length
    }
    // A dataOffset of 0 means no data chunk was reached, since PCM can never start at offset 0.
    if (!haveFormat || w.dataOffset == 0) {
        w.error = QStringLiteral("not a WAV file: %1 (no %2 chunk)")
                      .arg(path, haveFormat ? QStringLiteral("data") : QStringLiteral("format"));
        return w;
    }
    // Only the first unmet condition is reported; the fields read stay filled in even when error
    // is set.
    if (w.formatTag == 3) w.error = QStringLiteral("unsupported WAV format: floating point");
    else if (w.formatTag != 1) w.error = QStringLiteral("unsupported WAV format: compressed (format %1)").arg(w.formatTag);
    else if (w.bitsPerSample != 16) w.error = QStringLiteral("unsupported WAV format: %1-bit").arg(w.bitsPerSample);
    else if (w.channels < 1 || w.channels > 2) w.error = QStringLiteral("unsupported WAV format: %1 channels").arg(w.channels);
    else if (w.sampleRate < kMinWavRate || w.sampleRate > kMaxWavRate)
        w.error = QStringLiteral("unsupported WAV format: sample rate %1 Hz (the encoder takes %2 to %3 Hz)")
                      .arg(w.sampleRate).arg(kMinWavRate).arg(kMaxWavRate);
    return w;
}

void RemovePartialFile(const QString& path) {
    const QFileInfo info(path);
    // isFile() follows symbolic links, so the isSymLink() test is what leaves a link alone even
    // when it points to a regular file.
    if (!path.isEmpty() && info.isFile() && !info.isSymLink()) QFile::remove(path);
}

}  // namespace sonivex
