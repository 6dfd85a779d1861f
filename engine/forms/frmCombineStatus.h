// The join job window: the job window with the join captions, running the join job over the
// join tab's rows into its one output file.
#pragma once
#include <QList>

#include "JobWindow.h"
#include "JoinJob.h"

namespace sonivex {

class frmCombineStatus final : public JobWindow {
    Q_OBJECT
public:
    frmCombineStatus(QList<JobRow> rows, QString output, JoinOptions options, QWidget* parent = nullptr);

    const JoinJobResult& result() const { return result_; }

protected:
    void runJob() override;
    QStringList rowSources() const override;
    QList<double> rowSeconds() const override;

private:
    QList<JobRow> rows_;
    QString output_;
    JoinOptions options_;
    JoinJobResult result_;
};

}  // namespace sonivex
