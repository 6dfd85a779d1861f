// Reads the files of playlist rows on a thread of its own, one file at a time, in the order
// last asked for (the rows in view first), and hands each batch of read rows back on the
// thread that owns the reader. It reads through a cMP3Info of its own whose probes run on a
// decoder of their own, so it never waits for (or disturbs) the window's reader and jobs.
#pragma once
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "ManagerRows.h"

namespace sonivex {

class cMP3Info;

// One row to read: its serial (which the model gives every request) and its file.
struct RowRequest {
    quint64 serial = 0;
    QString path;
};

// A row read: the request it answers and what was found.
struct RowReadResult {
    quint64 serial = 0;
    ManagerRow row;
};

class RowReader final : public QObject {
    Q_OBJECT
public:
    // How a row is read; tests put in a slow or blocking one.
    using ReadFunction = std::function<ManagerRow(cMP3Info& reader, const QString& path)>;

    explicit RowReader(QObject* parent = nullptr);
    // Stops the thread: the read under way ends, the rows waiting are dropped.
    ~RowReader() override;
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Replaces the rows waiting to be read with `requests`, read in that order (requests
    // already taken are passed over).
    void setQueue(QList<RowRequest> requests);
    // Whether no row waits and none is being read.
    bool isIdle() const;
    // Only before the first setQueue.
    void setReadFunction(ReadFunction read) { read_ = std::move(read); }

signals:
    // Rows read, in the order they were read (emitted on the owner's thread).
    void rowsRead(const QList<sonivex::RowReadResult>& rows);

private:
    void run();
    void deliver(QList<RowReadResult> batch);

    ReadFunction read_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    QList<RowRequest> queue_;
    QSet<quint64> taken_;  // serials read or being read: never read twice
    qsizetype next_ = 0;  // the first request of queue_ not taken yet
    bool busy_ = false;   // a row is being read
    bool stop_ = false;
    std::thread thread_;  // started at the first setQueue
};

}  // namespace sonivex
