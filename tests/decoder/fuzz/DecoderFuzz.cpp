// libFuzzer target: arbitrary bytes as the input file, decoded through the exports to raw
// PCM, with a seek and the queries mixed in. Built by scripts/fuzz-decoder.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "quavex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/quavex-fuzz-" + std::to_string(getpid()) + ".mp3";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    CreateDecoder();
    RegisterInputModule();
    RegisterOutputModule();
    WaveOutputOpen("raw:/dev/null");
    if (Mp3InputOpen(path.c_str()) == 0) {
        int rc;
        int frames = 0;
        while ((rc = Mp3DecodePlay()) == 0 || rc == QUAVEX_E_DAMAGED) {
            if (++frames == 50 && size > 0) SeekToPosition(static_cast<float>(data[0]) / 255.0f);
            if (frames > 5000) break;
            (void)GetCurrentPosition();
            (void)GetCurrentTimeSecond();
        }
        (void)GetBitRate();
        (void)GetMP3TotalTime();
        Mp3InputClose();
    }
    WaveOutputClose();
    DeleteDecoder();
    return 0;
}
