// The convert job window: job line, source and destination, total and file bars, status
// line, "Convert Now" and Cancel. It is the convert job's host.
#pragma once
#include <QDialog>
#include <QList>

#include "ConvertJob.h"
#include "JobHost.h"

class QLabel;
class QPushButton;

namespace sonivex {

class JobBar;

class frmConvertStatus final : public QDialog, public JobHost {
    Q_OBJECT
public:
    // `rows` and `options` are what the convert tab hands over at Start; `outputFolder` is
    // made (one level) when the job starts.
    frmConvertStatus(QList<ConvertRow> rows, ConvertOptions options, QString outputFolder,
                     QWidget* parent = nullptr);
    ~frmConvertStatus() override;

    // JobHost
    void setJobLine(const QString& text) override;
    void setSource(const QString& path) override;
    void setDestination(const QString& path) override;
    void setFileProgress(int percent) override;
    void setTotalProgress(int percent) override;
    void setStatus(const QString& text, StatusColour colour) override;
    void setCancelCaption(const QString& caption) override;
    bool cancelRequested() const override { return cancelRequested_; }
    void setCancelRequested(bool requested) override { cancelRequested_ = requested; }
    PromptAnswer ask(const PromptRequest& request) override;
    void pumpEvents() override;

    bool jobRunning() const { return jobRunning_; }
    const ConvertJobResult& result() const { return result_; }
    int fileProgress() const;
    int totalProgress() const;

    QLabel* labelConvertype = nullptr;
    QLabel* labelsource = nullptr;
    QLabel* labeloutput = nullptr;
    QLabel* labelStatus = nullptr;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void cmdStart_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QList<ConvertRow> rows_;
    ConvertOptions options_;
    QString outputFolder_;
    JobBar* picTotalProcess_ = nullptr;
    JobBar* picFileStatus_ = nullptr;
    bool cancelRequested_ = false;
    bool jobRunning_ = false;
    ConvertJobResult result_;
};

}  // namespace sonivex
