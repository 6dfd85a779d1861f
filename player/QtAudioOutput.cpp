// AudioOutput over Qt Multimedia's QAudioSink in push mode.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

#include "AudioOutput.h"
#include "PcmConverter.h"

namespace vireo {

namespace OutputMixer {
namespace {
std::atomic<int> g_volume{kVolumeMax};
std::atomic<int> g_peak{0};
}  // namespace
int volume() { return g_volume.load(); }
void setVolume(int value) { g_volume.store(std::clamp(value, 0, kVolumeMax)); }
int peak() { return g_peak.load(); }
void setPeak(int value) { g_peak.store(value); }
}  // namespace OutputMixer

bool audioOutputAvailable() { return !QMediaDevices::audioOutputs().isEmpty(); }

namespace {

// The sound server's thread may still be reporting on a stream that was just stopped (the
// end-of-data notice races with the stop) and would then touch a deleted sink: stopped sinks
// are kept a moment, per thread, before they are deleted.
//
// A sink's destructor runs the thread's pending events, so deleting one can start or stop
// another stream, retire a sink or come back here. Sinks are therefore deleted only from the
// thread's event loop or at the thread's end, never from inside a stop; they are taken off the
// list before deletion, and deletions never nest.
constexpr int kRetireMs = 1500;
struct RetiredSink {
    std::unique_ptr<QAudioSink> sink;
    QElapsedTimer age;
};
thread_local std::vector<RetiredSink> t_retired;
thread_local bool t_deleting = false;

void deleteRetired(qint64 minAgeMs) {
    if (t_deleting) return;
    std::vector<RetiredSink> due;
    for (auto it = t_retired.begin(); it != t_retired.end();) {
        if (it->age.elapsed() >= minAgeMs) {
            due.push_back(std::move(*it));
            it = t_retired.erase(it);
        } else {
            ++it;
        }
    }
    t_deleting = true;
    due.clear();
    t_deleting = false;
}

void scheduleDeletion() {
    if (!QThread::currentThread()->eventDispatcher()) return;
    QTimer::singleShot(kRetireMs + 100, [] {
        deleteRetired(kRetireMs);
        if (!t_retired.empty()) scheduleDeletion();
    });
}

void retireSink(std::unique_ptr<QAudioSink> sink) {
    RetiredSink r{std::move(sink), {}};
    r.age.start();
    t_retired.push_back(std::move(r));
    if (t_retired.size() == 1) scheduleDeletion();
}

// Sound queued in the stream (the server grants about half of what is asked). A stop drops
// it at once and playing starts as soon as the first chunk is in, so a long queue costs no
// latency; it only rides over a busy machine that runs the pump late.
constexpr int kBufferMs = 500;

QAudioFormat pcmFormat(int rate, int channels) {
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

int absolutePeak(const char* data, qint64 bytes) {
    const auto* s = reinterpret_cast<const qint16*>(data);
    int peak = 0;
    for (qint64 i = 0, n = bytes / 2; i < n; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

class QtAudioOutput final : public AudioOutput {
public:
    ~QtAudioOutput() override { close(); }

    bool open(int sampleRate, int channels) override {
        close();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull() || sampleRate <= 0 || channels < 1 || channels > 2) return false;
        rate_ = sampleRate;
        channels_ = channels;
        QAudioFormat format = pcmFormat(sampleRate, channels);
        if (!device.isFormatSupported(format)) {
            const QAudioFormat preferred = device.preferredFormat();
            QAudioFormat candidate = pcmFormat(preferred.sampleRate(), channels);
            if (!device.isFormatSupported(candidate)) candidate = pcmFormat(preferred.sampleRate(), 2);
            if (!device.isFormatSupported(candidate)) return false;
            format = candidate;
        }
        converter_ = PcmConverter(sampleRate, channels, format.sampleRate(), format.channelCount());
        deviceBytesPerSecond_ = format.bytesForDuration(1000000);
        sink_ = std::make_unique<QAudioSink>(device, format);
        sink_->setBufferSize(format.bytesForDuration(kBufferMs * 1000));
        appliedVolume_ = -1;
        applyVolume();
        io_ = sink_->start();
        if (!io_ || sink_->error() != QAudio::NoError) {
            close();
            return false;
        }
        return true;
    }

    void close() override {
        if (sink_) {
            sink_->reset();
            sink_->stop();
            retire(std::move(sink_));
        }
        io_ = nullptr;
        pending_.clear();
        chunks_.clear();
        written_ = 0;
        OutputMixer::setPeak(0);
    }

    qint64 write(const char* data, qint64 bytes) override {
        if (!io_ || state() != State::Active) return 0;
        flushPending();
        if (!pending_.isEmpty()) return 0;
        const int inFrameBytes = channels_ * 2;
        qint64 taken = 0;
        if (converter_.isIdentity()) {
            const qint64 room = (std::min(bytes, sink_->bytesFree()) / inFrameBytes) * inFrameBytes;
            taken = room > 0 ? io_->write(data, room) : 0;
            if (taken > 0) noteWritten(data, taken);
            return std::max<qint64>(taken, 0);
        }
        const qint64 outFrames = sink_->bytesFree() / (sink_->format().bytesPerFrame());
        const qint64 inFrames = std::min(bytes / inFrameBytes, converter_.inputFramesFor(outFrames));
        if (inFrames <= 0) return 0;
        QByteArray converted;
        converter_.convert(reinterpret_cast<const qint16*>(data), inFrames, converted);
        pending_ = converted;
        flushPending();
        return inFrames * inFrameBytes;
    }

    qint64 bytesFree() const override {
        if (!sink_ || !pending_.isEmpty()) return 0;
        const qint64 free = sink_->bytesFree();
        if (converter_.isIdentity()) return free;
        const qint64 outFrames = free / sink_->format().bytesPerFrame();
        return converter_.inputFramesFor(outFrames) * channels_ * 2;
    }

    qint64 bytesQueued() const override {
        if (!sink_) return 0;
        const qint64 deviceQueued = sink_->bufferSize() - sink_->bytesFree() + pending_.size();
        if (converter_.isIdentity() || deviceBytesPerSecond_ <= 0) return deviceQueued;
        return deviceQueued * (static_cast<qint64>(rate_) * channels_ * 2) / deviceBytesPerSecond_;
    }

    void suspend() override {
        if (sink_) sink_->suspend();
        OutputMixer::setPeak(0);
    }
    void resume() override {
        if (sink_) sink_->resume();
    }

    State state() const override {
        if (!sink_) return State::Closed;
        if (sink_->error() == QAudio::FatalError || sink_->error() == QAudio::OpenError) return State::Failed;
        switch (sink_->state()) {
        case QAudio::SuspendedState: return State::Paused;
        case QAudio::StoppedState: return sink_->error() != QAudio::NoError ? State::Failed : State::Closed;
        default: return State::Active;
        }
    }

    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }

    void poll() override {
        if (!sink_) return;
        applyVolume();
        flushPending();
        updatePeak();
    }

private:
    static void retire(std::unique_ptr<QAudioSink> sink) { retireSink(std::move(sink)); }

    void applyVolume() {
        const int v = OutputMixer::volume();
        if (v == appliedVolume_ || !sink_) return;
        appliedVolume_ = v;
        sink_->setVolume(static_cast<double>(v) / OutputMixer::kVolumeMax);
    }

    void flushPending() {
        if (pending_.isEmpty() || !io_) return;
        const qint64 bpf = sink_->format().bytesPerFrame();
        const qint64 room = (std::min<qint64>(pending_.size(), sink_->bytesFree()) / bpf) * bpf;
        if (room <= 0) return;
        const qint64 n = io_->write(pending_.constData(), room);
        if (n <= 0) return;
        noteWritten(pending_.constData(), n);
        pending_.remove(0, n);
    }

    // Remembers the peak of each written chunk with the device byte count at its end, so
    // that the meter shows the chunk being heard, not the one just decoded.
    void noteWritten(const char* data, qint64 bytes) {
        written_ += bytes;
        chunks_.push_back({written_, absolutePeak(data, bytes)});
        if (chunks_.size() > 256) chunks_.pop_front();
    }

    void updatePeak() {
        if (state() != State::Active) {
            OutputMixer::setPeak(0);
            return;
        }
        const qint64 heard = written_ - (sink_->bufferSize() - sink_->bytesFree());
        while (!chunks_.empty() && chunks_.front().end <= heard) chunks_.pop_front();
        const int p = chunks_.empty() ? 0 : chunks_.front().peak;
        OutputMixer::setPeak(static_cast<int>(std::lround(p * static_cast<double>(appliedVolume_) / OutputMixer::kVolumeMax)));
    }

    struct Chunk {
        qint64 end;
        int peak;
    };

    std::unique_ptr<QAudioSink> sink_;
    QIODevice* io_ = nullptr;
    PcmConverter converter_;
    QByteArray pending_;  // converted sound that did not fit yet
    std::deque<Chunk> chunks_;
    qint64 written_ = 0;
    qint64 deviceBytesPerSecond_ = 0;
    int rate_ = 0, channels_ = 0;
    int appliedVolume_ = -1;
};

}  // namespace

std::unique_ptr<AudioOutput> createAudioOutput() { return std::make_unique<QtAudioOutput>(); }

void releaseRetiredOutputs() {
    // Give the youngest stopped stream a short grace, then delete them all.
    constexpr qint64 kGraceMs = 200;
    qint64 youngest = kGraceMs;
    for (const RetiredSink& r : t_retired) youngest = std::min(youngest, r.age.elapsed());
    if (!t_retired.empty() && youngest < kGraceMs) QThread::msleep(static_cast<unsigned long>(kGraceMs - youngest));
    // Deleting may retire more (see deleteRetired), so go on until the list stays empty.
    while (!t_retired.empty() && !t_deleting) deleteRetired(0);
}

}  // namespace vireo
