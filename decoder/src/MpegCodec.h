// The MPEG audio codec module: stream start analysis, frame decoding for Layers I to III,
// synthesis into 16-bit PCM, the per-frame status update and the seek mapping.
#pragma once
#include "Framework.h"

namespace quavex {

const CodecModule& mpegCodecModule();

}  // namespace quavex
