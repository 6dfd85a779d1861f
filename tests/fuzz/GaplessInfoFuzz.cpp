// libFuzzer target: arbitrary bytes as an MP3 stream's first frame, through the information
// frame parser (Xing/Info with the encoder extension, VBRI).
#include <cstddef>
#include <cstdint>

#include "GaplessInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quavex::GaplessInfo info;
    const bool found = quavex::parseGaplessInfo(data, size, info);
    if (found != info.infoFrame) __builtin_trap();
    if (info.encoderDelay < 0 || info.encoderDelay > 4095 || info.padding < 0 || info.padding > 4095) __builtin_trap();
    const int64_t exact = info.exactSamples(1152);
    if (exact == 0 || exact < -1) __builtin_trap();
    if (info.encoder[9] != 0) __builtin_trap();
    return 0;
}
