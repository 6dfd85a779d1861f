// libFuzzer target: arbitrary bytes as an MP3 file, through the information reader: the
// ID3v2 skip, the header search, the ID3v1 tag and the decoder probes (Xing/VBRI).
#include "FuzzFile.h"
#include "cMP3Info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = sonivex::fuzz::writeInput(QStringLiteral("in.mp3"), data, size);
    QDir().mkpath(sonivex::fuzz::fuzzFolder() + QStringLiteral("/data"));
    sonivex::cMP3Info info;
    info.setFileName(path);
    info.ReadMP3Header();
    info.ReadTag();
    if (info.ValidHeader() != sonivex::cMP3Info::HasMpegFrame(path)) __builtin_trap();
    if (info.ValidHeader() && info.Frequency() == 0) __builtin_trap();
    (void)info.title();
    (void)info.Genre();
    (void)info.TotalTimeInCode();
    return 0;
}
