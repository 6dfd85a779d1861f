// The split job window: the job window with the split captions, running the split job over
// the rows the split tab hands over.
#pragma once
#include <QList>

#include "JobWindow.h"
#include "SplitJob.h"

namespace sonivex {

class frmCutStatus final : public JobWindow {
    Q_OBJECT
public:
    // `outputFolder` is made (one level) when the job starts.
    frmCutStatus(QList<SplitRow> rows, SplitOptions options, QString outputFolder, QWidget* parent = nullptr);

    const SplitJobResult& result() const { return result_; }

protected:
    void runJob() override;
    QStringList rowSources() const override;
    QList<double> rowSeconds() const override;

private:
    QList<SplitRow> rows_;
    SplitOptions options_;
    QString outputFolder_;
    SplitJobResult result_;
};

}  // namespace sonivex
