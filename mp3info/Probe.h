// Runs of the decoder library over the start of an MP3 file: the bit rate of the first good
// frame and the estimated playing time. Each run writes a scratch WAV file in the data
// folder, named after this process so that two running instances never share one, and
// deletes it again.
#pragma once
#include <QString>

namespace sonivex {

struct ProbeResult {
    bool decoded = false;  // a frame was decoded
    int bitrate = 0;       // kbit/s after that frame
    int totalMs = 0;       // estimated duration in milliseconds after that frame
};

// `scratchName` is the file-name stem ("temp1" for the bit rate, "temp" for the time).
ProbeResult RunDecoderProbe(const QString& mp3Path, const QString& scratchName);

// The same probe on a decoder instance of its own: no scratch file, no events run, and safe
// on any thread while the process's decoder is busy elsewhere.
ProbeResult RunPrivateProbe(const QString& mp3Path);

// The scratch WAV path a probe of this process uses for `scratchName`.
QString ProbeScratchPath(const QString& scratchName);

// Whether a probe could run now: false while a decode loop (a job, another probe) holds the
// process's one decoder, when a probe would report nothing decoded.
bool ProbeCanRun();

}  // namespace sonivex
