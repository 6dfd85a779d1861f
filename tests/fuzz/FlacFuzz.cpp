// libFuzzer target: arbitrary bytes as a FLAC file, through the stream decoder's metadata,
// comments and frames.
#include "FlacSource.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = sonivex::fuzz::writeInput(QStringLiteral("in.flac"), data, size);
    sonivex::FlacSource in(path);
    if (!in.open()) return 0;
    sonivex::PcmBlock block;
    int64_t frames = 0;
    while (in.next(block)) {
        if (block.frames <= 0 || block.channels != in.info().channels || !block.samples) __builtin_trap();
        frames += block.frames;
    }
    if (frames != in.decodedFrames()) __builtin_trap();
    return 0;
}
