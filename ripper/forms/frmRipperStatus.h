// The rip job window ("CD Ripper Status..."): opens the CD tab's drive, shows the job line,
// source and destination, total and file bars, status line, "&Rip Now" and Cancel. It is
// the rip job's host.
#pragma once
#include <QDialog>
#include <QList>

#include "JobHost.h"
#include "RipJob.h"

class QLabel;
class QPushButton;

namespace sonivex {

class ProgressArea;

class frmRipperStatus final : public QDialog, public JobHost {
    Q_OBJECT
public:
    // Opens `drivePath` and reads its table of contents; on failure shows "init Cd Rom Error"
    // and stays open without the rest of its setup.
    frmRipperStatus(const QString& drivePath, QList<int> positions, RipOptions options, QWidget* parent = nullptr);
    ~frmRipperStatus() override;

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
    bool driveOpened() const { return driveOpened_; }
    const RipJobResult& result() const { return result_; }

    QLabel* labelRipType = nullptr;
    QLabel* labelsource = nullptr;
    QLabel* labeloutput = nullptr;
    QLabel* labelStatus = nullptr;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void cmdStart_Click();
    void cmdCancel_Click();
    // Escape: like Cancel while the job runs (asks at the next chunk), else closes.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QList<int> positions_;
    RipOptions options_;
    ProgressArea* picTotalProcess_ = nullptr;
    ProgressArea* picFileStatus_ = nullptr;
    bool cancelRequested_ = false;
    bool jobRunning_ = false;
    bool driveOpened_ = false;
    RipJobResult result_;
};

}  // namespace sonivex
