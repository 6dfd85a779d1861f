#include "Loudness.h"

#include <QFile>

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

#include "PrivateDecoder.h"
#include "cMP3Info.h"

namespace sonivex {

struct LoudnessMeter {
    explicit LoudnessMeter(ebur128_state* s) : state(s) {}
    ~LoudnessMeter() { ebur128_destroy(&state); }
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;
    ebur128_state* state;
};

TrackLoudness MeasureLoudness(const QString& path, const std::atomic_bool* stop) {
    TrackLoudness result;
    result.path = path;
    quavex::PrivateDecoder decoder;
    if (!decoder.open(QFile::encodeName(path).constData())) {
        result.error = QStringLiteral("cannot decode %1: not a readable MPEG audio file").arg(path);
        return result;
    }
    int rate = 0, channels = 0;
    for (;;) {
        if (stop && stop->load()) {
            result.error = QStringLiteral("stopped");
            return result;
        }
        quavex::PcmView frame;
        const auto step = decoder.decode(frame);
        if (step == quavex::PrivateDecoder::Step::End || step == quavex::PrivateDecoder::Step::Failed) break;
        if (step != quavex::PrivateDecoder::Step::Pcm || frame.bytes <= 0) continue;
        if (!result.state) {
            rate = frame.sampleRate;
            channels = frame.channels;
            ebur128_state* state = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate),
                                                EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
            if (!state) {
                result.error = QStringLiteral("cannot measure %1: %2 Hz, %3 channels").arg(path).arg(rate).arg(channels);
                return result;
            }
            result.state = std::make_shared<LoudnessMeter>(state);
        }
        // A stream that changes its format midway is measured in its first format.
        if (frame.sampleRate != rate || frame.channels != channels) continue;
        const auto frames = static_cast<size_t>(frame.bytes) / (2u * static_cast<size_t>(channels));
        ebur128_add_frames_short(result.state->state, reinterpret_cast<const short*>(frame.data), frames);
    }
    double lufs = 0.0;
    if (!result.state || ebur128_loudness_global(result.state->state, &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs)) {
        result.error = QStringLiteral("cannot measure %1: no sound above the silence gate").arg(path);
        return result;
    }
    double peak = 0.0;
    for (int c = 0; c < channels; ++c) {
        double channelPeak = 0.0;
        if (ebur128_true_peak(result.state->state, static_cast<unsigned>(c), &channelPeak) == EBUR128_SUCCESS)
            peak = std::max(peak, channelPeak);
    }
    result.loudness = {lufs, peak};
    return result;
}

std::optional<Loudness> AlbumLoudness(const std::vector<TrackLoudness>& tracks) {
    std::vector<ebur128_state*> states;
    double peak = 0.0;
    for (const TrackLoudness& t : tracks) {
        if (!t.ok() || !t.state) continue;
        states.push_back(t.state->state);
        peak = std::max(peak, t.loudness.truePeak);
    }
    double lufs = 0.0;
    if (states.empty() || ebur128_loudness_global_multiple(states.data(), states.size(), &lufs) != EBUR128_SUCCESS ||
        !std::isfinite(lufs))
        return std::nullopt;
    return Loudness{lufs, peak};
}

std::vector<TrackLoudness> MeasureAll(const QStringList& paths, int threads, const std::atomic_bool* stop) {
    std::vector<TrackLoudness> results(static_cast<size_t>(paths.size()));
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min<int>(threads, static_cast<int>(paths.size()));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < paths.size(); i = next++)
            results[static_cast<size_t>(i)] = MeasureLoudness(paths.at(i), stop);
    };
    std::vector<std::jthread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    return results;
}

bool WriteLoudnessTags(const QString& path, const Loudness& track, const std::optional<Loudness>& album,
                       QString* error) {
    cMP3Info tag;
    tag.setFileName(path);
    tag.ReadTag();
    tag.setUserText(QStringLiteral("REPLAYGAIN_TRACK_GAIN"), GainText(track.gainDb()));
    tag.setUserText(QStringLiteral("REPLAYGAIN_TRACK_PEAK"), PeakText(track.truePeak));
    tag.setUserText(QStringLiteral("REPLAYGAIN_ALBUM_GAIN"), album ? GainText(album->gainDb()) : QString());
    tag.setUserText(QStringLiteral("REPLAYGAIN_ALBUM_PEAK"), album ? PeakText(album->truePeak) : QString());
    if (tag.WriteTags(path, Id3v2Write::Always)) return true;
    if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, tag.WriteError());
    return false;
}

}  // namespace sonivex
