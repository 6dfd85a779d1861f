/*
 * Plays a range of disc blocks through the audio output. start() opens the disc and a 44.1 kHz
 * stereo output, then feed(), run at once and every 20 ms by the timer, reads chunks of blocks
 * into pending_ and writes as much as the output accepts. written_ counts the accepted bytes, from
 * which currentBlock() works out the block being heard. stop() releases both devices and is also
 * called on a failed read or output, and once the last block has drained.
 */
#include "CdPlayback.h"

#include <vector>

#include "AudioOutput.h"

namespace sonivex {

CdPlayback::CdPlayback() {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, &CdPlayback::feed);
}

CdPlayback::~CdPlayback() { stop(); }

bool CdPlayback::start(const QString& path, int32_t start, int32_t end) {
    stop();
    disc_ = CdDevice::open(path);
    if (!disc_) return false;
    output_ = vireo::createAudioOutput();
    if (!output_ || !output_->open(44100, 2)) {
        output_.reset();
        disc_.reset();
        return false;
    }
    start_ = next_ = start;
    end_ = end;
    written_ = 0;
    pending_.clear();
    playing_ = true;
    // Feeding once before the timer starts gives the output data at once instead of 20 ms later.
    feed();
    timer_.start();
    return true;
}

void CdPlayback::stop() {
    timer_.stop();
    if (output_) output_->close();
    output_.reset();
    disc_.reset();
    pending_.clear();
    playing_ = false;
}

int32_t CdPlayback::currentBlock() const {
    if (!output_) return next_;
    // Bytes still queued have not been heard yet: with 12 blocks' bytes accepted and 4 blocks'
    // queued, 8 have been heard and the result is start_ + 8.
    const qint64 heard = written_ - output_->bytesQueued();
    return start_ + int32_t(std::max<qint64>(0, heard) / kCdBlockBytes);
}

void CdPlayback::feed() {
    if (!output_) return;
    output_->poll();
    if (output_->state() == vireo::AudioOutput::State::Failed) {
        stop();
        return;
    }
    for (;;) {
        if (pending_.isEmpty()) {
            const qint64 room = output_->bytesFree() / kCdBlockBytes;
            // Takes the smallest of the whole blocks that fit, the chunk cap and the blocks left;
            // at 0 (output full or range done) the loop ends.
            const int count = int(std::min<qint64>({room, qint64(kCdChunkBlocks), qint64(end_ - next_)}));
            if (count <= 0) break;
            pending_.resize(count * kCdBlockBytes);
            if (!disc_->readBlocks(next_, count, reinterpret_cast<uint8_t*>(pending_.data()))) {
                stop();
                return;
            }
            next_ += count;
        }
        const qint64 taken = output_->write(pending_.constData(), pending_.size());
        // A partial write keeps the rest of pending_ for the next round.
        if (taken <= 0) break;
        written_ += taken;
        pending_.remove(0, int(taken));
    }
    // Stopping waits for the queue to drain, so playing() stays true until the last block was
    // heard.
    if (next_ >= end_ && pending_.isEmpty() && output_->bytesQueued() == 0) stop();
}

}  // namespace sonivex
