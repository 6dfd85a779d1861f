#include "PlaybackWorker.h"
#include "PcmConverter.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace vireo {

namespace {
constexpr int kPumpMs = 25;
// Damaged frames in a row that end the input: a file of garbage must not keep the pump busy.
constexpr int kMaxDamagedInARow = 200;
// Frames decoded per tick at most, so commands are never kept waiting.
constexpr int kMaxFramesPerTick = 64;
// An active stream that neither takes nor plays anything for this long has lost its server
// (a server that goes away is normally seen at once through the stream's state; this
// catches one that hangs). Sinks that render in large blocks may pause this long.
constexpr int kStallMs = 3000;
// Silence written after the last sound of the last file. The stream may report itself empty
// while its final sound is still on the way to the device, and closing it then cuts that
// sound; with silence behind it only silence is cut.
constexpr int kTailMs = 150;
}  // namespace

PlaybackWorker::PlaybackWorker(QObject* receiver) : receiver_(receiver), pump_(this) {
    pump_.setInterval(kPumpMs);
    pump_.setTimerType(Qt::PreciseTimer);
    connect(&pump_, &QTimer::timeout, this, &PlaybackWorker::pump);
}

PlaybackWorker::~PlaybackWorker() {
    // Deleting the stopped streams runs this thread's events: no tick may reach a worker
    // that is going away.
    pump_.stop();
    dropOutput();
    releaseRetiredOutputs();
}

void PlaybackWorker::post(const Notification& n) {
    QCoreApplication::postEvent(receiver_, new NotificationMessage(n));
}

void PlaybackWorker::setState(PlayerState s) {
    state_ = s;
    Notification n;
    n.code = kNotifyState;
    n.bytes[0] = s;
    post(n);
}

void PlaybackWorker::selectDevice(const QByteArray& name) {
    // Every device name means the system's default output.
    device_ = name;
}

void PlaybackWorker::dropOutput() {
    output_.reset();
    outputRate_ = outputChannels_ = 0;
}

void PlaybackWorker::resetPlayback(double seconds) {
    dropOutput();
    pcm_.clear();
    pcmOffset_ = 0;
    inputEnded_ = false;
    inTail_ = false;
    tailWritten_ = 0;
    anyPcm_ = false;
    baseSeconds_ = seconds;
    framesWritten_ = 0;
    lastSecond_ = -1;
    lastPosition_ = -1;
}

void PlaybackWorker::openInput(const QByteArray& name, bool isNull) {
    const bool wasActive = state_ == kStatePlaying || state_ == kStatePaused;
    pump_.stop();
    unwindSeam(false);
    resetPlayback(0);
    session_.reset();
    lastDuration_ = -1;
    if (wasActive) setState(kStateStopped);
    state_ = kStateStopped;
    if (isNull) return;
    auto session = std::make_unique<PlaybackDecoder>(gapless_);
    if (!session->open(name)) return;
    session_ = std::move(session);
    reportDuration();
}

void PlaybackWorker::closeInput() {
    const bool wasActive = state_ == kStatePlaying || state_ == kStatePaused;
    pump_.stop();
    unwindSeam(false);
    resetPlayback(0);
    session_.reset();
    lastDuration_ = -1;
    if (wasActive) setState(kStateStopped);
    state_ = kStateStopped;
}

void PlaybackWorker::queueInput(const QByteArray& name, bool isNull) {
    // A file already following keeps its place until it is heard; the new one comes after it.
    nextName_ = isNull ? QByteArray() : name;
    ++queueSerial_;
}

bool PlaybackWorker::continueWithQueued() {
    if (nextName_.isEmpty() || heard_) return false;
    auto next = std::make_unique<PlaybackDecoder>(gapless_);
    if (!next->open(nextName_)) {
        // Not followed: the input ends here, and the one who queued it finds out why.
        nextName_.clear();
        return false;
    }
    heard_ = std::move(session_);
    session_ = std::move(next);
    followingName_ = nextName_;
    followingSerial_ = queueSerial_;
    nextName_.clear();
    heardGain_ = gain_;
    gain_ = nextGain_;
    seamFrame_ = framesWritten_;
    return true;
}

void PlaybackWorker::checkSeam() {
    if (seamFrame_ < 0 || outputChannels_ <= 0) return;
    const qint64 queuedFrames = output_ ? output_->bytesQueued() / (2 * outputChannels_) : 0;
    if (framesWritten_ - queuedFrames < seamFrame_) return;
    // Time and position count from the new file's first sample on.
    framesWritten_ -= seamFrame_;
    baseSeconds_ = 0;
    seamFrame_ = -1;
    heard_.reset();
    followingName_.clear();
    lastDuration_ = lastSecond_ = lastPosition_ = -1;
    Notification n;
    n.code = kNotifyNext;
    n.values[0] = static_cast<qint32>(followingSerial_);
    post(n);
    reportDuration();
}

