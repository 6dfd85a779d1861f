#include "frmRipperStatus.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CrashGuard.h"
#include "DefaultFont.h"
#include "ProgressArea.h"
#include "modAKRip32.h"

namespace sonivex {

frmRipperStatus::frmRipperStatus(const QString& drivePath, QList<int> positions, RipOptions options, QWidget* parent)
    : QDialog(parent), positions_(std::move(positions)), options_(std::move(options)) {
    setObjectName(QStringLiteral("frmRipperStatus"));
    setWindowTitle(QStringLiteral("CD Ripper Status..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    labelRipType = new QLabel(this);
    labelsource = new QLabel(this);
    labeloutput = new QLabel(this);
    picTotalProcess_ = new ProgressArea(this);
    picFileStatus_ = new ProgressArea(this);
    picTotalProcess_->setFixedHeight(18);
    picFileStatus_->setFixedHeight(18);
    labelStatus = new QLabel(this);
    QFont statusFont(QStringLiteral("Arial"));
    statusFont.setPointSizeF(10.5);
    statusFont.setBold(true);
    labelStatus->setFont(statusFont);
    cmdStart = new QPushButton(QStringLiteral("&Rip Now"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    for (QLabel* l : {labelsource, labeloutput, labelStatus}) {
        l->setMinimumWidth(420);
        l->setTextFormat(Qt::PlainText);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelRipType);
    layout->addWidget(labelsource);
    layout->addWidget(labeloutput);
    layout->addWidget(new QLabel(QStringLiteral("Total Process:"), this));
    layout->addWidget(picTotalProcess_);
    layout->addWidget(new QLabel(QStringLiteral("Track Ripping:"), this));
    layout->addWidget(picFileStatus_);
    layout->addWidget(labelStatus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdStart, &QPushButton::clicked, this, &frmRipperStatus::cmdStart_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRipperStatus::cmdCancel_Click);

    // Window load.
    ApplyDefaultFont(this);
    InstallCrashGuard();
    driveOpened_ = OpenCdDrivePath(drivePath);
    if (!driveOpened_) {
        Prompt::instance().ask(PromptRequest{QStringLiteral("init Cd Rom Error"), PromptIcon::Critical, PromptButtons::Ok,
                                             QStringLiteral("Sonivex")});
        return;
    }
    picTotalProcess_->setProgress(0);
    picFileStatus_->setProgress(0);
    labelStatus->clear();
    cmdCancel->setText(QStringLiteral("&Cancel"));
    labelRipType->setText(ripReadyText(int(positions_.size())));
}

frmRipperStatus::~frmRipperStatus() { RemoveCrashGuard(); }

void frmRipperStatus::setJobLine(const QString& text) { labelRipType->setText(text); }
void frmRipperStatus::setSource(const QString& path) { labelsource->setText(path); }
void frmRipperStatus::setDestination(const QString& path) { labeloutput->setText(path); }
void frmRipperStatus::setFileProgress(int percent) { picFileStatus_->setProgress(percent); }
void frmRipperStatus::setTotalProgress(int percent) { picTotalProcess_->setProgress(percent); }

void frmRipperStatus::setStatus(const QString& text, StatusColour c) {
    labelStatus->setStyleSheet(QStringLiteral("color: rgb(%1, %2, %3);").arg(c.r).arg(c.g).arg(c.b));
    labelStatus->setText(text);
}

void frmRipperStatus::setCancelCaption(const QString& caption) { cmdCancel->setText(caption); }
PromptAnswer frmRipperStatus::ask(const PromptRequest& request) { return Prompt::instance().ask(request); }
void frmRipperStatus::pumpEvents() { QCoreApplication::processEvents(); }

void frmRipperStatus::cmdStart_Click() {
    if (jobRunning_) return;
    QDir().mkdir(options_.outputFolder);
    cmdStart->setEnabled(false);
    jobRunning_ = true;
    result_ = RunRipJob(*this, positions_, options_);
    jobRunning_ = false;
    if (cancelRequested_) close();
}

void frmRipperStatus::cmdCancel_Click() {
    cancelRequested_ = true;
    if (!jobRunning_) close();
}

void frmRipperStatus::reject() {
    if (jobRunning_) {
        cancelRequested_ = true;
        return;
    }
    QDialog::reject();
}

void frmRipperStatus::closeEvent(QCloseEvent* event) {
    // While the job runs, closing from the title bar asks to stop, like Cancel.
    if (jobRunning_) {
        cancelRequested_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace sonivex
