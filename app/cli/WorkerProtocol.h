// The messages between a batch conversion and its worker processes. Paths may hold any
// character but NUL, so every field ends with a NUL:
//   request: ROW NUL TOTAL NUL FORMAT NUL SOURCE NUL   (FORMAT: the row's output, "mp3" or "wav")
//   answer:  the row's printed lines (which never hold a NUL), then
//            NUL STATE SPACE finished|cancelled SPACE KEPT-PARTIAL-FILE NUL
// where STATE is done, failed, skipped or not-reached. Both sides read what arrives into a
// buffer and take whole messages off its front; bytes that break these rules are refused.
#pragma once
#include <QByteArray>
#include <QString>

#include "OutputFormat.h"

namespace sonivex {

// A row handed to a worker: row `row` (from 1) of `total`, converting `source` into `output`.
struct WorkerRequest {
    int row = 0;
    int total = 0;
    QString source;
    OutputFormat output = OutputFormat::Wave;
};

// How a worker's row ended.
enum class WorkerRowState { Done, Failed, Skipped, NotReached };

struct WorkerAnswer {
    QByteArray lines;  // what the row printed
    WorkerRowState state = WorkerRowState::NotReached;
    bool cancelled = false;   // the row was stopped: the worker takes no further row
    QString keptPartialFile;  // after a stop: the destination left with what was done
};

// What taking a message off the front of a buffer gave.
enum class WorkerMessage {
    Incomplete,  // not all of it has arrived; the buffer is left as it is
    Taken,       // one message was taken off the buffer
    Malformed,   // the bytes break the rules; the buffer is left as it is
};

// The longest message a side waits for: a longer one is malformed.
inline constexpr qsizetype kMaxWorkerMessage = 1 << 20;

[[nodiscard]] QByteArray EncodeRequest(const WorkerRequest& request);
[[nodiscard]] WorkerMessage TakeRequest(QByteArray& buffer, WorkerRequest& request);

// The end of an answer: the worker prints the row's lines first, then this.
[[nodiscard]] QByteArray EncodeAnswerEnd(const WorkerAnswer& answer);
// A whole answer (lines and end) as one message.
[[nodiscard]] QByteArray EncodeAnswer(const WorkerAnswer& answer);
[[nodiscard]] WorkerMessage TakeAnswer(QByteArray& buffer, WorkerAnswer& answer);

// The lines of an answer whose end never came (the worker died): what arrived before the end.
[[nodiscard]] QByteArray UnfinishedAnswerLines(const QByteArray& buffer);

}  // namespace sonivex
