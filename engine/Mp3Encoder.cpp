#include "Mp3Encoder.h"

#include <algorithm>

#include "EncoderSettings.h"

namespace sonivex {

namespace {
// The frames of many pieces go out in one write (a piece makes one frame of a few hundred
// bytes).
constexpr size_t kWriteBlock = 64 * 1024;
}  // namespace

Mp3Encoder::~Mp3Encoder() { closeStream(); }

void Mp3Encoder::closeStream() {
    if (streamOpen_) (void)beCloseStream(stream_);
    streamOpen_ = false;
}

uint32_t Mp3Encoder::open(int rate, int channels) {
    closeStream();
    LoadEncoderSettings();
    const LameConfig config = BuildLameConfig(int32_t(rate));
    uint32_t outputSize = 0;
    lameCode_ = beInitStream(config, &samplesPerChunk_, &outputSize, &stream_, channels);
    if (lameCode_ != BE_ERR_SUCCESSFUL) return lameCode_;
    streamOpen_ = true;
    frames_.assign(outputSize, 0);
    pending_.clear();
    pending_.reserve(kWriteBlock + outputSize);
    return lameCode_;
}

bool Mp3Encoder::create(const QString& path) {
    path_ = path;
    if (file_.OpenFile(path)) return true;
    fileError_ = file_.errorText();
    return false;
}

bool Mp3Encoder::writeOut(uint32_t bytes, bool now) {
    pending_.insert(pending_.end(), frames_.begin(), frames_.begin() + bytes);
    if ((now || pending_.size() >= kWriteBlock) && !pending_.empty()) {
        const bool written = file_.WriteBytes(pending_.data(), uint32_t(pending_.size()));
        pending_.clear();
        if (!written) {
            fileError_ = file_.errorText();
            return false;
        }
    }
    return true;
}

bool Mp3Encoder::encode(const int16_t* pcm, uint32_t samples) {
    while (samples > 0) {
        const uint32_t piece = std::min(samples, samplesPerChunk_);
        uint32_t produced = 0;
        lameCode_ = beEncodeChunk(stream_, piece, pcm, frames_.data(), &produced);
        if (lameCode_ != BE_ERR_SUCCESSFUL) {
            closeStream();
            return false;
        }
        if (!writeOut(produced, false)) return false;
        pcm += piece;
        samples -= piece;
    }
    return true;
}

bool Mp3Encoder::finish() {
    // A flush that fails loses only the last frames' padding; the file stays valid.
    uint32_t produced = 0;
    if (!streamOpen_ || beDeinitStream(stream_, frames_.data(), &produced) != BE_ERR_SUCCESSFUL) produced = 0;
    bool ok = writeOut(produced, true) && writeInfoFrame();
    if (!file_.FlushBuffers() || !file_.CloseFile()) {
        if (ok) fileError_ = file_.errorText();
        ok = false;
    }
    closeStream();
    return ok;
}

bool Mp3Encoder::writeInfoFrame() {
    // The stream's first frame is the information frame's place; the frame is complete only
    // now that the stream's length is known. A stream that has none (a failed flush) keeps it.
    uint32_t bytes = 0;
    if (!streamOpen_ || beLameTagFrame(stream_, frames_.data(), uint32_t(frames_.size()), &bytes) != BE_ERR_SUCCESSFUL ||
        bytes == 0)
        return true;
    if (file_.Seek(0) && file_.WriteBytes(frames_.data(), bytes)) return true;
    fileError_ = file_.errorText();
    return false;
}

}  // namespace sonivex
