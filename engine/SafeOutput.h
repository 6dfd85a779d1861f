// One output file of a job row, written safely: the row writes into a temporary file in the
// destination's folder, and only a finished row moves it over the destination (a rename, so
// no reader ever sees half a file, and the old file stays until then).
//
//   SafeOutput out(destination);
//   if (!out.create(&error)) ...;             // makes the temporary file
//   write to out.temporaryPath() ...
//   error = out.commit(overwrite);            // success: move into place
//   error = out.keepPartial(overwrite);       // cancelled: the partial file under the name
//   (destroyed without either: a failed row, the temporary file is removed)
//
// Temporary names are "<destination name>.XXXXXX.tarnwick-part", so a leftover from a killed
// program is recognisable.
#pragma once
#include <QString>
#include <functional>

namespace sonivex {

class SafeOutput {
public:
    explicit SafeOutput(QString destination);
    ~SafeOutput();
    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;

    // Creates the empty temporary file (never an existing one). False with "cannot write
    // FOLDER: REASON" in `error` when the folder cannot take it.
    [[nodiscard]] bool create(QString* error);

    const QString& destination() const { return destination_; }
    const QString& temporaryPath() const { return temporary_; }

    // Moves the finished file over the destination; "" or the failure text. Without
    // `overwrite` an existing destination (even one that appeared meanwhile, or a dangling
    // symbolic link) is never replaced: the row fails and the temporary file is removed.
    [[nodiscard]] QString commit(bool overwrite);
    // A cancelled row: the partial output is kept under the destination name, on the same
    // terms as commit().
    [[nodiscard]] QString keepPartial(bool overwrite) { return commit(overwrite); }
    // Removes the temporary file now (a failed row).
    void discard();

    // The suffix that marks temporary outputs.
    static QString temporarySuffix();

private:
    QString destination_;
    QString temporary_;
    bool pending_ = false;
};

// The result of a cancelled row whose partial output was kept under the destination name.
inline const QString kStoppedPartialKept = QStringLiteral("stopped: partial file kept");
// ... and of one cancelled before it wrote anything.
inline const QString kStopped = QStringLiteral("stopped");

// How a row's step ended.
struct RowStepResult {
    QString error;               // "" or the error text
    bool partialUsable = false;  // the file holds valid audio up to where the step failed
};

// How a row's output ended.
struct SafeOutputResult {
    QString result;            // "" = success, kStoppedPartialKept, or the failure text
    bool keptPartial = false;  // a cancelled row left its partial file under the destination
};

// One row's output step, written safely: `step` writes into the temporary path it is given and
// returns "" or its failure text. Success moves the file into place; a failure removes it,
// unless the step left valid audio up to the failure and no file of the name exists; a
// cancel (`cancelled()` true after the step) keeps the partial file under the destination
// name, when the step left one. `overwrite` allows replacing an existing destination.
[[nodiscard]] SafeOutputResult WriteThroughSafeOutput(const QString& destination, bool overwrite,
                                        const std::function<RowStepResult(const QString& temporaryPath)>& step,
                                        const std::function<bool()>& cancelled);

}  // namespace sonivex
