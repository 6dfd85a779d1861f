// The ReplayGain values of a file's ID3v2 user texts (REPLAYGAIN_TRACK_GAIN, ..._PEAK,
// REPLAYGAIN_ALBUM_GAIN, ..._PEAK): their texts, and the gain a player applies.
#pragma once
#include <QMap>
#include <QString>

namespace sonivex {

inline constexpr double kReplayGainReferenceLufs = -18.0;

// How the player applies the values.
enum class ReplayGainMode { Off = 0, Track = 1, Album = 2 };

// "-3.21 dB" and "0.912345", the texts written.
QString GainText(double gainDb);
QString PeakText(double peak);

// "track -3.20 dB, peak 0.912345; album ..." from the user texts; "" without values.
QString LoudnessText(const QMap<QString, QString>& userTexts);

// The linear factor the player applies per the mode (album falling back to track), lowered
// so that the stated peak stays at or below full scale; 1.0 when off or without values.
double PlaybackGainFactor(const QMap<QString, QString>& userTexts, ReplayGainMode mode);

// "gain -3.21 dB" for the ReplayGain the player applies per the mode ("gain off" when off);
// "" when the user texts hold no values.
QString PlaybackGainText(const QMap<QString, QString>& userTexts, ReplayGainMode mode);

}  // namespace sonivex
