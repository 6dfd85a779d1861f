#include "TagSettings.h"

#include "Registry.h"
#include "cMP3Info.h"

namespace sonivex {

void ApplyTagSettings() {
    const QString stored = Registry::ReadText(kSettingsKey, kId3v1EncodingValue);
    if (stored == kMissing || !cMP3Info::setId3v1Encoding(stored)) (void)cMP3Info::setId3v1Encoding(QString());
}

QString ReplayGainModeName(ReplayGainMode mode) {
    switch (mode) {
    case ReplayGainMode::Off: return QStringLiteral("Off");
    case ReplayGainMode::Album: return QStringLiteral("Album");
    case ReplayGainMode::Track: break;
    }
    return QStringLiteral("Track");
}

ReplayGainMode StoredReplayGainMode() {
    const QString stored = Registry::ReadText(kSettingsKey, kReplayGainValue);
    for (const ReplayGainMode mode : {ReplayGainMode::Off, ReplayGainMode::Album})
        if (stored == ReplayGainModeName(mode)) return mode;
    return ReplayGainMode::Track;
}

void StoreReplayGainMode(ReplayGainMode mode) {
    Registry::WriteSetting(kReplayGainValue, kReplayGainValue, ReplayGainModeName(mode));
}

bool StoreId3v1Encoding(const QString& name) {
    if (!cMP3Info::setId3v1Encoding(name)) return false;
    Registry::WriteSetting(kId3v1EncodingValue, kId3v1EncodingValue, cMP3Info::Id3v1Encoding());
    return true;
}

double PlaybackGainOf(const QString& path) {
    const ReplayGainMode mode = StoredReplayGainMode();
    if (mode == ReplayGainMode::Off) return 1.0;
    return PlaybackGainFactor(ReadId3v2(path).userTexts, mode);
}

}  // namespace sonivex
