#include "ReplayGain.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace sonivex {
namespace {
// A user text by its description in any letter case.
std::optional<QString> userText(const QMap<QString, QString>& userTexts, const char* key) {
    for (auto it = userTexts.cbegin(); it != userTexts.cend(); ++it)
        if (it.key().compare(QLatin1String(key), Qt::CaseInsensitive) == 0) return it.value();
    return std::nullopt;
}
}  // namespace

QString GainText(double gainDb) { return QString::asprintf("%.2f dB", gainDb); }
QString PeakText(double peak) { return QString::asprintf("%.6f", peak); }

QString LoudnessText(const QMap<QString, QString>& userTexts) {
    const auto value = [&](const char* key) { return userText(userTexts, key).value_or(QString()); };
    QStringList parts;
    const QString trackGain = value("REPLAYGAIN_TRACK_GAIN"), albumGain = value("REPLAYGAIN_ALBUM_GAIN");
    if (!trackGain.isEmpty()) parts << QStringLiteral("track %1, peak %2").arg(trackGain, value("REPLAYGAIN_TRACK_PEAK"));
    if (!albumGain.isEmpty()) parts << QStringLiteral("album %1, peak %2").arg(albumGain, value("REPLAYGAIN_ALBUM_PEAK"));
    return parts.join(QStringLiteral("; "));
}

double PlaybackGainFactor(const QMap<QString, QString>& userTexts, ReplayGainMode mode) {
    if (mode == ReplayGainMode::Off) return 1.0;
    const auto number = [&](const char* key, bool* found) {
        QString text = userText(userTexts, key).value_or(QString()).trimmed();
        if (text.endsWith(QStringLiteral("dB"), Qt::CaseInsensitive)) text.chop(2);
        return text.trimmed().toDouble(found);
    };
    bool haveGain = false, havePeak = false;
    double gain = 0.0, peak = 0.0;
    if (mode == ReplayGainMode::Album) {
        gain = number("REPLAYGAIN_ALBUM_GAIN", &haveGain);
        peak = number("REPLAYGAIN_ALBUM_PEAK", &havePeak);
    }
    if (!haveGain) {
        gain = number("REPLAYGAIN_TRACK_GAIN", &haveGain);
        peak = number("REPLAYGAIN_TRACK_PEAK", &havePeak);
    }
    if (!haveGain || !std::isfinite(gain)) return 1.0;
    double factor = std::pow(10.0, std::clamp(gain, -60.0, 30.0) / 20.0);
    if (havePeak && peak > 0.0 && factor * peak > 1.0) factor = 1.0 / peak;
    return factor;
}

QString PlaybackGainText(const QMap<QString, QString>& userTexts, ReplayGainMode mode) {
    if (!userText(userTexts, "REPLAYGAIN_TRACK_GAIN") && !userText(userTexts, "REPLAYGAIN_ALBUM_GAIN")) return QString();
    if (mode == ReplayGainMode::Off) return QStringLiteral("gain off");
    return QStringLiteral("gain ") + QString::asprintf("%+.2f dB", 20.0 * std::log10(PlaybackGainFactor(userTexts, mode)));
}

}  // namespace sonivex
