// One output file of a job row, written safely: the row writes into a temporary file in the
// destination's folder, and only a finished row moves it over the destination (a rename, so
// no reader ever sees half a file, and the old file stays until then).
//
//   SafeOutput out(destination);
//   if (!out.create(&error)) ...;             // makes the temporary file
//   write to out.temporaryPath() ...
//   error = out.commit(overwrite);            // success: move into place
//   error = out.keepPartial();                // cancelled: keep the partial file
//   out.placed()                              // where the file went
//   (destroyed without either: a failed row, the temporary file is removed)
//
// Temporary names are "<destination name>.XXXXXX.tarnwick-part", so a leftover from a killed
// program is recognisable. A name that differs from an existing one only in letter case
// counts as that existing name.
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

    // Moves the finished file over the destination (or over the existing file whose name
    // differs from it only in letter case); "" or the failure text. Without `overwrite` an
    // existing destination (even one that appeared meanwhile, or a dangling symbolic link) is
    // never replaced: the row fails and the temporary file is removed.
    [[nodiscard]] QString commit(bool overwrite);
    // A cancelled row: the partial output is kept, but never over an existing file. Under the
    // destination name when that is free, else beside it as partialName(destination, n) with
    // the first free n, so the old file stays as it was. "" or the failure text.
    [[nodiscard]] QString keepPartial();
    // Where commit() or keepPartial() put the file ("" before, or after a failure).
    const QString& placed() const { return placed_; }
    // Removes the temporary file now (a failed row).
    void discard();

    // The name beside `destination` that says the file is partial: "song.partial.mp3" for
    // n = 1, "song.partial-2.mp3" for n = 2, ...
    static QString partialName(const QString& destination, int n);

    // The suffix that marks temporary outputs.
    static QString temporarySuffix();

private:
    // The temporary file now lives as `name`.
    void settle(const QString& name);

    QString destination_;
    QString temporary_;
    QString placed_;
    bool pending_ = false;
};

// The result of a cancelled row whose partial output was kept (SafeOutputResult::file names it).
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
    bool keptPartial = false;  // a cancelled row left its partial file, or a failed one its usable audio
    QString file;              // where the output is: the finished file, or the partial one kept
};

// One row's output step, written safely: `step` writes into the temporary path it is given and
// returns "" or its failure text. Success moves the file into place; a failure removes it,
// unless the step left audio worth keeping (`partialUsable`), which is kept like a partial
// file (the failure text then says where, when that is beside an existing file); a
// cancel (`cancelled()` true after the step) keeps the partial file, when the step left one,
// as SafeOutput::keepPartial does: an existing destination is never replaced by a partial
// file. `overwrite` allows a finished file to replace an existing destination.
[[nodiscard]] SafeOutputResult WriteThroughSafeOutput(const QString& destination, bool overwrite,
                                        const std::function<RowStepResult(const QString& temporaryPath)>& step,
                                        const std::function<bool()>& cancelled);

}  // namespace sonivex
