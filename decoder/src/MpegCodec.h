// The MPEG audio codec module: stream start analysis, frame decoding for Layers I to III,
// synthesis into 16-bit PCM, the per-frame status update and the seek mapping.
#pragma once
#include "Framework.h"

namespace quavex {

const CodecModule& mpegCodecModule();

// Decoder value: 1 asks for gapless decoding of the streams opened after it is set (see
// GaplessInfo.h); the exported functions never set it.
inline constexpr const char* kGaplessValue = "mpeg/gapless";
// Decoder value: 1 asks for envelope decoding of the streams opened after it is set: each
// frame gives every kEnvelopeDivisor-th sample of a cheaper synthesis (EnvelopeSynthesis.h),
// for drawing and measuring peak envelopes, never for listening. The exported functions
// never set it.
inline constexpr const char* kEnvelopeValue = "mpeg/envelope";
// Stream values the analysis of an input sets when the stream starts with an information
// frame: 1; the samples dropped at the start; the samples the trimmed decoding gives (-1 when
// unknown).
inline constexpr const char* kGaplessInfoFrame = "mpeg/info-frame";
inline constexpr const char* kGaplessLeading = "mpeg/leading-samples";
inline constexpr const char* kGaplessSamples = "mpeg/exact-samples";

}  // namespace quavex
