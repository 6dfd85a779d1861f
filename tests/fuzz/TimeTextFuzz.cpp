// libFuzzer target: arbitrary bytes as a time typed on the command line. An accepted time is a
// finite, non-negative number of seconds.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <QString>

#include "mainbas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    double seconds = -1.0;
    if (sonivex::ParseDigitTimeMsc(text, seconds) && (!std::isfinite(seconds) || seconds < 0)) __builtin_trap();
    return 0;
}
