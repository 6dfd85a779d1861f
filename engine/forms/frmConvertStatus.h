// The convert job window: the job window with the convert captions, running the convert job
// over the rows the convert tab hands over.
#pragma once
#include <QList>

#include "ConvertJob.h"
#include "JobWindow.h"

namespace sonivex {

class frmConvertStatus final : public JobWindow {
    Q_OBJECT
public:
    // `outputFolder` is made (with any missing parents) when the job starts.
    frmConvertStatus(QList<ConvertRow> rows, ConvertOptions options, QString outputFolder, QWidget* parent = nullptr);

    const ConvertJobResult& result() const { return result_; }

protected:
    void runJob() override;
    QStringList rowSources() const override;
    QList<double> rowSeconds() const override;

private:
    QList<ConvertRow> rows_;
    ConvertOptions options_;
    QString outputFolder_;
    ConvertJobResult result_;
};

}  // namespace sonivex
