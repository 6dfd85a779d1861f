// Loudness of MP3 and FLAC files (EBU R128 through libebur128): integrated loudness and true peak of
// each track and of a set of tracks as one album, and the ReplayGain values they give
// (reference -18 LUFS), written as ID3v2 user texts or FLAC Vorbis comments.
#pragma once
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "ReplayGain.h"

namespace sonivex {

// The measuring state of one track, kept for the album figure.
struct LoudnessMeter;

struct Loudness {
    double lufs = 0.0;      // integrated loudness
    double truePeak = 0.0;  // linear, 1.0 = full scale
    double gainDb() const { return kReplayGainReferenceLufs - lufs; }
};

struct TrackLoudness {
    QString path;
    QString error;  // why the file could not be measured; empty on success
    Loudness loudness;
    std::shared_ptr<LoudnessMeter> state;
    bool ok() const { return error.isEmpty(); }
};

// Decodes `path` (the program's decoder, or libFLAC for a .flac file) and measures it. `stop`, when set, ends early
// (the result then carries an error).
TrackLoudness MeasureLoudness(const QString& path, const std::atomic_bool* stop = nullptr);

// The tracks measured together as one album (those that failed left out); none when no
// track was measured.
std::optional<Loudness> AlbumLoudness(const std::vector<TrackLoudness>& tracks);

// Measures every file, `threads` at a time (one per core when 0), in the order given.
std::vector<TrackLoudness> MeasureAll(const QStringList& paths, int threads = 0, const std::atomic_bool* stop = nullptr);

// Writes REPLAYGAIN_TRACK_GAIN/PEAK, and with an album REPLAYGAIN_ALBUM_GAIN/PEAK (without
// one, album values there are removed), into the file's ID3v2 tag, or a FLAC file's Vorbis
// comments. False with `error` set.
[[nodiscard]] bool WriteLoudnessTags(const QString& path, const Loudness& track, const std::optional<Loudness>& album,
                                     QString* error);

}  // namespace sonivex
