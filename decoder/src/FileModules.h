// The file input module (a file or standard input) and the file output module
// (raw PCM or a RIFF/WAVE file, or standard output).
#pragma once
#include "Framework.h"

namespace quavex {

const InputModule& fileInputModule();
const OutputModule& fileOutputModule();

// Writes the canonical 44-byte WAV header for 16-bit PCM.
void makeWavHeader(unsigned char* header, uint32_t dataBytes, int channels, int sampleRate);

}  // namespace quavex
