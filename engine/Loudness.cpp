/*
 * Measures integrated loudness and true peak with libebur128: FLAC files are read through
 * FlacSource as doubles scaled to full scale, and other files through the MPEG decoder as 16-bit
 * samples. Each TrackLoudness keeps its meter in a shared LoudnessMeter, so that AlbumLoudness can
 * later pool the track meters into one album value. MeasureAll hands paths to worker threads
 * through one atomic counter. WriteLoudnessTags writes the four ReplayGain texts as FLAC comments
 * or as ID3 user texts. The optional stop flag is polled once per decoded block.
 */
#include "Loudness.h"

#include <QFile>

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "FlacSource.h"
#include "PrivateDecoder.h"
#include "cMP3Info.h"

namespace sonivex {

// Owns one ebur128 state and destroys it once; copying is deleted, so copies of a TrackLoudness
// share the meter through its shared_ptr instead.
struct LoudnessMeter {
    explicit LoudnessMeter(ebur128_state* s) : state(s) {}
    ~LoudnessMeter() { ebur128_destroy(&state); }
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;
    ebur128_state* state;
};

namespace {

// The meter for a stream of `channels` at `rate`; false with the error set.
bool startMeter(TrackLoudness& result, int rate, int channels) {
    // Integrated mode is needed for the global loudness and true-peak mode for the per-channel
    // peaks read later; init gives null for a channel count or rate it refuses.
    ebur128_state* state =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (!state) {
        result.error = QStringLiteral("cannot measure %1: %2 Hz, %3 channels").arg(result.path).arg(rate).arg(channels);
        return false;
    }
    result.state = std::make_shared<LoudnessMeter>(state);
    return true;
}

// A FLAC file's samples into the meter, at full scale for their depth; false with the error set.
bool meterFlac(TrackLoudness& result, const std::atomic_bool* stop) {
    FlacSource in(result.path);
    if (!in.open()) {
        result.error = in.error();
        return false;
    }
    if (!startMeter(result, in.info().rate, in.info().channels)) return false;
    // For example, 16-bit samples get 1/32768, so a sample of 16384 becomes 0.5.
    const double scale = 1.0 / double(int64_t(1) << (in.info().bits - 1));
    std::vector<double> samples;
    PcmBlock block;
    while (in.next(block)) {
        if (stop && stop->load()) {
            result.error = QStringLiteral("stopped");
            return false;
        }
        // The buffer is reused across blocks, resized to one interleaved value per channel and
        // frame.
        samples.resize(size_t(block.frames) * size_t(block.channels));
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = block.samples[i] * scale;
        ebur128_add_frames_double(result.state->state, samples.data(), size_t(block.frames));
    }
    // next() returning false ends the loop, and only an empty error text means the file ended
    // normally.
    result.error = in.error();
    return result.error.isEmpty();
}

// The loudness and true peak of what the meter took.
TrackLoudness finishMeasure(TrackLoudness result, int channels) {
    double lufs = 0.0;
    // A meter that took nothing above the gate gives a non-finite loudness, which is reported as
    // an error rather than stored.
    if (!result.state || ebur128_loudness_global(result.state->state, &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs)) {
        result.error = QStringLiteral("cannot measure %1: no sound above the silence gate").arg(result.path);
        return result;
    }
    double peak = 0.0;
    // The track peak is the highest channel's true peak; a channel whose query fails is skipped,
    // and the peak stays 0.0 if every query fails.
    for (int c = 0; c < channels; ++c) {
        double channelPeak = 0.0;
        if (ebur128_true_peak(result.state->state, static_cast<unsigned>(c), &channelPeak) == EBUR128_SUCCESS)
            peak = std::max(peak, channelPeak);
    }
    result.loudness = {lufs, peak};
    return result;
}

}  // namespace

TrackLoudness MeasureLoudness(const QString& path, const std::atomic_bool* stop) {
    TrackLoudness result;
    result.path = path;
    if (IsFlacPath(path)) {
        if (!meterFlac(result, stop)) return result;
        // The channel count comes from the meter, which meterFlac has always created by the time
        // it returns true.
        const int flacChannels = int(result.state->state->channels);
        return finishMeasure(std::move(result), flacChannels);
    }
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
        // A decode failure midway ends the loop like the end of the file, so what was metered so
        // far is still measured.
        if (step == quavex::PrivateDecoder::Step::End || step == quavex::PrivateDecoder::Step::Failed) break;
        if (step != quavex::PrivateDecoder::Step::Pcm || frame.bytes <= 0) continue;
        // The meter is started on the first frame that carries PCM, with that frame's rate and
        // channel count.
        if (!result.state) {
            rate = frame.sampleRate;
            channels = frame.channels;
            if (!startMeter(result, rate, channels)) return result;
        }
        // A stream that changes its format midway is measured in its first format.
        if (frame.sampleRate != rate || frame.channels != channels) continue;
        // The decoder's data is interleaved 16-bit, so for example 4608 bytes of stereo make 1152
        // frames.
        const auto frames = static_cast<size_t>(frame.bytes) / (2u * static_cast<size_t>(channels));
        ebur128_add_frames_short(result.state->state, reinterpret_cast<const short*>(frame.data), frames);
    }
    // If no PCM came at all, there is no meter, and finishMeasure reports the silence-gate error.
    return finishMeasure(std::move(result), channels);
}

// Failed or unmetered tracks are skipped. The album loudness pools the gated blocks of all track
// meters, and the album peak is the highest track peak.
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

// Each index is taken once through next++, and each worker writes only its own preallocated slot.
std::vector<TrackLoudness> MeasureAll(const QStringList& paths, int threads, const std::atomic_bool* stop) {
    std::vector<TrackLoudness> results(static_cast<size_t>(paths.size()));
    // Zero or fewer threads means one per hardware thread, at least one. The count is then capped
    // at the number of paths, so an empty list starts no thread.
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min<int>(threads, static_cast<int>(paths.size()));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < paths.size(); i = next++)
            results[static_cast<size_t>(i)] = MeasureLoudness(paths.at(i), stop);
    };
    std::vector<std::jthread> pool;
    // The calling thread is one of the workers, and the jthreads join when `pool` goes out of
    // scope.
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    return results;
}

bool WriteLoudnessTags(const QString& path, const Loudness& track, const std::optional<Loudness>& album,
                       QString* error) {
    if (IsFlacPath(path)) {
        const QString failed = UpdateFlacComments(
            path, {{QStringLiteral("REPLAYGAIN_TRACK_GAIN"), GainText(track.gainDb())},
                   {QStringLiteral("REPLAYGAIN_TRACK_PEAK"), PeakText(track.truePeak)},
                   {QStringLiteral("REPLAYGAIN_ALBUM_GAIN"), album ? GainText(album->gainDb()) : QString()},
                   {QStringLiteral("REPLAYGAIN_ALBUM_PEAK"), album ? PeakText(album->truePeak) : QString()}});
        // `error` is set even on success, then to the empty text.
        if (error) *error = failed;
        return failed.isEmpty();
    }
    cMP3Info tag;
    tag.setFileName(path);
    // The file's tag is read first, and the four texts are set on it before it is written back.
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
