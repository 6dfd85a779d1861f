#include "RowReader.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include "cMP3Info.h"

namespace sonivex {
namespace {
// Rows read are handed back in batches this far apart at most (the first one at once), so
// that ten thousand rows do not post ten thousand events.
constexpr qint64 kBatchMs = 40;
}  // namespace

RowReader::RowReader(QObject* parent) : QObject(parent), read_(&BuildManagerRow) {}

RowReader::~RowReader() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void RowReader::setQueue(QList<RowRequest> requests) {
    {
        const std::lock_guard lock(mutex_);
        if (requests.isEmpty()) taken_.clear();
        requests.removeIf([this](const RowRequest& r) { return taken_.contains(r.serial); });
        queue_ = std::move(requests);
        next_ = 0;
        if (!thread_.joinable() && !queue_.isEmpty()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

bool RowReader::isIdle() const {
    const std::lock_guard lock(mutex_);
    return !busy_ && next_ >= queue_.size();
}

void RowReader::run() {
    cMP3Info reader;
    reader.useOwnDecoder();
    QList<RowReadResult> batch;
    QElapsedTimer sinceDelivery;
    sinceDelivery.start();
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_) return;
        if (next_ >= queue_.size()) {
            // Nothing more to read: what was read goes now, then the thread waits.
            if (!batch.isEmpty()) {
                lock.unlock();
                deliver(std::exchange(batch, {}));
                lock.lock();
                busy_ = false;
                continue;
            }
            wake_.wait(lock, [this] { return stop_ || next_ < queue_.size(); });
            sinceDelivery.restart();
            continue;
        }
        const RowRequest request = queue_.at(next_++);
        taken_.insert(request.serial);
        busy_ = true;
        lock.unlock();
        batch.append({request.serial, read_(reader, request.path)});
        if (sinceDelivery.elapsed() >= kBatchMs) {
            deliver(std::exchange(batch, {}));
            sinceDelivery.restart();
        }
        lock.lock();
        busy_ = !batch.isEmpty();  // idle only once every row read is handed over
    }
}

void RowReader::deliver(QList<RowReadResult> batch) {
    if (batch.isEmpty()) return;
    // Runs on the owner's thread; dropped when the reader is gone by then.
    QMetaObject::invokeMethod(
        this, [this, rows = std::move(batch)] { emit rowsRead(rows); }, Qt::QueuedConnection);
}

}  // namespace sonivex
