/*
 * Join job window: the constructor hands the join captions and a ready line built from the row
 * count to the job host, and adds a larger job-line font and its own Cancel caption. Start runs
 * runJob, which makes the output file's folder and then runs the join job over the rows into that
 * one file.
 */
#include "frmCombineStatus.h"

#include <QLabel>
#include <QPushButton>

#include "ConvertJob.h"
#include "mainbas.h"

namespace sonivex {

frmCombineStatus::frmCombineStatus(QList<JobRow> rows, QString output, JoinOptions options, QWidget* parent)
    : JobWindow({QStringLiteral("frmCombineStatus"), QStringLiteral("MP3 Join Status..."), joinReadyText(int(rows.size())),
                 QStringLiteral("&Join Now"), QStringLiteral("Join files:")},
                parent),
      rows_(std::move(rows)), output_(std::move(output)), options_(std::move(options)) {
    // The job line uses 12-point Arial in this window.
    QFont jobLineFont(QStringLiteral("Arial"));
    jobLineFont.setPointSizeF(12);
    labelConvertype->setFont(jobLineFont);
    cmdCancel->setText(QStringLiteral("C&ancel"));
}

void frmCombineStatus::runJob() {
    // If the output folder cannot be made, the result is reset, carries the reason as its message,
    // and RunJoinJob never runs.
    if (const QString error = prepareOutputFolder(GetFolder(output_)); !error.isEmpty()) {
        result_ = JoinJobResult{};
        result_.message = error;
        return;
    }
    result_ = RunJoinJob(*this, rows_, output_, options_);
}

QStringList frmCombineStatus::rowSources() const {
    QStringList sources;
    for (const JobRow& r : rows_) sources << r.source;
    return sources;
}

QList<double> frmCombineStatus::rowSeconds() const {
    QList<double> seconds;
    // Each row's length in seconds weighs it in the remaining-time estimate.
    for (const JobRow& r : rows_) seconds << r.lengthSeconds;
    return seconds;
}

}  // namespace sonivex
