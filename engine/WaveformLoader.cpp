/*
 * Keeps the peaks of recently read files under a key and reads missing ones on QThreads, whose
 * results are posted back to the loader's own thread. request() either serves a kept entry at
 * once, or stops every running reading and starts a new one. finished() joins and deletes the
 * thread, drops a stopped reading's result, and otherwise puts the result first in kept_, trimmed
 * to capacity_. Several stopped threads can sit in running_ at once, and only the last one
 * appended can still be unstopped.
 */
#include "WaveformLoader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include "Settings.h"
#include "WaveformEnvelope.h"

namespace sonivex {

WaveformLoader::WaveformLoader(int capacity, QObject* parent) : QObject(parent), capacity_(std::max(1, capacity)) {}

WaveformLoader::~WaveformLoader() {
    for (const Running& r : running_) r.stop->store(true);
    for (const Running& r : running_) {
        r.thread->wait();
        delete r.thread;
    }
}

// Path, size and modification time joined by newlines: a file rewritten in place gets a new key
// and is read again.
QString WaveformLoader::keyOf(const QString& path) {
    const QFileInfo file(path);
    return QStringLiteral("%1\n%2\n%3").arg(file.absoluteFilePath()).arg(file.size()).arg(file.lastModified().toMSecsSinceEpoch());
}

bool WaveformLoader::request(const QString& path) {
    const QString key = keyOf(path);
    for (qsizetype i = 0; i < kept_.size(); ++i) {
        if (kept_[i].key != key) continue;
        // The hit moves to the front, so the trim in finished() drops the least recently used
        // entry.
        kept_.move(i, 0);
        cancel();
        emit ready(path, kept_.first().peaks);
        return true;
    }
    if (reading() && running_.last().key == key) return false;  // already under way
    cancel();
    auto stop = std::make_shared<std::atomic_bool>(false);
    const bool gapless = programValues().gaplessDecoding;
    // The loader outlives its threads (the destructor waits), so the result can be posted to it.
    QThread* thread = QThread::create([this, path, gapless, stop] {
        auto peaks = std::make_shared<WaveformPeaks>();
        const QString reason = ReadWaveform(path, gapless, *peaks, stop.get());
        QThread* me = QThread::currentThread();
        QMetaObject::invokeMethod(this, [this, me, path, reason, peaks] { finished(me, path, reason, peaks); },
                                  Qt::QueuedConnection);
    });
    running_.append({thread, stop, key});
    ++started_;
    thread->start(QThread::LowPriority);
    return false;
}

void WaveformLoader::cancel() {
    for (const Running& r : running_) r.stop->store(true);
}

void WaveformLoader::finished(QThread* thread, const QString& path, const QString& reason,
                              std::shared_ptr<const WaveformPeaks> peaks) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < running_.size(); ++i)
        if (running_[i].thread == thread) at = i;
    if (at < 0) return;
    const Running run = running_.takeAt(at);
    // The result is posted before the thread's function has returned, so the thread is joined
    // before it is deleted.
    run.thread->wait();
    delete run.thread;
    // A stopped reading is dropped without any signal, even when it succeeded.
    if (run.stop->load()) return;  // no longer wanted
    if (!reason.isEmpty()) {
        emit failed(path, reason);
        return;
    }
    kept_.prepend({run.key, peaks});
    while (kept_.size() > capacity_) kept_.removeLast();
    emit ready(path, peaks);
}

}  // namespace sonivex
