// MP3 sources joined without re-encoding: their audio frames copied one after another under
// one new information frame (frame count, byte count, seek table). The first source's encoder
// delay and the last source's padding are dropped by a gapless decoder; every seam keeps the
// padding of the source before it and the delay of the source after it, as each source's own
// frames carry them (see README, "Lossless join").
#pragma once
#include <QString>
#include <QStringList>

#include "JobHost.h"

namespace sonivex {

// Why `sources` cannot be joined without re-encoding (they differ in MPEG version, layer,
// sample rate or channel count, or one is not a Layer III stream), or "".
[[nodiscard]] QString CheckLosslessJoin(const QStringList& sources);

// Writes the join into `output`, showing each source as a row of the host. "" or the failure;
// a confirmed stop leaves `output` empty.
[[nodiscard]] QString JoinMp3Losslessly(JobHost& host, const QStringList& sources, const QString& output);

}  // namespace sonivex
