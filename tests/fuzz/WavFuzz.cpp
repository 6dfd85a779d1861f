// libFuzzer target: arbitrary bytes as a WAV file, through the header and chunk readers.
#include "FuzzFile.h"
#include "clsFileIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = sonivex::fuzz::writeInput(QStringLiteral("in.wav"), data, size);
    sonivex::WavHeader header;
    (void)sonivex::ReadWavHeader(path, header);
    const sonivex::WavFormat w = sonivex::ReadWavFormat(path);
    if (w.error.isEmpty() && (w.dataLength < 0 || w.dataOffset + w.dataLength > qint64(size))) __builtin_trap();
    return 0;
}
