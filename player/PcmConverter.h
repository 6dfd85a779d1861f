// Streaming conversion of interleaved 16-bit PCM between rates and channel counts, for
// devices that refuse a file's own format. Linear interpolation: plain, but click-free
// across write boundaries, which is what a fallback needs.
#pragma once
#include <QByteArray>
#include <QtGlobal>

namespace vireo {

class PcmConverter {
public:
    PcmConverter() = default;
    PcmConverter(int inRate, int inChannels, int outRate, int outChannels);

    bool isIdentity() const { return inRate_ == outRate_ && inChannels_ == outChannels_; }
    // Input frames needed to produce at most `outFrames` output frames.
    qint64 inputFramesFor(qint64 outFrames) const;
    // Converts whole input frames and appends the result to `out`.
    void convert(const qint16* in, qint64 frames, QByteArray& out);
    void reset();

private:
    int inRate_ = 0, inChannels_ = 0, outRate_ = 0, outChannels_ = 0;
    double step_ = 1.0;    // input frames per output frame
    double phase_ = 0.0;   // position of the next output frame after `last_`, in input frames
    qint16 last_[2] = {0, 0};
    bool haveLast_ = false;
};

// Multiplies interleaved 16-bit samples by `factor` in place; results beyond full scale are
// held at full scale, so the sound never wraps around.
void ScalePcm(qint16* samples, qsizetype count, double factor);

}  // namespace vireo
