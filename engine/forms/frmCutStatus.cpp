/*
 * Split job window: the constructor hands the split captions and a ready line built from the row
 * count to the job host and sets a 10.5-point job-line font. Start runs runJob, which makes the
 * output folder and then runs the split job, and each row is weighed by the length of its segment.
 */
#include "frmCutStatus.h"

#include <QLabel>

namespace sonivex {

frmCutStatus::frmCutStatus(QList<SplitRow> rows, SplitOptions options, QString outputFolder, QWidget* parent)
    : JobWindow({QStringLiteral("frmCutStatus"), QStringLiteral("MP3 Split Status..."), splitReadyText(int(rows.size())),
                 QStringLiteral("&Split Now"), QStringLiteral("Split files:")},
                parent),
      rows_(std::move(rows)), options_(std::move(options)), outputFolder_(std::move(outputFolder)) {
    QFont jobLineFont(QStringLiteral("Arial"));
    jobLineFont.setPointSizeF(10.5);
    labelConvertype->setFont(jobLineFont);
}

void frmCutStatus::runJob() {
    if (const QString error = prepareOutputFolder(outputFolder_); !error.isEmpty()) {
        result_ = SplitJobResult{};
        // On a folder failure the result keeps one default entry per row, with the reason as its
        // refusal, and RunSplitJob is not run.
        result_.rows.resize(rows_.size());
        result_.refusal = error;
        return;
    }
    result_ = RunSplitJob(*this, rows_, options_);
}

QStringList frmCutStatus::rowSources() const {
    QStringList sources;
    for (const SplitRow& r : rows_) sources << r.source;
    return sources;
}

// Each row weighs as much as its segment.
QList<double> frmCutStatus::rowSeconds() const {
    QList<double> seconds;
    // A segment whose end lies before its start weighs 0 rather than a negative amount: start 30,
    // end 20 gives 0.
    for (const SplitRow& r : rows_) seconds << qMax(0.0, r.endSeconds - r.startSeconds);
    return seconds;
}

}  // namespace sonivex
