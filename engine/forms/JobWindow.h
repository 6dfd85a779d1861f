// The window every job (convert, split, join, rip) runs in: the job line, source and
// destination, the total and file bars, the status line, "file N of M" with the elapsed and
// remaining time, the rows that failed or were skipped, and Start/Cancel. It is the job's
// host. A job's own window is a subclass that gives the captions and runs the job.
//
// Close rules: before Start, Cancel, Escape and the close box close the window. While the job
// runs they all request a stop (the job asks its stop question) and the window stays open;
// after a confirmed stop the window closes; after the end Cancel reads "&OK" and closes it.
#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <functional>

#include "JobHost.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace sonivex {

class ProgressArea;

class JobWindow : public QDialog, public JobHost {
    Q_OBJECT
public:
    struct Captions {
        QString objectName;    // "frmConvertStatus"
        QString title;         // the window title
        QString readyLine;     // the job line before Start
        QString startButton;   // "&Convert Now"
        QString fileBarLabel;  // "File Converting:"
    };
    ~JobWindow() override;

    // The status line's font, the same in every job window.
    static QFont statusLineFont();

    // JobHost
    void setJobLine(const QString& text) override;
    void setSource(const QString& path) override;
    void setDestination(const QString& path) override;
    void setFileProgress(int percent) override;
    void setTotalProgress(int percent) override;
    void setStatus(const QString& text, JobStatus kind) override;
    void rowStarted(int row, int rowCount) override;
    void finished(bool success) override;
    bool cancelRequested() const override { return cancelRequested_; }
    void setCancelRequested(bool requested) override { cancelRequested_ = requested; }
    PromptAnswer ask(const PromptRequest& request) override;
    void pumpEvents() override;
    void rowFinished(int row, RowEnd end, const QString& result) override;

    bool jobRunning() const { return jobRunning_; }
    int fileProgress() const;
    int totalProgress() const;
    JobStatus statusKind() const { return statusKind_; }
    // The texts of the rows that failed or were skipped ("<source>: <reason>").
    QStringList problemRows() const;

    // How a job ended, for whoever wants to know (the desktop notification of a long job).
    struct JobEnd {
        QString title;          // the window's title ("Converting", ...)
        QString status;         // the status line
        JobStatus kind = JobStatus::Working;
        int rows = 0;           // rows of the job
        int problems = 0;       // rows that failed or were skipped
        qint64 elapsedMs = 0;
        bool windowActive = false;  // the job's window was the active window at the end
    };
    // Runs after every job that was started; one for the whole program (none by default).
    static void setEndObserver(std::function<void(const JobEnd&)> observer);

    QLabel* labelConvertype = nullptr;  // the job line
    QLabel* labelsource = nullptr;
    QLabel* labeloutput = nullptr;
    QLabel* labelStatus = nullptr;
    QLabel* labelCount = nullptr;  // "file N of M"
    QLabel* labelTimes = nullptr;  // elapsed and remaining time
    QListWidget* listProblems = nullptr;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void cmdStart_Click();
    void cmdCancel_Click();
    // Escape: a stop request while the job runs, else closes.
    void reject() override;

protected:
    JobWindow(const Captions& captions, QWidget* parent);

    // Runs the job against this window; called once by Start.
    virtual void runJob() = 0;
    // The source of each row (for the problem list) and its playing time in seconds (0 when
    // unknown), read when the job starts; the time estimate weighs the rows by it.
    virtual QStringList rowSources() const = 0;
    virtual QList<double> rowSeconds() const = 0;

    // Makes the job's output folder before any row: "" when it is ready; otherwise the reason,
    // shown once as the job's failure (the job then writes nothing).
    QString prepareOutputFolder(const QString& folder);

    void closeEvent(QCloseEvent* event) override;

private:
    void showTimes();
    static std::function<void(const JobEnd&)>& endObserver();

    ProgressArea* picTotalProcess_ = nullptr;
    ProgressArea* picFileStatus_ = nullptr;
    bool cancelRequested_ = false;
    bool jobRunning_ = false;
    JobStatus statusKind_ = JobStatus::Working;

    QElapsedTimer elapsed_;
    qint64 timesShownAt_ = -1;
    QList<double> weights_;  // per row; the sum of the rows before the current one is done
    double weightBefore_ = 0.0;
    double weightTotal_ = 0.0;
    int currentRow_ = 0;
    int fileProgress_ = 0;
};

}  // namespace sonivex