void PlaybackWorker::unwindSeam(bool keepQueued) {
    if (heard_) {
        session_ = std::move(heard_);
        nextName_ = followingName_;
        nextGain_ = gain_;
        gain_ = heardGain_;
    }
    followingName_.clear();
    seamFrame_ = -1;
    if (!keepQueued) nextName_.clear();
}

void PlaybackWorker::stop() {
    pump_.stop();
    unwindSeam(false);
    const bool wasStopped = state_ == kStateStopped;
    resetPlayback(0);
    // Rewind; a stream that cannot seek simply starts again from where it is.
    if (session_) (void)session_->seek(0.0);
    if (!wasStopped) setState(kStateStopped);
}

void PlaybackWorker::pause() {
    if (state_ != kStatePlaying) return;
    pump_.stop();
    // Between the once-a-second time codes the window counts the time itself, which runs
    // ahead of the sound while the output is slow to start: the place where the sound stops
    // is told exactly, so that a resume goes on from there and not from an earlier place.
    reportTimecode(heardSeconds());
    if (output_) output_->suspend();
    setState(kStatePaused);
}

void PlaybackWorker::seek(qint32 offset, qint32 range) {
    if (!session_ || range <= 0) return;
    // The seek is within the file being heard.
    unwindSeam(true);
    const double fraction = std::clamp(static_cast<double>(offset) / range, 0.0, 1.0);
    if (!session_->seek(fraction)) return;
    resetPlayback(fraction * session_->durationMs() / 1000.0);
    if (state_ == kStateEof) state_ = kStateStopped;
    if (state_ == kStatePlaying) {
        // Seeking while playing goes on playing from the new place.
        if (!fillPcm() || !openOutput()) {
            failPlayback();
            return;
        }
        pump();
    }
}

void PlaybackWorker::play() {
    if (state_ == kStatePlaying) return;
    if (!session_) {
        setState(kStateStopped);
        return;
    }
    if (state_ == kStatePaused && output_) {
        output_->resume();
        lastProgress_.restart();
        setState(kStatePlaying);
        pump_.start();
        pump();
        return;
    }
    if (state_ == kStateEof) {
        (void)session_->seek(0.0);  // as in stop()
        resetPlayback(0);
    }
    if (!fillPcm() || !openOutput()) {
        // Nothing to play, or no output device: the player stays stopped.
        resetPlayback(baseSeconds_);
        setState(kStateStopped);
        return;
    }
    setState(kStatePlaying);
    pump_.start();
    pump();
}

bool PlaybackWorker::openOutput() {
    if (output_ && outputRate_ == pcmRate_ && outputChannels_ == pcmChannels_ &&
        output_->state() != AudioOutput::State::Failed)
        return true;
    dropOutput();
    auto output = createAudioOutput();
    if (!output->open(pcmRate_, pcmChannels_)) return false;
    output_ = std::move(output);
    outputRate_ = pcmRate_;
    outputChannels_ = pcmChannels_;
    lastProgress_.restart();
    lastQueued_ = -1;
    return true;
}

bool PlaybackWorker::fillPcm() {
    if (pcmOffset_ < pcm_.size()) return true;
    pcm_.clear();
    pcmOffset_ = 0;
    if (!session_ || inputEnded_) return false;
    int damaged = 0;
    for (;;) {
        PcmFrame frame;
        switch (session_->decode(frame)) {
        case PlaybackDecoder::Step::Pcm:
            if (frame.bytes <= 0 || frame.sampleRate <= 0 || frame.channels < 1 || frame.channels > 2) break;
            pcm_.append(frame.data, frame.bytes);
            if (gain_ != 1.0) ScalePcm(reinterpret_cast<qint16*>(pcm_.data()), pcm_.size() / 2, gain_);
            pcmRate_ = frame.sampleRate;
            pcmChannels_ = frame.channels;
            anyPcm_ = true;
            return true;
        case PlaybackDecoder::Step::Damaged:
            if (++damaged < kMaxDamagedInARow) break;
            [[fallthrough]];
        case PlaybackDecoder::Step::End:
        case PlaybackDecoder::Step::Failed:
            if (continueWithQueued()) {
                damaged = 0;
                break;
            }
            inputEnded_ = true;
            return false;
        }
    }
}

