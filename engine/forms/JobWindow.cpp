/*
 * A modal dialog that runs a job on the GUI thread: cmdStart_Click weighs each row by
 * rowSeconds(), starts the clock and calls runJob() synchronously, and the job's progress arrives
 * through calls such as rowStarted, setFileProgress, setStatus and rowFinished. pumpEvents lets
 * the dialog handle clicks and repaint while runJob() is on the stack. For that reason Cancel,
 * Escape and the close box only set cancelRequested_ while jobRunning_ is true, and the window
 * closes after runJob() returns. Remaining time is estimated from the weighted share of audio
 * done, and a static end observer, when set, receives a summary of each finished job.
 */
#include "JobWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ConvertJob.h"
#include "CrashGuard.h"
#include "DefaultFont.h"
#include "ProgressArea.h"
#include "mainbas.h"

namespace sonivex {

namespace {

QColor statusColour(JobStatus kind) {
    switch (kind) {
    // Finished is green and Failed red; Working and Cancelled fall through to black.
    case JobStatus::Finished: return QColor(23, 122, 18);
    case JobStatus::Failed: return QColor(176, 32, 24);
    case JobStatus::Working:
    case JobStatus::Cancelled: break;
    }
    return QColor(0, 0, 0);
}

// The milliseconds are truncated to whole seconds before formatting.
QString clock(qint64 ms) { return FormatTimeMs(int(ms / 1000)); }

}  // namespace

JobWindow::JobWindow(const Captions& captions, QWidget* parent) : QDialog(parent) {
    setObjectName(captions.objectName);
    setWindowTitle(captions.title);
    // CustomizeWindowHint with only the title and close hints leaves no minimize or maximize
    // button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    labelConvertype = new QLabel(captions.readyLine, this);
    labelsource = new QLabel(this);
    labeloutput = new QLabel(this);
    picTotalProcess_ = new ProgressArea(this);
    picFileStatus_ = new ProgressArea(this);
    for (ProgressArea* bar : {picTotalProcess_, picFileStatus_}) bar->setFixedHeight(18);
    labelStatus = new QLabel(this);
    labelStatus->setObjectName(QStringLiteral("labelStatus"));
    labelStatus->setWordWrap(true);
    labelCount = new QLabel(this);
    labelTimes = new QLabel(this);
    listProblems = new QListWidget(this);
    listProblems->setObjectName(QStringLiteral("listProblems"));
    listProblems->setMaximumHeight(80);
    // The list stays hidden until rowFinished() adds its first line.
    listProblems->hide();
    cmdStart = new QPushButton(captions.startButton, this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    for (QLabel* l : {labelConvertype, labelsource, labeloutput, labelStatus, labelCount, labelTimes}) {
        // Plain text, so paths and reasons show literally, and a fixed width, so the window does
        // not change width as the texts change.
        l->setTextFormat(Qt::PlainText);
        l->setFixedWidth(480);
    }
    // Long paths are cut at the window's edge; the whole path is in the tooltip.
    for (QLabel* l : {labelsource, labeloutput}) l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelConvertype);
    layout->addWidget(labelsource);
    layout->addWidget(labeloutput);
    layout->addWidget(new QLabel(QStringLiteral("Total Process:"), this));
    layout->addWidget(picTotalProcess_);
    layout->addWidget(new QLabel(captions.fileBarLabel, this));
    layout->addWidget(picFileStatus_);
    layout->addWidget(labelCount);
    layout->addWidget(labelTimes);
    layout->addWidget(labelStatus);
    layout->addWidget(listProblems);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized, but it grows when the problem list
    // appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdStart, &QPushButton::clicked, this, &JobWindow::cmdStart_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &JobWindow::cmdCancel_Click);

    ApplyDefaultFont(this);
    // After the program font, which would make it plain: every job window's status line alike.
    labelStatus->setFont(statusLineFont());
    // Installed for the window's lifetime; the destructor removes it.
    InstallCrashGuard();
    picTotalProcess_->setProgress(0);
    picFileStatus_->setProgress(0);
}

JobWindow::~JobWindow() { RemoveCrashGuard(); }

QFont JobWindow::statusLineFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10.5);
    font.setBold(true);
    return font;
}

