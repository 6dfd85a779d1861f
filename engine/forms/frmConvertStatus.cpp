#include "frmConvertStatus.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "CrashGuard.h"

#ifdef SONIVEX_HAVE_WIDGETS
#include "DefaultFont.h"
#include "ProgressArea.h"
#endif

namespace sonivex {

#ifdef SONIVEX_HAVE_WIDGETS
class JobBar : public ProgressArea {
public:
    explicit JobBar(QWidget* parent) : ProgressArea(parent) { setFixedHeight(18); }
    void setPercent(int percent) { setProgress(percent, kJobBarColour); }
    int value() const { return int(progress()); }
};
#else
// A plain percentage bar for builds without the shared widgets.
class JobBar : public QWidget {
public:
    explicit JobBar(QWidget* parent) : QWidget(parent) { setFixedHeight(18); }
    void setPercent(int percent) {
        value_ = percent;
        update();
    }
    int value() const { return value_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor bar(kBarColour.r, kBarColour.g, kBarColour.b);
        p.fillRect(rect(), Qt::white);
        p.fillRect(QRect(0, 0, width() * value_ / 100, height()), bar);
        p.setPen(value_ >= 50 ? Qt::white : bar);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(value_));
    }

private:
    int value_ = 0;
};
#endif

frmConvertStatus::frmConvertStatus(QList<ConvertRow> rows, ConvertOptions options, QString outputFolder, QWidget* parent)
    : QDialog(parent), rows_(std::move(rows)), options_(std::move(options)), outputFolder_(std::move(outputFolder)) {
    setObjectName(QStringLiteral("frmConvertStatus"));
    setWindowTitle(QStringLiteral("File Converting Status..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    labelConvertype = new QLabel(QStringLiteral("convert type"), this);
    labelsource = new QLabel(this);
    labeloutput = new QLabel(this);
    picTotalProcess_ = new JobBar(this);
    picFileStatus_ = new JobBar(this);
    labelStatus = new QLabel(QStringLiteral("status bar"), this);
    QFont statusFont(QStringLiteral("Arial"));
    statusFont.setPointSizeF(10.5);
    statusFont.setBold(true);
    labelStatus->setFont(statusFont);
    cmdStart = new QPushButton(QStringLiteral("&Convert Now"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    for (QLabel* l : {labelsource, labeloutput}) {
        l->setMinimumWidth(420);
        l->setTextFormat(Qt::PlainText);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelConvertype);
    layout->addWidget(labelsource);
    layout->addWidget(labeloutput);
    layout->addWidget(new QLabel(QStringLiteral("Total Process:"), this));
    layout->addWidget(picTotalProcess_);
    layout->addWidget(new QLabel(QStringLiteral("File Converting:"), this));
    layout->addWidget(picFileStatus_);
    layout->addWidget(labelStatus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdStart, &QPushButton::clicked, this, &frmConvertStatus::cmdStart_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmConvertStatus::cmdCancel_Click);

    // Window load.
#ifdef SONIVEX_HAVE_WIDGETS
    ApplyDefaultFont(this);
#endif
    InstallCrashGuard();
    cancelRequested_ = false;
    labelStatus->clear();
    picTotalProcess_->setPercent(0);
    picFileStatus_->setPercent(0);
    labelConvertype->setText(convertReadyText(int(rows_.size())));
}

frmConvertStatus::~frmConvertStatus() { RemoveCrashGuard(); }

void frmConvertStatus::setJobLine(const QString& text) { labelConvertype->setText(text); }
void frmConvertStatus::setSource(const QString& path) { labelsource->setText(path); }
void frmConvertStatus::setDestination(const QString& path) { labeloutput->setText(path); }
void frmConvertStatus::setFileProgress(int percent) { picFileStatus_->setPercent(percent); }
void frmConvertStatus::setTotalProgress(int percent) { picTotalProcess_->setPercent(percent); }
int frmConvertStatus::fileProgress() const { return picFileStatus_->value(); }
int frmConvertStatus::totalProgress() const { return picTotalProcess_->value(); }

void frmConvertStatus::setStatus(const QString& text, StatusColour c) {
    labelStatus->setStyleSheet(QStringLiteral("color: rgb(%1, %2, %3);").arg(c.r).arg(c.g).arg(c.b));
    labelStatus->setText(text);
}

void frmConvertStatus::setCancelCaption(const QString& caption) { cmdCancel->setText(caption); }

PromptAnswer frmConvertStatus::ask(const PromptRequest& request) { return Prompt::instance().ask(request); }

void frmConvertStatus::pumpEvents() { QCoreApplication::processEvents(); }

void frmConvertStatus::cmdStart_Click() {
    if (jobRunning_) return;
    PrepareOutputFolder(outputFolder_);
    cmdStart->setEnabled(false);
    jobRunning_ = true;
    result_ = RunConvertJob(*this, rows_, options_);
    jobRunning_ = false;
    if (cancelRequested_) close();
}

void frmConvertStatus::cmdCancel_Click() {
    cancelRequested_ = true;
    if (!jobRunning_) close();
}

void frmConvertStatus::closeEvent(QCloseEvent* event) {
    // While the job runs, closing from the title bar asks to stop, like Cancel.
    if (jobRunning_) {
        cancelRequested_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace sonivex
