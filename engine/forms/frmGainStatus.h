// The loudness job window: the job window with the loudness captions, measuring a playlist's
// files and writing their ReplayGain values.
#pragma once
#include <QStringList>

#include "JobWindow.h"
#include "LoudnessJob.h"

namespace sonivex {

class frmGainStatus final : public JobWindow {
    Q_OBJECT
public:
    frmGainStatus(QStringList files, bool album, QWidget* parent = nullptr);

    const RowJobResult& result() const { return result_; }

protected:
    void runJob() override;
    QStringList rowSources() const override { return files_; }
    QList<double> rowSeconds() const override { return QList<double>(files_.size(), 0.0); }

private:
    QStringList files_;
    bool album_;
    RowJobResult result_;
};

}  // namespace sonivex
