// The manager tab's volume knob and level meter over the player's output: the percent
// scaling of the output volume, the mouse-to-percent rule and the scrolling level trace.
// No widgets: the picture that shows it lives in forms/.
#pragma once
#include <optional>

namespace sonivex {

// The output volume as a mixer control with a minimum and a maximum.
struct VolumeRange {
    int minimum = 0;
    int maximum = 0;
};

// value -> percent: the value itself when the maximum is at most 100, else
// value * 100 / maximum - minimum rounded half to even.
int VolumePercent(int value, const VolumeRange& range);
// percent -> value: p when the maximum is at most 100, else p * (maximum div 100), clamped.
int VolumeValue(int percent, const VolumeRange& range);
// The percent a press at height y of a picture of height h sets: (h - y) * 100 / h rounded
// half to even; none outside 0..h.
std::optional<int> PercentAtY(int y, int h);

// The player's output as the mixer: open when an output device exists.
class VolumeControl {
public:
    // Looks for the output and sets the volume left at the last run; false (and nothing to act
    // on) when there is no output.
    bool open();
    bool isOpen() const { return open_; }
    VolumeRange range() const { return range_; }
    int percent() const;
    bool setPercent(int percent);
    // Up or down by `delta` percent, kept within 0..100.
    bool stepPercent(int delta);

private:
    bool open_ = false;
    VolumeRange range_;
};

// One column of the level trace to draw, or a request to clear the picture.
struct TraceStep {
    bool clear = false;  // clear the drawing first (the trace wrapped)
    bool draw = false;   // draw the two lines below
    int x = 0;
    int top = 0;         // the red line runs from mid up to top
    int mid = 0;
    int below = 0;       // the green line runs from mid down to mid + below
    int level = 0;       // 0..100: colours RGB(level + 155, 0, 0) and RGB(0, level + 155, 0)
};

// The level meter's state: where the next column goes and whether this tick draws.
class LevelTrace {
public:
    // Meter available when an output device exists; its maximum is the peak's full scale.
    bool open();
    bool isAvailable() const { return available_; }
    // One 30 ms tick for a picture of width w and height h, with the current peak value.
    TraceStep tick(int peak, int w, int h);
    // The current peak of the player's output.
    static int currentPeak();

private:
    bool available_ = false;
    int maximum_ = 1;
    int x_ = 0;
    bool skipNext_ = false;
};

}  // namespace sonivex
