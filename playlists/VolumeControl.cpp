/*
 * Converts between the mixer's raw volume and a percent, maps a press height to a percent, and
 * steps the level meter's trace one column per tick. VolumeControl applies the remembered volume
 * when it opens, and answers 0 or false while closed. LevelTrace keeps where the next column goes
 * and whether a tick draws.
 */
#include "VolumeControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AudioOutput.h"
#include "Remembered.h"
#include "mainbas.h"

namespace sonivex {

int VolumePercent(int value, const VolumeRange& range) {
    if (range.maximum <= 100) return value;
    // Example with a maximum of 1000: value 505 gives 50.5, which rounds half to even to 50.
    return static_cast<int>(RoundHalfEven(static_cast<double>(value) * 100.0 / range.maximum - range.minimum));
}

int VolumeValue(int percent, const VolumeRange& range) {
    // Integer division drops the remainder: a maximum of 1050 gives a step of 10, so 100 percent
    // gives 1000.
    const long long v = range.maximum <= 100 ? percent : static_cast<long long>(percent) * (range.maximum / 100);
    return static_cast<int>(std::clamp<long long>(v, range.minimum, range.maximum));
}

std::optional<int> PercentAtY(int y, int h) {
    if (h <= 0 || y < 0 || y > h) return std::nullopt;
    // With h = 122: y = 0 gives 100, y = 61 gives 50 and y = 122 gives 0.
    return static_cast<int>(RoundHalfEven(static_cast<double>(h - y) * 100.0 / h));
}

bool VolumeControl::open() {
    open_ = vireo::audioOutputAvailable();
    if (!open_) return false;
    range_ = VolumeRange{0, vireo::OutputMixer::kVolumeMax};
    // The player's volume lives in this program only: it comes back as it was left.
    if (const std::optional<int> remembered = RememberedVolume()) setPercent(*remembered);
    return true;
}

bool VolumeControl::stepPercent(int delta) { return setPercent(std::clamp(percent() + delta, 0, 100)); }

int VolumeControl::percent() const {
    if (!open_) return 0;
    return VolumePercent(vireo::OutputMixer::volume(), range_);
}

bool VolumeControl::setPercent(int percent) {
    if (!open_) return false;
    vireo::OutputMixer::setVolume(VolumeValue(percent, range_));
    return true;
}

bool LevelTrace::open() {
    available_ = vireo::audioOutputAvailable();
    maximum_ = vireo::OutputMixer::kPeakMax;
    x_ = 0;
    skipNext_ = false;
    return available_;
}

int LevelTrace::currentPeak() { return vireo::OutputMixer::peak(); }

TraceStep LevelTrace::tick(int peak, int w, int h) {
    TraceStep s;
    int level = 0;
    if (available_) level = static_cast<int>(std::abs(static_cast<double>(peak)) * (100.0 / maximum_));
    s.level = std::clamp(level, 0, 100);
    // With h = 122 and level 50: mid is 57, top rounds 56 - 28.5 to 28, and below becomes 29.
    s.top = static_cast<int>(std::lround((h - 10) / 2.0 - (h - 8) / 2.0 * level / 100.0));
    s.mid = static_cast<int>(std::lround((h - 8) / 2.0));
    // With w = 140, x runs 2, 4 … 130; the tick after that wraps x to 4 and asks for a clear.
    if (w - 6 > x_ + 4) {
        x_ += 2;
    } else {
        s.clear = true;
        x_ = 4;
        skipNext_ = false;
    }
    s.below = s.mid - s.top;
    s.x = x_;
    // The first tick after open or after a wrap draws nothing; every later tick draws.
    if (!skipNext_) {
        skipNext_ = true;
        return s;
    }
    s.draw = true;
    return s;
}

}  // namespace sonivex
