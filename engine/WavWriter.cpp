/*
 * Streams PCM into a WAV file through a 256 KB buffer and writes the final header last. open()
 * reserves the header by putting header() at the start of the buffer; write() appends PCM and
 * flushes when the buffer fills; finish() flushes and overwrites the header at offset 0 with the
 * real sizes. In plain mode the header is the short RIFF form and data past 4 GB is refused;
 * otherwise a JUNK chunk holds room for ds64, so a file past the limit becomes RF64 without moving
 * its data.
 */
#include "WavWriter.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sonivex {

namespace {

constexpr int kDs64Body = 28;  // RIFF size, data size, sample count (64 bits each), table length
constexpr qsizetype kBufferBytes = 256 * 1024;
// When nonzero, it replaces the 4 GB limits in write() and header(), so the limit paths can be
// reached with small data.
uint64_t g_plainLimitForTesting = 0;

void put16(char* p, uint32_t v) {
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
}
void put32(char* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}
void put64(char* p, uint64_t v) {
    put32(p, uint32_t(v & 0xFFFFFFFFu));
    put32(p + 4, uint32_t(v >> 32));
}

// Writes all n bytes, retrying on EINTR and on short writes. With at < 0 it writes at the file
// position; otherwise it writes at that absolute offset without moving the position, as finish()
// does for the header.
bool writeAll(int fd, const char* p, qsizetype n, off_t at) {
    while (n > 0) {
        const ssize_t done = at < 0 ? ::write(fd, p, size_t(n)) : ::pwrite(fd, p, size_t(n), at);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += done;
        n -= done;
        if (at >= 0) at += done;
    }
    return true;
}

}  // namespace

// The RIFF size field holds everything after its own 8 bytes: the header's other 72 and the PCM.
uint64_t wavPlainLimit() { return 0xFFFFFFFFull - (kWavHeaderBytes - 8); }

void setWavPlainLimitForTesting(uint64_t bytes) { g_plainLimitForTesting = bytes; }

bool WavWriter::open(const QString& path) {
    path_ = path;
    dataBytes_ = 0;
    error_.clear();
    // O_NOFOLLOW refuses a symbolic link at the path; O_TRUNC empties an existing file.
    fd_.reset(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd_) return fail(errno);
    buffer_ = header();  // the reserved header; rewritten by finish()
    buffer_.reserve(kBufferBytes);
    return true;
}

void WavWriter::setFormat(int rate, int channels, int bits) {
    rate_ = rate;
    channels_ = channels;
    bits_ = bits;
}

bool WavWriter::write(const char* pcm, int64_t bytes, int rate, int channels) {
    if (!fd_) return false;
    // The first block's format is kept when setFormat() was not called first; later blocks' rate
    // and channels are not compared with it.
    if (rate_ == 0) setFormat(rate, channels);
    const uint64_t plainRoom = g_plainLimitForTesting ? g_plainLimitForTesting : 0xFFFFFFFFull - (kWavPlainHeaderBytes - 8);
    // Checked before appending, so a plain file never holds more than its 32-bit size fields can
    // state. The descriptor is dropped, so every later write or finish returns false.
    if (plain_ && uint64_t(dataBytes_ + bytes) > plainRoom) {
        if (error_.isEmpty()) error_ = QStringLiteral("cannot write %1: the audio passes the 4 GB a WAV file can hold").arg(path_);
        fd_.reset();
        return false;
    }
    buffer_.append(pcm, qsizetype(bytes));
    dataBytes_ += bytes;
    // Flushes only once the buffer reaches 256 KB; the first flush also writes the reserved
    // header.
    return buffer_.size() < kBufferBytes || flush();
}

bool WavWriter::flush() {
    if (!writeAll(fd_.get(), buffer_.constData(), buffer_.size(), -1)) return fail(errno);
    buffer_.clear();
    return true;
}

bool WavWriter::finish() {
    if (!fd_) return false;
    if (!flush()) return false;
    const QByteArray h = header();
    if (!writeAll(fd_.get(), h.constData(), h.size(), 0)) return fail(errno);
    // A nonzero code from closing counts as a failure too.
    if (const int code = fd_.close()) return fail(code);
    return true;
}

// Only the first error message is kept, and a zero code becomes EIO so the message always names a
// reason. The descriptor is closed, so later calls return false.
bool WavWriter::fail(int code) {
    if (error_.isEmpty())
        error_ = QStringLiteral("cannot write %1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(code ? code : EIO)));
    fd_.reset();
    return false;
}

// Bytes per sample frame, with bits rounded up to whole bytes; e.g. 16-bit stereo is 4 and 24-bit
// mono is 3. With no channel count yet, two channels are assumed.
int WavWriter::blockAlign() const { return (bits_ + 7) / 8 * (channels_ > 0 ? channels_ : 2); }

// The "fmt " chunk and the data chunk's header (32 bytes) at `p`.
void WavWriter::putFormatAndData(char* p, uint32_t dataSize) const {
    const int channels = channels_ > 0 ? channels_ : 2;
    const int rate = rate_ > 0 ? rate_ : 44100;
    std::memcpy(p, "fmt ", 4);
    put32(p + 4, 16);
    put16(p + 8, 1);
    put16(p + 10, uint32_t(channels));
    put32(p + 12, uint32_t(rate));
    // Byte rate is rate × block align; e.g. 44100 × 4 = 176400.
    put32(p + 16, uint32_t(rate * blockAlign()));
    put16(p + 20, uint32_t(blockAlign()));
    put16(p + 22, uint32_t(bits_));
    std::memcpy(p + 24, "data", 4);
    put32(p + 28, dataSize);
}

QByteArray WavWriter::header() const {
    if (plain_) {
        QByteArray h(kWavPlainHeaderBytes, '\0');
        std::memcpy(h.data(), "RIFF", 4);
        put32(h.data() + 4, uint32_t(dataBytes_ + (kWavPlainHeaderBytes - 8)));
        std::memcpy(h.data() + 8, "WAVE", 4);
        putFormatAndData(h.data() + 12, uint32_t(dataBytes_));
        return h;
    }
    const uint64_t limit = g_plainLimitForTesting ? g_plainLimitForTesting : wavPlainLimit();
    // RF64 is used only when the data exceeds the limit; the RIFF size still counts the whole
    // 80-byte header minus its first 8 bytes.
    const bool rf64 = uint64_t(dataBytes_) > limit;
    const uint64_t riffSize = uint64_t(dataBytes_) + (kWavHeaderBytes - 8);

    QByteArray h(kWavHeaderBytes, '\0');
    char* p = h.data();
    std::memcpy(p, rf64 ? "RF64" : "RIFF", 4);
    // In RF64 the 32-bit size fields hold 0xFFFFFFFF and the real sizes go into ds64; the JUNK
    // chunk has the same 28-byte body, so the layout is the same in both cases.
    put32(p + 4, rf64 ? 0xFFFFFFFFu : uint32_t(riffSize));
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, rf64 ? "ds64" : "JUNK", 4);
    put32(p + 16, kDs64Body);
    if (rf64) {
        put64(p + 20, riffSize);
        put64(p + 28, uint64_t(dataBytes_));
        // The sample count is in frames: data bytes divided by the block align.
        put64(p + 36, uint64_t(dataBytes_) / uint64_t(blockAlign()));
        put32(p + 44, 0);  // no table of other chunks' sizes
    }
    putFormatAndData(p + 48, rf64 ? 0xFFFFFFFFu : uint32_t(dataBytes_));
    return h;
}

}  // namespace sonivex
