/*
 * Convert job window: the constructor hands the convert captions and a ready line built from the
 * row count to the job host and keeps the rows, options and output folder. Start runs runJob,
 * which makes the output folder and then runs the convert job over the rows.
 */
#include "frmConvertStatus.h"

namespace sonivex {

frmConvertStatus::frmConvertStatus(QList<ConvertRow> rows, ConvertOptions options, QString outputFolder, QWidget* parent)
    : JobWindow({QStringLiteral("frmConvertStatus"), QStringLiteral("File Converting Status..."),
                 convertReadyText(int(rows.size())), QStringLiteral("&Convert Now"), QStringLiteral("File Converting:")},
                parent),
      rows_(std::move(rows)), options_(std::move(options)), outputFolder_(std::move(outputFolder)) {}

void frmConvertStatus::runJob() {
    if (const QString error = prepareOutputFolder(outputFolder_); !error.isEmpty()) {
        result_ = ConvertJobResult{};
        // On a folder failure the result still holds one default entry per row, with the reason as
        // its refusal, and the convert job is not run.
        result_.rows.resize(rows_.size());
        result_.refusal = error;
        return;
    }
    result_ = RunConvertJob(*this, rows_, options_);
}

QStringList frmConvertStatus::rowSources() const {
    QStringList sources;
    for (const ConvertRow& r : rows_) sources << r.source;
    return sources;
}

QList<double> frmConvertStatus::rowSeconds() const {
    QList<double> seconds;
    // SourceSeconds gives the playing time that weighs each row in the time estimate.
    for (const ConvertRow& r : rows_) seconds << SourceSeconds(r);
    return seconds;
}

}  // namespace sonivex
