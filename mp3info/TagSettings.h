// The tag options of the settings store: the ID3v1 text encoding and how the player applies
// ReplayGain values.
#pragma once
#include <QString>

#include "ReplayGain.h"

namespace sonivex {

inline const QString kId3v1EncodingValue = QStringLiteral("Id3v1Encoding");
inline const QString kReplayGainValue = QStringLiteral("ReplayGain");

// Reads the stored ID3v1 text encoding and makes it the one every tag uses (Latin-1 when
// missing or unknown to the system).
void ApplyTagSettings();

// The stored player gain mode: "Off", "Track" or "Album"; Track when missing or unknown.
ReplayGainMode StoredReplayGainMode();
void StoreReplayGainMode(ReplayGainMode mode);
// Stores a text encoding name and makes it current; false (nothing stored) for an unknown one.
bool StoreId3v1Encoding(const QString& name);

QString ReplayGainModeName(ReplayGainMode mode);

// The factor the player applies to `path`: its ReplayGain values per the stored mode,
// peak-limited; 1.0 without values.
double PlaybackGainOf(const QString& path);

}  // namespace sonivex