void JobWindow::setJobLine(const QString& text) { labelConvertype->setText(text); }

void JobWindow::setSource(const QString& path) {
    labelsource->setText(path);
    labelsource->setToolTip(path);
}

void JobWindow::setDestination(const QString& path) {
    labeloutput->setText(path);
    labeloutput->setToolTip(path);
}

void JobWindow::setFileProgress(int percent) {
    picFileStatus_->setProgress(percent);
    // showTimes() uses this stored percent, while fileProgress() reads the bar back.
    fileProgress_ = percent;
    showTimes();
}

void JobWindow::setTotalProgress(int percent) { picTotalProcess_->setProgress(percent); }
int JobWindow::fileProgress() const { return int(picFileStatus_->progress()); }
int JobWindow::totalProgress() const { return int(picTotalProcess_->progress()); }

void JobWindow::setStatus(const QString& text, JobStatus kind) {
    // Kept for the summary handed to the end observer.
    statusKind_ = kind;
    const QColor c = statusColour(kind);
    labelStatus->setStyleSheet(QStringLiteral("color: rgb(%1, %2, %3);").arg(c.red()).arg(c.green()).arg(c.blue()));
    labelStatus->setText(text);
}

void JobWindow::rowStarted(int row, int rowCount) {
    // `row` counts from 1; the weights of rows currentRow_ up to row − 2 are added, including any
    // row passed over with no progress. With weights {10, 20, 30}, currentRow_ 0 and
    // rowStarted(3), 10 and 20 are added, so weightBefore_ is 30 and currentRow_ becomes 2.
    for (int r = currentRow_; r < row - 1 && r < weights_.size(); ++r) weightBefore_ += weights_[r];
    currentRow_ = row - 1;
    fileProgress_ = 0;
    labelCount->setText(QStringLiteral("file %1 of %2").arg(row).arg(rowCount));
    // −1 makes the next showTimes() redraw at once instead of waiting for the next second.
    timesShownAt_ = -1;
    showTimes();
}

void JobWindow::finished(bool) {
    // With no job running, the renamed button closes the window.
    cmdCancel->setText(QStringLiteral("&OK"));
    timesShownAt_ = -1;
    labelTimes->setText(QStringLiteral("Elapsed %1").arg(clock(elapsed_.elapsed())));
}

// Elapsed time, and the rest estimated from the share of the audio done so far. Redrawn at
// most once a second.
void JobWindow::showTimes() {
    // Nothing is shown before cmdStart_Click() starts the clock.
    if (!elapsed_.isValid()) return;
    const qint64 ms = elapsed_.elapsed();
    // Redrawn only when the whole second changes, or after timesShownAt_ was reset to −1.
    if (timesShownAt_ >= 0 && ms / 1000 == timesShownAt_ / 1000) return;
    timesShownAt_ = ms;
    // A row index past the weights adds no partial progress.
    const double current = currentRow_ < weights_.size() ? weights_[currentRow_] : 0.0;
    const double done = weightBefore_ + current * fileProgress_ / 100.0;
    QString text = QStringLiteral("Elapsed %1").arg(clock(ms));
    // Remaining = elapsed × (total − done) / done: 30 of 120 weight done after 60 s gives 60 × 90
    // / 30 = 180 s. No estimate is shown in the first second, before anything is done, or once all
    // is done.
    if (done > 0.0 && weightTotal_ > done && ms >= 1000) {
        text += QStringLiteral(", remaining about %1").arg(clock(qint64(ms * (weightTotal_ - done) / done)));
    }
    labelTimes->setText(text);
}

// Forwards to the shared Prompt.
PromptAnswer JobWindow::ask(const PromptRequest& request) { return Prompt::instance().ask(request); }

void JobWindow::pumpEvents() {
    showTimes();
    // Lets Cancel and the close box be handled while runJob() runs; they only set cancelRequested_
    // then.
    QCoreApplication::processEvents();
}

