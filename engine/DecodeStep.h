// MP3 decoding with the job's bars and cancel, frame by frame through a decoder of the step's
// own, the samples going to a WAV file or straight into an MP3 encoder (PcmSink). Each
// returns "" on success or the text for the job's status line: "mp3 input error" (also for a
// source without a single decodable frame), "wave output open error" or the sink's failure.
#pragma once
#include <QString>

#include "JobHost.h"

namespace sonivex {

class PcmSink;

// The whole source into `sink`, which writes `destination` (convert job: an MP3 re-encoded).
[[nodiscard]] QString DecodeWhole(JobHost& host, const JobPosition& at, const QString& source, PcmSink& sink,
                                  const QString& destination);
// The whole source as one WAV file (convert job).
[[nodiscard]] QString DecodeToWav(JobHost& host, const JobPosition& at, const QString& source, const QString& destination);

// The part between `startSeconds` and `endSeconds` into `sink` (split job): exactly the
// samples of a whole decoding from the start time to the end time, each taken to the nearest
// sample (the end limited to the stream's length). `destination` is the file the sink
// writes: a copy of the source's bytes the decoding may need goes to an unnamed file on its disk.
[[nodiscard]] QString DecodeSegment(JobHost& host, const JobPosition& at, const QString& source, PcmSink& sink,
                                    const QString& destination, double startSeconds, double endSeconds);
// Why the segment [startSeconds, endSeconds] of `source`, a stream of `rate` Hz, cannot be
// cut: bad or empty times, or (once the stream's length is known, streamSeconds >= 0) a
// segment outside it; "" when it can. The split rows' failure texts.
[[nodiscard]] QString SegmentError(const QString& source, double startSeconds, double endSeconds, int rate,
                                   double streamSeconds = -1.0);
// The same into the WAV file `destination`.
[[nodiscard]] QString DecodeSegmentToWav(JobHost& host, const JobPosition& at, const QString& source,
                                         const QString& destination, double startSeconds, double endSeconds);

// The join job's decoding: every source's samples, back to back, into one sink.
class JoinDecoder {
public:
    explicit JoinDecoder(PcmSink& sink);
    // Makes the output; "" or "wave output open error: ...".
    [[nodiscard]] QString open();
    // Appends one source's samples; the bars are those of source `at` of the sources.
    [[nodiscard]] QString append(JobHost& host, const JobPosition& at, const QString& source);
    // Ends the output (a WAV's header, an MP3's last frames).
    [[nodiscard]] QString finish();

private:
    PcmSink& sink_;
};

}  // namespace sonivex
