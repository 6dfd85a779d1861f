// quavex-decode [--raw] [--gapless] INPUT OUTPUT: decodes an MPEG audio file to WAV (or raw
// PCM). By default through the library's exports, the same way the program's whole-file
// decode did before gapless decoding: every frame, the information frame as one frame of
// silence. With --gapless through the library's internals on a decoder of the tool's own,
// dropping the information frame, the encoder and decoder delay and the padding; it says on
// standard error what it dropped.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "quavex.h"
#include "FileModules.h"
#include "Framework.h"
#include "MpegCodec.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void removeRegularFile(const char* name) {
    struct stat st;
    if (std::strcmp(name, "-") != 0 && ::lstat(name, &st) == 0 && S_ISREG(st.st_mode)) ::unlink(name);
}

// The steps of a decoding: the exports, or the internals with gapless decoding asked for.
struct Decoding {
    int (*create)();
    int (*openInput)(const char* name);
    int (*openOutput)(const char* name);
    int (*decodeFrame)();
    int (*closeInput)();
    int (*closeOutput)();
    int (*destroy)();
};

const Decoding kExports = {CreateDecoder, Mp3InputOpen, WaveOutputOpen, Mp3DecodePlay, Mp3InputClose, WaveOutputClose,
                           DeleteDecoder};

quavex::Decoder* g_own = nullptr;

int openOwn(int kind, const char* name) {
    return quavex::openByName(g_own, kind, name) == 0 && quavex::openInstance(g_own, kind) == 0 ? 0 : 1;
}

const Decoding kGapless = {
    [] {
        g_own = quavex::createDecoder();
        if (!g_own) return 1;
        quavex::registerModule(g_own, quavex::kCodec, &quavex::mpegCodecModule());
        quavex::registerModule(g_own, quavex::kInput, &quavex::fileInputModule());
        quavex::registerModule(g_own, quavex::kOutput, &quavex::fileOutputModule());
        return g_own->services.setDecoderValue(g_own, quavex::kGaplessValue, 1) == 0 ? 0 : 1;
    },
    [](const char* name) { return openOwn(quavex::kInput, name); },
    [](const char* name) { return openOwn(quavex::kOutput, name); },
    [] { return quavex::decodeToOutput(g_own); },
    [] { return quavex::closeInstance(g_own, quavex::kInput); },
    [] { return quavex::closeInstance(g_own, quavex::kOutput); },
    [] {
        quavex::destroyDecoder(g_own);
        g_own = nullptr;
        return 0;
    },
};

// What the gapless decoding of the open input drops, on standard error.
void tellTrim(const char* input) {
    const quavex::PropertyList& stream = *g_own->status->properties;
    int32_t info = 0, leading = 0, exact = -1;
    if (stream.getValue(quavex::kGaplessInfoFrame, &info) != 0 || !info) {
        std::fprintf(stderr, "quavex-decode: gapless: %s has no information frame; every frame decoded\n", input);
        return;
    }
    stream.getValue(quavex::kGaplessLeading, &leading);
    stream.getValue(quavex::kGaplessSamples, &exact);
    if (exact < 0)
        std::fprintf(stderr, "quavex-decode: gapless: information frame skipped; no encoder delay recorded\n");
    else
        std::fprintf(stderr,
                     "quavex-decode: gapless: information frame skipped, %d samples dropped at the start "
                     "(encoder and decoder delay), %d samples kept, padding dropped\n",
                     leading, exact);
}

}  // namespace

int main(int argc, char** argv) {
    bool raw = false, gapless = false;
    int arg = 1;
    for (; arg < argc; ++arg) {
        if (std::strcmp(argv[arg], "--raw") == 0) raw = true;
        else if (std::strcmp(argv[arg], "--gapless") == 0) gapless = true;
        else break;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: quavex-decode [--raw] [--gapless] INPUT OUTPUT\n");
        return 2;
    }
    const Decoding& api = gapless ? kGapless : kExports;
    const char* input = argv[arg];
    // The output module's device name: the file name after a format prefix.
    const size_t nameBytes = std::strlen(argv[arg + 1]) + 5;
    char* output = static_cast<char*>(std::malloc(nameBytes));
    if (!output) {
        std::fprintf(stderr, "quavex-decode: out of memory\n");
        return 1;
    }
    std::snprintf(output, nameBytes, "%s%s", raw ? "raw:" : "wav:", argv[arg + 1]);

    if (api.create() != 0) {
        std::free(output);
        api.destroy();
        std::fprintf(stderr, "quavex-decode: out of memory\n");
        return 1;
    }
    if (!gapless) {
        RegisterInputModule();
        RegisterOutputModule();
    }
    errno = 0;
    if (api.openInput(input) != 0) {
        std::free(output);
        api.destroy();
        std::fprintf(stderr, "quavex-decode: cannot open input file %s: %s\n", input,
                     errno ? std::strerror(errno) : "not a regular file");
        return 1;
    }
    errno = 0;
    const int opened = api.openOutput(output);
    std::free(output);
    if (opened != 0) {
        api.closeInput();
        api.destroy();
        std::fprintf(stderr, "quavex-decode: cannot open output file %s: %s\n", argv[arg + 1],
                     errno ? std::strerror(errno) : "cannot be written");
        return 1;
    }
    if (gapless) tellTrim(input);
    long frames = 0;
    int rc;
    while ((rc = api.decodeFrame()) == 0 || rc == QUAVEX_E_DAMAGED)
        if (rc == 0) ++frames;
    api.closeInput();
    // The output module removes a file whose writes failed and reports it here.
    const int closed = api.closeOutput();
    api.destroy();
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
