// quavex-decode [--raw] INPUT OUTPUT: decodes an MPEG audio file to WAV (or raw PCM)
// through the library's exports, the same way the program's whole-file decode does.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "quavex.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void removeRegularFile(const char* name) {
    struct stat st;
    if (std::strcmp(name, "-") != 0 && ::lstat(name, &st) == 0 && S_ISREG(st.st_mode)) ::unlink(name);
}

}  // namespace

int main(int argc, char** argv) {
    bool raw = false;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--raw") == 0) {
        raw = true;
        ++arg;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: quavex-decode [--raw] INPUT OUTPUT\n");
        return 2;
    }
    const char* input = argv[arg];
    // The output module's device name: the file name after a format prefix.
    const size_t nameBytes = std::strlen(argv[arg + 1]) + 5;
    char* output = static_cast<char*>(std::malloc(nameBytes));
    if (!output) {
        std::fprintf(stderr, "quavex-decode: out of memory\n");
        return 1;
    }
    std::snprintf(output, nameBytes, "%s%s", raw ? "raw:" : "wav:", argv[arg + 1]);

    if (CreateDecoder() != 0) {
        std::free(output);
        std::fprintf(stderr, "quavex-decode: out of memory\n");
        return 1;
    }
    RegisterInputModule();
    RegisterOutputModule();
    errno = 0;
    if (Mp3InputOpen(input) != 0) {
        std::free(output);
        DeleteDecoder();
        std::fprintf(stderr, "quavex-decode: cannot open input file %s: %s\n", input,
                     errno ? std::strerror(errno) : "not a regular file");
        return 1;
    }
    errno = 0;
    const int opened = WaveOutputOpen(output);
    std::free(output);
    if (opened != 0) {
        Mp3InputClose();
        DeleteDecoder();
        std::fprintf(stderr, "quavex-decode: cannot open output file %s: %s\n", argv[arg + 1],
                     errno ? std::strerror(errno) : "cannot be written");
        return 1;
    }
    long frames = 0;
    int rc;
    while ((rc = Mp3DecodePlay()) == 0 || rc == QUAVEX_E_DAMAGED)
        if (rc == 0) ++frames;
    Mp3InputClose();
    // The output module removes a file whose writes failed and reports it here.
    const int closed = WaveOutputClose();
    DeleteDecoder();
    if (closed != 0) {
        std::fprintf(stderr, "quavex-decode: cannot write %s: %s\n", argv[arg + 1],
                     errno ? std::strerror(errno) : "write failed");
        return 1;
    }
    if (frames == 0) {
        // A header without audio would pass for a result.
        removeRegularFile(argv[arg + 1]);
        std::fprintf(stderr, "quavex-decode: no audio frame found in %s\n", input);
        return 1;
    }
    return 0;
}