void JobWindow::rowFinished(int row, RowEnd end, const QString& result) {
    // A row ended Done with no message adds nothing; any other end adds one line: "skipped" or its
    // text for a Skipped row, otherwise "failed: " and the text.
    if (end == RowEnd::Done && result.isEmpty()) return;
    const QStringList sources = rowSources();
    // The row number stands in when rowSources() has no entry for it.
    const QString source = row >= 1 && row <= sources.size() ? sources[row - 1] : QString::number(row);
    // A reason that begins with the row's file (the segment checks name it) names it once.
    QString text = result;
    // For source "a.wav" and result "a.wav: too short", the line reads "a.wav: failed: too short".
    if (text.startsWith(source + QStringLiteral(": "))) text.remove(0, source.size() + 2);
    const QString reason = end == RowEnd::Skipped ? (text.isEmpty() ? QStringLiteral("skipped") : text)
                                                  : QStringLiteral("failed: ") + text;
    listProblems->addItem(source + QStringLiteral(": ") + reason);
    listProblems->show();
}

QStringList JobWindow::problemRows() const {
    QStringList rows;
    for (int i = 0; i < listProblems->count(); ++i) rows << listProblems->item(i)->text();
    return rows;
}

void JobWindow::cmdStart_Click() {
    // Guards against a second start arriving through pumpEvents while runJob() is on the stack.
    if (jobRunning_) return;
    cmdStart->setEnabled(false);
    cmdCancel->setText(QStringLiteral("C&ancel"));
    weights_ = rowSeconds();
    // Rows of unknown length count as the average of the known ones (or 1 when none is known).
    double known = 0.0;
    int knownCount = 0;
    for (double w : weights_)
        if (w > 0.0) known += w, ++knownCount;
    // Rows {120, 0, 60} seconds give fill 90, weights {120, 90, 60} and a total of 270.
    const double fill = knownCount ? known / knownCount : 1.0;
    weightTotal_ = 0.0;
    for (double& w : weights_) {
        if (w <= 0.0) w = fill;
        weightTotal_ += w;
    }
    weightBefore_ = 0.0;
    currentRow_ = 0;
    elapsed_.start();
    jobRunning_ = true;
    runJob();
    jobRunning_ = false;
    if (endObserver()) {
        // The summary is taken after runJob() returns, with the final status text and kind, the
        // problem count and the elapsed time.
        endObserver()({windowTitle(), labelStatus->text(), statusKind_, int(rowSources().size()),
                       listProblems->count(), elapsed_.elapsed(), isActiveWindow()});
    }
    // A cancel asked for during the job closes the window only now that runJob() has returned.
    if (cancelRequested_) close();
}

std::function<void(const JobWindow::JobEnd&)>& JobWindow::endObserver() {
    // One function-local observer shared by every job window; setEndObserver() replaces it, and
    // while it is empty no summary is sent.
    static std::function<void(const JobEnd&)> observer;
    return observer;
}

void JobWindow::setEndObserver(std::function<void(const JobEnd&)> observer) { endObserver() = std::move(observer); }

void JobWindow::cmdCancel_Click() {
    cancelRequested_ = true;
    // With no job running, Cancel (labelled OK after finished()) closes at once.
    if (!jobRunning_) close();
}

void JobWindow::reject() {
    // Escape comes through reject(); while a job runs it only becomes a cancel request.
    if (jobRunning_) {
        cancelRequested_ = true;
        return;
    }
    QDialog::reject();
}

void JobWindow::closeEvent(QCloseEvent* event) {
    // The close box is refused while a job runs and only asks for a cancel.
    if (jobRunning_) {
        cancelRequested_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QString JobWindow::prepareOutputFolder(const QString& folder) {
    const QString error = PrepareOutputFolder(folder);
    // On failure the error shows as a failed status and the window takes its finished state; the
    // caller gets the text back, empty on success.
    if (!error.isEmpty()) {
        setStatus(error, JobStatus::Failed);
        finished(false);
    }
    return error;
}

}  // namespace sonivex
