// libFuzzer target: arbitrary bytes as a CUE sheet, parsed and (when it parses) opened with
// the files it names inside the fuzz folder.
#include "CueImage.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<sonivex::CueSheet> sheet = sonivex::ParseCueSheet(text, &error);
    if (!sheet && error.isEmpty()) __builtin_trap();
    if (sheet) {
        sonivex::fuzz::writeInput(QStringLiteral("a.bin"), data, size);
        const QString cue = sonivex::fuzz::writeInput(QStringLiteral("in.cue"), data, size);
        const auto image = sonivex::CueImage::open(cue, &error);
        if (image) {
            uint8_t block[2352];
            for (int32_t start : image->trackStarts()) (void)image->read(start, 1, block);
        }
    }
    return 0;
}
