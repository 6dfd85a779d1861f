// What became of each row of a job (convert, split, rip), and the finish line that sums it up.
#pragma once
#include <QList>
#include <QString>

namespace sonivex {

struct RowOutcome {
    enum class State { NotReached, Skipped, Done } state = State::NotReached;
    QString result;  // the step's result text when Done ("" = success)
};

// Why a row was skipped: the user kept the existing destination.
inline const QString kSkippedExisting = QStringLiteral("skipped: the destination exists");

struct JobOutcome {
    QList<RowOutcome> rows;
    bool cancelled = false;

    // Every row done with an empty result.
    bool everyRowSucceeded() const;
    int succeeded() const;
    int failed() const;
    int skipped() const;
    // The finish line: `finish` alone when every row succeeded, else followed by the counts
    // ("Finish Converting! 2 converted, 1 failed, 1 skipped" for `doneWord` "converted").
    QString finishText(const QString& finish, const QString& doneWord) const;
};

}  // namespace sonivex
