#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "../quavex.h"
#include "FileModules.h"

namespace quavex {
namespace {

enum Format { kRaw = 0, kWav = 1, kAiff = 2, kSun = 3 };

struct FileOutput {
    char* name;
    ModuleNode* node;
    Decoder* decoder;
    FILE* file;
    char* buffer;  // the file's write buffer, owned here
    bool isStdout;
    uint32_t dataBytes;
    int sampleRate;
    int channels;
    int format;
    bool headerWritten;
    const char* fileName;  // the name after the prefix
    bool failed;           // a write went wrong: the file is incomplete
    int error;             // errno of the first failure
};

void put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

int probe(const char*) { return 0; }

void copyField(char* dst, size_t dstSize, const char* src) {
    std::strncpy(dst, src, dstSize - 1);
    dst[dstSize - 1] = 0;
}

int query(ModuleInfo* info, int flags) {
    if (!info) return QUAVEX_E_PARAM;
    static const char* const kDevices[3][2] = {{"*, or raw:*", "file name (raw PCM format)"},
                                               {"wav:*", "file name (WAV format)"},
                                               {"-", "standard output"}};
    if (flags & kQueryName) {
        copyField(info->name, sizeof info->name, "Output To File");
        copyField(info->description, sizeof info->description, "Version 1.2");
    }
    if (flags & kQueryDeviceCount) info->index = 3;
    if (flags & kQueryDevice) {
        if (info->index < 0 || info->index > 2) return QUAVEX_E_PARAM;
        copyField(info->name, sizeof info->name, kDevices[info->index][0]);
        copyField(info->description, sizeof info->description, kDevices[info->index][1]);
    }
    if (flags & kQueryDeviceFlags) info->deviceFlags = 0;
    return 0;
}

int create(void** instance, const char* name, ModuleNode* node, Decoder* decoder) {
    if (!instance || !name || !*name) {
        report(decoder, node ? node->id : 0, "internal error", "null params or null/empty output name");
        return QUAVEX_E_PARAM;
    }
    FileOutput* out = static_cast<FileOutput*>(std::calloc(1, sizeof(FileOutput)));
    if (!out) return QUAVEX_E_NOMEM;
    out->name = copyText(name);
    if (!out->name) {
        std::free(out);
        return QUAVEX_E_NOMEM;
    }
    out->node = node;
    out->decoder = decoder;
    *instance = out;
    return 0;
}

int close(void* instance);

int destroy(void* instance) {
    FileOutput* out = static_cast<FileOutput*>(instance);
    if (!out) return 0;
    if (out->file) close(out);
    std::free(out->name);
    std::free(out);
    return 0;
}

int open(void* instance) {
    FileOutput* out = static_cast<FileOutput*>(instance);
    out->dataBytes = 0;
    out->headerWritten = false;
    out->failed = false;
    out->error = 0;
    out->sampleRate = 44100;
    out->channels = 2;
    const char* fileName = out->name;
    static const struct {
        const char* prefix;
        int format;
    } kPrefixes[] = {{"raw:", kRaw}, {"wav:", kWav}, {"aiff:", kAiff}, {"sun:", kSun}};
    out->format = kRaw;
    for (const auto& p : kPrefixes) {
        size_t n = std::strlen(p.prefix);
        if (std::strncmp(out->name, p.prefix, n) == 0) {
            out->format = p.format;
            fileName = out->name + n;
            break;
        }
    }
    if (std::strcmp(fileName, "-") == 0) {
        out->file = stdout;
        out->isStdout = true;
        return 0;
    }
    out->fileName = fileName;
    out->file = std::fopen(fileName, "wb");
    if (!out->file) {
        int err = errno;
        if (err == EACCES || err == EPERM) {
            report(out->decoder, out->node->id, "cannot open output file", "permission denied");
            return QUAVEX_E_ACCESS;
        }
        report(out->decoder, out->node->id, "cannot open output file", std::strerror(err));
        return QUAVEX_E_OPEN;
    }
    // Large writes: a frame is at most 4608 bytes, the default buffer about as small. The
    // C library sizes a buffer it allocates itself by the file system's block size whatever
    // size is asked for, so the buffer is given.
    constexpr size_t kBufferSize = 32 * 1024;
    out->buffer = static_cast<char*>(std::malloc(kBufferSize));
    if (out->buffer) std::setvbuf(out->file, out->buffer, _IOFBF, kBufferSize);
    return 0;
}

void noteFailure(FileOutput* out) {
    if (!out->failed) out->error = errno ? errno : EIO;
    out->failed = true;
}

void writeHeader(FileOutput* out) {
    if (out->format != kWav) return;  // AIFF and Sun outputs carry no header
    unsigned char header[44];
    makeWavHeader(header, out->dataBytes, out->channels, out->sampleRate);
    if (std::fwrite(header, 1, sizeof header, out->file) != sizeof header) noteFailure(out);
}

int write(void* instance, const void* buffer, int bytes, int, int channels, int rate) {
    FileOutput* out = static_cast<FileOutput*>(instance);
    if (!out->file || bytes < 0) return 0;
    if (!out->headerWritten) {
        out->channels = channels;
        out->sampleRate = rate;
        writeHeader(out);
        out->headerWritten = true;
    }
    if (std::fwrite(buffer, 1, static_cast<size_t>(bytes), out->file) != static_cast<size_t>(bytes)) {
        noteFailure(out);
        return 0;
    }
    out->dataBytes += static_cast<uint32_t>(bytes);
    return bytes;
}

// Finishes the header and closes. Any failed write, header or close (a full disk shows only
// here, when the buffer is flushed) makes the output an error: the incomplete file is
// removed, so that no truncated WAV with a header claiming more data is left behind.
int close(void* instance) {
    FileOutput* out = static_cast<FileOutput*>(instance);
    if (!out->file) return 0;
    if (out->format != kRaw && !out->isStdout) {
        if (std::fseek(out->file, 0, SEEK_SET) == 0) writeHeader(out);
        else noteFailure(out);
    }
    if (std::fflush(out->file) != 0 || std::ferror(out->file)) noteFailure(out);
    bool regular = false;
    if (!out->isStdout) {
        struct stat st;
        regular = ::fstat(fileno(out->file), &st) == 0 && S_ISREG(st.st_mode);
        if (std::fclose(out->file) != 0) noteFailure(out);
    }
    out->file = nullptr;
    std::free(out->buffer);
    out->buffer = nullptr;
    const bool toStdout = out->isStdout;
    out->isStdout = false;
    if (!out->failed) return 0;
    if (!toStdout && regular) ::unlink(out->fileName);
    report(out->decoder, out->node->id, "cannot write output file", std::strerror(out->error));
    return QUAVEX_E_OPEN;
}

const OutputModule kModule = {kModuleVersion, probe,   query,   create,  destroy, open,    close,
                              write,          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

const OutputModule& fileOutputModule() { return kModule; }

void makeWavHeader(unsigned char* h, uint32_t dataBytes, int channels, int sampleRate) {
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, dataBytes + 36);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, static_cast<uint32_t>(channels));
    put32(h + 24, static_cast<uint32_t>(sampleRate));
    put32(h + 28, static_cast<uint32_t>(sampleRate * channels * 2));
    put16(h + 32, static_cast<uint32_t>(channels * 2));
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}

}  // namespace quavex
