// MP3 to WAV through the decoder library, frame by frame, with the job's bars and cancel.
// Each returns "" on success or the text for the job's status line: "Create decoder error!",
// "mp3 input error" (also for a source without a single decodable frame) or
// "wave output open error".
#pragma once
#include <QString>
#include <memory>

#include "JobHost.h"

namespace sonivex {

class DecoderSession;

// The whole source as one WAV file (convert job). With `halfScale` the file bar covers 0 to 50
// percent (a step writing another format from the WAV does the rest).
[[nodiscard]] QString DecodeToWav(JobHost& host, const JobPosition& at, const QString& source, const QString& destination,
                                  bool halfScale = false);

// The part between `startSeconds` and `endSeconds` as one WAV file (split job): exactly the
// samples of a whole decoding from the start time to the end time, each taken to the nearest
// sample (the end limited to the stream's length). With
// `halfScale` the file bar covers 0 to 50 percent (the encode step does the rest).
[[nodiscard]] QString DecodeSegmentToWav(JobHost& host, const JobPosition& at, const QString& source,
                           const QString& destination, float startSeconds, float endSeconds, bool halfScale);

// The join job's decoder, kept open over all its sources: created and given its "wav:" output
// by open(), closed and deleted by the destructor.
class JoinDecoder {
public:
    JoinDecoder();
    ~JoinDecoder();
    JoinDecoder(const JoinDecoder&) = delete;
    JoinDecoder& operator=(const JoinDecoder&) = delete;
    // "" or "Create decoder error!" / "wave output open error".
    [[nodiscard]] QString open(const QString& destination);
    // Appends one source's PCM to the open output. `type` is "MP3->MP3" (the decode covers
    // the first half of the total bar) or "MP3->WAV".
    [[nodiscard]] QString AppendSourceToWav(JobHost& host, const JobPosition& at, const QString& source, const QString& type);

private:
    std::unique_ptr<DecoderSession> session_;
};

}  // namespace sonivex
