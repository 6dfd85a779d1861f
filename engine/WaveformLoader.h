// The split tab's waveforms, read on a worker thread and kept for the last few files, so that
// a reselected file shows at once and the window never waits for a decoding.
#pragma once
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

#include "WaveformPeaks.h"

class QThread;

namespace sonivex {

class WaveformLoader final : public QObject {
    Q_OBJECT
public:
    // Keeps the waveforms of the last `capacity` files read.
    explicit WaveformLoader(int capacity = 6, QObject* parent = nullptr);
    // Stops a reading under way and waits for its thread.
    ~WaveformLoader() override;

    // Asks for `path`'s waveform. One kept for the same path, size and modification time is
    // handed out by ready() before this returns (true); otherwise it is read on a worker
    // thread (false) and ready() or failed() follow, unless another file is asked for first.
    bool request(const QString& path);
    // The waveform being read is no longer wanted.
    void cancel();
    bool reading() const { return !running_.isEmpty() && !running_.last().stop->load(); }
    // How many readings were started: a kept waveform starts none.
    int readingsStarted() const { return started_; }

signals:
    void ready(const QString& path, std::shared_ptr<const WaveformPeaks> peaks);
    void failed(const QString& path, const QString& reason);

private:
    struct Kept {
        QString key;
        std::shared_ptr<const WaveformPeaks> peaks;
    };
    struct Running {
        QThread* thread = nullptr;
        std::shared_ptr<std::atomic_bool> stop;
        QString key;
    };
    static QString keyOf(const QString& path);
    void finished(QThread* thread, const QString& path, const QString& reason, std::shared_ptr<const WaveformPeaks> peaks);

    int capacity_;
    int started_ = 0;
    QList<Kept> kept_;  // most recently used first
    QList<Running> running_;
};

}  // namespace sonivex