bool PlaybackWorker::fillTail() {
    if (!inputEnded_ || inTail_ || !anyPcm_ || outputRate_ <= 0 || outputChannels_ <= 0) return false;
    inTail_ = true;
    pcm_ = QByteArray(static_cast<qsizetype>(outputRate_) * kTailMs / 1000 * outputChannels_ * 2, '\0');
    pcmOffset_ = 0;
    pcmRate_ = outputRate_;
    pcmChannels_ = outputChannels_;
    return true;
}

void PlaybackWorker::failPlayback() {
    pump_.stop();
    unwindSeam(false);
    resetPlayback(heardSeconds());
    setState(kStateStopped);
}

double PlaybackWorker::heardSeconds() const {
    if (outputRate_ <= 0 || outputChannels_ <= 0) return baseSeconds_;
    const qint64 queuedFrames = output_ ? output_->bytesQueued() / (2 * outputChannels_) : 0;
    const qint64 heard = std::clamp<qint64>(framesWritten_ + tailWritten_ - queuedFrames, 0, framesWritten_);
    return baseSeconds_ + static_cast<double>(heard) / outputRate_;
}

void PlaybackWorker::pump() {
    if (state_ != kStatePlaying || !output_) return;
    output_->poll();
    if (output_->state() == AudioOutput::State::Failed) {
        failPlayback();
        return;
    }
    for (int frames = 0; frames < kMaxFramesPerTick; ++frames) {
        if (!fillPcm() && !fillTail()) break;
        if (pcmRate_ != outputRate_ || pcmChannels_ != outputChannels_) {
            // The stream changed format: let the old sound play out, then reopen.
            if (output_->bytesQueued() > 0) break;
            checkSeam();
            baseSeconds_ = heardSeconds();
            framesWritten_ = 0;
            if (!openOutput()) {
                failPlayback();
                return;
            }
        }
        const qint64 n = output_->write(pcm_.constData() + pcmOffset_, pcm_.size() - pcmOffset_);
        if (n <= 0) break;
        pcmOffset_ += static_cast<int>(n);
        (inTail_ ? tailWritten_ : framesWritten_) += n / (2 * outputChannels_);
        lastProgress_.restart();
    }
    const qint64 queued = output_->bytesQueued();
    if (queued != lastQueued_) {
        lastQueued_ = queued;
        lastProgress_.restart();
    }
    checkSeam();
    reportDuration();
    reportProgress();
    const bool drained = inputEnded_ && pcmOffset_ >= pcm_.size() && queued <= 0;
    if (drained) {
        pump_.stop();
        dropOutput();
        if (!anyPcm_) {
            // Not one frame decoded since play: the file does not decode.
            setState(kStateStopped);
            return;
        }
        setState(kStateEof);
        return;
    }
    if (lastProgress_.elapsed() > kStallMs) {
        if (inputEnded_ && pcmOffset_ >= pcm_.size()) {
            // The last sound is out but the stream never reported itself empty.
            pump_.stop();
            dropOutput();
            setState(anyPcm_ ? kStateEof : kStateStopped);
            return;
        }
        failPlayback();
    }
}

void PlaybackWorker::reportDuration() {
    const PlaybackDecoder* file = heard();
    if (!file) return;
    const int seconds = file->durationMs() / 1000;
    if (seconds == lastDuration_) return;
    lastDuration_ = seconds;
    Notification n;
    n.code = kNotifyDuration;
    n.values[0] = seconds;
    n.values[1] = file->durationMs();
    post(n);
}

void PlaybackWorker::reportTimecode(double seconds) {
    const int whole = static_cast<int>(seconds);
    lastSecond_ = whole;
    Notification n;
    n.code = kNotifyTimecode;
    n.bytes[0] = static_cast<quint8>(std::min(whole / 3600, 255));
    n.bytes[1] = static_cast<quint8>(whole / 60 % 60);
    n.bytes[2] = static_cast<quint8>(whole % 60);
    n.bytes[3] = static_cast<quint8>(static_cast<int>((seconds - whole) * 100) % 100);
    post(n);
}

void PlaybackWorker::reportProgress() {
    const double seconds = heardSeconds();
    if (static_cast<int>(seconds) != lastSecond_) reportTimecode(seconds);
    const PlaybackDecoder* file = heard();
    const int durationMs = file ? file->durationMs() : 0;
    const double fraction =
        durationMs > 0 ? std::min(1.0, seconds * 1000.0 / durationMs) : (file ? file->position() : 0.0);
    const int offset = static_cast<int>(std::lround(fraction * kPositionRange));
    if (offset != lastPosition_) {
        lastPosition_ = offset;
        Notification n;
        n.code = kNotifyPosition;
        n.values[0] = offset;
        n.values[1] = kPositionRange;
        post(n);
    }
}

}  // namespace vireo
