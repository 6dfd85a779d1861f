#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../quavex.h"
#include "FileModules.h"

namespace quavex {
namespace {

struct FileInput {
    char* name;
    ModuleNode* node;
    Decoder* decoder;
    FILE* file;
    bool isStdin;
};

int probe(const char*) { return 0; }

void copyField(char* dst, size_t dstSize, const char* src) {
    std::strncpy(dst, src, dstSize - 1);
    dst[dstSize - 1] = 0;
}

int query(ModuleInfo* info, int flags) {
    if (!info) return QUAVEX_E_PARAM;
    if (flags & kQueryName) {
        copyField(info->name, sizeof info->name, "Input From File");
        copyField(info->description, sizeof info->description, "Version 1.2");
    }
    if (flags & kQueryDeviceCount) info->index = 2;
    if (flags & kQueryDevice) {
        if (info->index == 0) {
            copyField(info->name, sizeof info->name, "*");
            copyField(info->description, sizeof info->description, "any file name");
        } else if (info->index == 1) {
            copyField(info->name, sizeof info->name, "-");
            copyField(info->description, sizeof info->description, "standard input");
        } else {
            return QUAVEX_E_PARAM;
        }
    }
    if (flags & kQueryDeviceFlags) info->deviceFlags = 0;
    return 0;
}

int create(void** instance, const char* name, ModuleNode* node, Decoder* decoder) {
    if (!instance || !name || !*name) {
        report(decoder, node ? node->id : 0, "internal error", "null params or null/empty input name");
        return QUAVEX_E_PARAM;
    }
    FileInput* in = static_cast<FileInput*>(std::calloc(1, sizeof(FileInput)));
    if (!in) return QUAVEX_E_NOMEM;
    in->name = copyText(name);
    if (!in->name) {
        std::free(in);
        return QUAVEX_E_NOMEM;
    }
    in->node = node;
    in->decoder = decoder;
    *instance = in;
    return 0;
}

int destroy(void* instance) {
    FileInput* in = static_cast<FileInput*>(instance);
    if (!in) return 0;
    if (in->file && !in->isStdin) std::fclose(in->file);
    std::free(in->name);
    std::free(in);
    return 0;
}

// Trims trailing spaces of a field of `width` bytes into a terminated text.
void tagText(const unsigned char* field, int width, char* out) {
    std::memcpy(out, field, width);
    out[width] = 0;
    int n = static_cast<int>(std::strlen(out));
    while (n > 0 && out[n - 1] == ' ') out[--n] = 0;
}

void readId3v1(FileInput* in) {
    if (std::fseek(in->file, -128, SEEK_END) != 0) {
        std::fseek(in->file, 0, SEEK_SET);
        return;
    }
    unsigned char tag[128];
    if (std::fread(tag, 1, 128, in->file) == 128 && std::memcmp(tag, "TAG", 3) == 0) {
        Decoder* d = in->decoder;
        char text[31];
        tagText(tag + 3, 30, text);
        d->services.setStreamText(d, "id3/title", text);
        tagText(tag + 33, 30, text);
        d->services.setStreamText(d, "id3/artist", text);
        tagText(tag + 63, 30, text);
        d->services.setStreamText(d, "id3/album", text);
        tagText(tag + 93, 4, text);
        d->services.setStreamText(d, "id3/year", text);
        tagText(tag + 97, 30, text);
        d->services.setStreamText(d, "id3/comment", text);
        d->services.setStreamValue(d, "id3/genre", static_cast<int8_t>(tag[127]));
    }
    std::fseek(in->file, 0, SEEK_SET);
}

int open(void* instance) {
    FileInput* in = static_cast<FileInput*>(instance);
    if (std::strcmp(in->name, "-") == 0) {
        in->file = stdin;
        in->isStdin = true;
        return 0;
    }
    // Opened without blocking and tested on the open descriptor: a FIFO, a device or a
    // folder under the name is refused at once instead of blocking or streaming forever.
    const int fd = ::open(in->name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT) {
            report(in->decoder, in->node->id, "cannot open input file", "file not found");
            return QUAVEX_E_NOT_FOUND;
        }
        if (err == EACCES || err == EPERM) {
            report(in->decoder, in->node->id, "cannot open input file", "permission denied");
            return QUAVEX_E_ACCESS;
        }
        report(in->decoder, in->node->id, "cannot open input file", std::strerror(err));
        return QUAVEX_E_OPEN;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        report(in->decoder, in->node->id, "cannot open input file", folder ? "is a directory" : "not a regular file");
        return QUAVEX_E_OPEN;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    in->file = ::fdopen(fd, "rb");
    if (!in->file) {
        int err = errno;
        ::close(fd);
        report(in->decoder, in->node->id, "cannot open input file", std::strerror(err));
        return QUAVEX_E_OPEN;
    }
    size_t len = std::strlen(in->name);
    if (len > 4 && std::strcmp(in->name + len - 4, ".mp3") == 0) readId3v1(in);
    return 0;
}

int close(void* instance) {
    FileInput* in = static_cast<FileInput*>(instance);
    if (in->file && !in->isStdin) std::fclose(in->file);
    in->file = nullptr;
    in->isStdin = false;
    return 0;
}

int read(void* instance, void* buffer, int count) {
    FileInput* in = static_cast<FileInput*>(instance);
    if (!in->file || count < 0) return 0;
    size_t n = std::fread(buffer, 1, static_cast<size_t>(count), in->file);
    return n == static_cast<size_t>(count) ? count : 0;
}

int seek(void* instance, int64_t offset) {
    FileInput* in = static_cast<FileInput*>(instance);
    if (!in->file || in->isStdin) return QUAVEX_E_SEEK;
    return fseeko(in->file, static_cast<off_t>(offset), SEEK_SET) == 0 ? 0 : QUAVEX_E_SEEK;
}

int capabilities(void* instance) {
    FileInput* in = static_cast<FileInput*>(instance);
    return in->file && !in->isStdin ? 1 : 0;
}

int64_t size(void* instance) {
    FileInput* in = static_cast<FileInput*>(instance);
    if (!in->file || in->isStdin) return 0;
    struct stat st;
    if (::fstat(fileno(in->file), &st) != 0) return 0;
    return static_cast<int64_t>(st.st_size);
}

const InputModule kModule = {kModuleVersion, probe, query, create, destroy, open, close,
                             read,           seek,  capabilities, size, nullptr};

}  // namespace

const InputModule& fileInputModule() { return kModule; }

}  // namespace quavex
