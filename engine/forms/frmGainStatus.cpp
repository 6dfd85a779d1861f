/*
 * Loudness job window: the job host with loudness captions, whose Start measures the given files,
 * per album when asked, and keeps the loudness job's result.
 */
#include "frmGainStatus.h"

namespace sonivex {

frmGainStatus::frmGainStatus(QStringList files, bool album, QWidget* parent)
    : JobWindow({QStringLiteral("frmGainStatus"), QStringLiteral("Loudness (ReplayGain)..."),
                 QStringLiteral("%1 file(s) to measure").arg(files.size()), QStringLiteral("&Measure Now"),
                 QStringLiteral("File measuring:")},
                parent),
      files_(std::move(files)), album_(album) {}

// No output folder is prepared here; the loudness job runs directly over the given files.
void frmGainStatus::runJob() { result_ = RunLoudnessJob(*this, files_, album_); }

}  // namespace sonivex
