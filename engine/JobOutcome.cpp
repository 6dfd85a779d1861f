/*
 * Sorts a job's row outcomes into succeeded, failed and skipped, and builds the finish line from
 * the counts.
 */
#include "JobOutcome.h"

#include <algorithm>

namespace sonivex {

namespace {
// Rows still NotReached fall into none of the three groups, so the counts can add up to less than
// rows.size().
bool succeededRow(const RowOutcome& r) { return r.state == RowOutcome::State::Done && r.result.isEmpty(); }
bool failedRow(const RowOutcome& r) { return r.state == RowOutcome::State::Done && !r.result.isEmpty(); }
bool skippedRow(const RowOutcome& r) { return r.state == RowOutcome::State::Skipped; }
}  // namespace

// An empty row list counts as every row succeeded, since all_of is true on an empty range.
bool JobOutcome::everyRowSucceeded() const { return std::all_of(rows.begin(), rows.end(), succeededRow); }
int JobOutcome::succeeded() const { return int(std::count_if(rows.begin(), rows.end(), succeededRow)); }
int JobOutcome::failed() const { return int(std::count_if(rows.begin(), rows.end(), failedRow)); }
int JobOutcome::skipped() const { return int(std::count_if(rows.begin(), rows.end(), skippedRow)); }

QString JobOutcome::finishText(const QString& finish, const QString& doneWord) const {
    if (everyRowSucceeded()) return finish;
    // With the finish text "Finish Converting!" and 2 rows done, 1 failed and 0 skipped, this
    // gives "Finish Converting! 2 converted, 1 failed, 0 skipped".
    return finish + QStringLiteral(" %1 %2, %3 failed, %4 skipped").arg(succeeded()).arg(doneWord).arg(failed()).arg(skipped());
}

}  // namespace sonivex
