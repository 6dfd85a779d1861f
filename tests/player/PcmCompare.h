// Comparing recorded sound with decoded sound: decoding a file whole, finding a stretch of
// one in the other, and their difference.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PlaybackDecoder.h"

namespace sonivex::test {

inline std::vector<int16_t> decodeAll(const QString& path, int* rate, int* channels) {
    vireo::PlaybackDecoder s;
    std::vector<int16_t> out;
    if (!s.open(QFile::encodeName(path))) return out;
    for (;;) {
        vireo::PcmFrame f;
        const auto step = s.decode(f);
        if (step == vireo::PlaybackDecoder::Step::Damaged) continue;
        if (step != vireo::PlaybackDecoder::Step::Pcm) break;
        *rate = f.sampleRate;
        *channels = f.channels;
        const auto* p = reinterpret_cast<const int16_t*>(f.data);
        out.insert(out.end(), p, p + f.bytes / 2);
    }
    return out;
}

inline std::vector<int16_t> samples(const QByteArray& raw) {
    std::vector<int16_t> v(raw.size() / 2);
    std::memcpy(v.data(), raw.constData(), v.size() * 2);
    return v;
}

// Where (in samples) the reference stretch starting at `refStart` lies in the recording: the
// offset with the smallest squared difference among those whose first samples match.
inline long findStretch(const std::vector<int16_t>& rec, const std::vector<int16_t>& ref, size_t refStart, size_t length,
                 int channels) {
    long best = -1;
    double bestErr = 1e300;
    for (size_t k = 0; k + length <= rec.size(); k += channels) {
        bool near = true;
        for (int i = 0; i < 8 && near; ++i) near = std::abs(rec[k + i] - ref[refStart + i]) <= 2;
        if (!near) continue;
        double err = 0;
        for (size_t i = 0; i < length && err < bestErr; ++i) {
            const double d = rec[k + i] - ref[refStart + i];
            err += d * d;
        }
        if (err < bestErr) {
            bestErr = err;
            best = static_cast<long>(k);
        }
    }
    return best;
}

inline double psnr(const std::vector<int16_t>& a, size_t aFrom, const std::vector<int16_t>& b, size_t bFrom, size_t n) {
    double err = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[aFrom + i]) - b[bFrom + i];
        err += d * d;
    }
    if (err == 0) return 200.0;
    return 10 * std::log10(32767.0 * 32767.0 / (err / n));
}

}  // namespace sonivex::test
