/*
 * Runs the join tab. Added files become rows of rows_, which the grid shows, and the total-time
 * label keeps their summed time. Up and Down move the selected rows as a block, and the focus row
 * stays on its file. The output path lives in programValues().joinOutputFile, and RefreshJoinRows
 * rewrites both that path and the rows for the current format. start checks the tab, refreshes,
 * then passes the rows, the output path and the options to openJobWindow.
 */
#include "JoinPanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "DefaultFont.h"
#include "FilePicker.h"
#include "PanelParts.h"
#include "PictureButton.h"
#include "Prompt.h"
#include "Settings.h"
#include "frmCombineStatus.h"
#include "mainbas.h"
#include "vbalGrid.h"

namespace sonivex {

using namespace panelparts;

JoinPanel::JoinPanel(QWidget* parent)
    : JobListPanel({QStringLiteral("Add MP3"), kMp3Filter, QStringLiteral("You must select a MP3 file to delete!"),
                    QStringLiteral("Really want to clear all the files in combining list?")},
                   parent) {
    waveHidesWriteTags_ = false;
    buildCommon(QStringLiteral("Output File:"), 118);
    grid->setObjectName(QStringLiteral("gridcombine"));
    cmdOutputSelect->setToolTip(QStringLiteral("select output file name"));
    cmdCombineUp = makeButton(QStringLiteral("Up"), QRect(410, 68, 92, 24), this, QStringLiteral("cmdCombineUp"));
    cmdCombineDown = makeButton(QStringLiteral("Down"), QRect(510, 68, 92, 24), this, QStringLiteral("cmdCombineDown"));
    makeLabel(QStringLiteral("Total Time:"), QRect(410, 300, 80, 16), this);
    labelJoinTotalTime = makeLabel(QStringLiteral("00:00"), QRect(490, 300, 100, 16), this);
    checkJoinLossless = new QCheckBox(QStringLiteral("Lossless"), this);
    checkJoinLossless->setObjectName(QStringLiteral("checkJoinLossless"));
    checkJoinLossless->setToolTip(QStringLiteral("Join MP3 files of one format by copying their frames, without re-encoding"));
    checkJoinLossless->setGeometry(410, 330, 95, 20);
    connect(cmdOutputSelect, &QAbstractButton::clicked, this, &JoinPanel::selectOutputFile);
    connect(cmdCombineUp, &QAbstractButton::clicked, this, [this] { moveRow(-1); });
    connect(cmdCombineDown, &QAbstractButton::clicked, this, [this] { moveRow(+1); });
    // The default job window reads the lossless flag from the check box when it runs. After the
    // modal job ends, the user is told about any partial file that a cancel left behind.
    openJobWindow = [this](QWidget* owner) {
        auto options = jobOptions<JoinOptions>();
        options.lossless = checkJoinLossless->isChecked();
        frmCombineStatus job(rows_.rows(), programValues().joinOutputFile, options, owner);
        job.exec();
        informKeptPartial(job.result().end == JoinJobResult::End::Cancelled, job.result().keptPartialFile, kTitle);
    };
    ApplyDefaultFont(this);
    SetupJoinTab();
}

void JoinPanel::SetupJoinTab() {
    grid->ClearColumns();
    grid->AddColumn(QStringLiteral("Source"), QStringLiteral("Source File"), 160, Qt::AlignLeft);
    grid->AddColumn(QStringLiteral("Combine"), QStringLiteral("Combine To"), 120, Qt::AlignRight);
    grid->AddColumn(QStringLiteral("Time"), QStringLiteral("Time"), 80, Qt::AlignRight);
    // The CombineCol indices refer to the order of the AddColumn calls above, so that order and
    // the enum must agree.
    for (int c : {CombineCol::Type, CombineCol::Time}) grid->setColumnCellAlignment(c, Qt::AlignHCenter);
    grid->AddColumn(QStringLiteral("SourcePath"), QStringLiteral("SourcePath"), 0, Qt::AlignLeft, true);
    resetOutputControls(programValues().joinOutputFile);
    labelJoinTotalTime->setText(QStringLiteral("00:00"));
}

void JoinPanel::addRow(const QString& path) {
    rows_.add(path, format(), info_);
    // rows_.count() is the 1-based number of the row just added, so the grid gets that new row's
    // cells.
    grid->AddRow(path, rows_.cells(rows_.count()));
    UpdateJoinTotalTime();
}

void JoinPanel::RefreshJoinRows() {
    // The format goes to the model first, so that showRows draws cells for that format.
    rows_.setFormat(format());
    showRows();
    // A bare name once became "/name.MP3": it is a file in the default output directory.
    programValues().joinOutputFile =
        JoinOutputFileFor(ResolveOutput(txtOutput->text(), programValues().defaultOutputDirectory), format());
    txtOutput->setText(programValues().joinOutputFile);
}

void JoinPanel::UpdateJoinTotalTime() { labelJoinTotalTime->setText(FormatTimeMs(rows_.totalSeconds())); }

void JoinPanel::moveRow(int step) {
    const QList<int> selected = grid->SelectedRows();
    if (rows_.isEmpty() || selected.isEmpty()) return;
    // The focus row goes with its file.
    const int focus = grid->SelectedRow();
    const QList<int> moved = rows_.move(selected, step);
    // moved holds the new row numbers in the same order as selected, so the focus row's new place
    // is found by its index in selected. If the focus is outside the selection, indexOf gives -1
    // and value() falls back to 0.
    showRows(moved, moved.value(int(selected.indexOf(focus))));
}

void JoinPanel::selectOutputFile() {
    FilePickRequest request;
    request.mode = FilePickRequest::Mode::SaveName;
    request.title = QStringLiteral("Choose Output File");
    request.filter = format() == OutputFormat::Mp3 ? kMp3Filter : QStringLiteral("Wave Files (*.WAV)|*.WAV");
    request.startFolder = GetFolder(programValues().joinOutputFile);
    const FilePickResult picked = PickFiles(request, this);
    if (!picked.accepted || picked.paths.isEmpty()) return;
    QString file = picked.paths.first();
    // A file name with no dot gets the format's extension: "mix" becomes "mix." followed by
    // OutputExtension(format()). A name such as "a.b" is kept as typed.
    if (!GetFileName(file).contains(QLatin1Char('.'))) file += QLatin1Char('.') + OutputExtension(format());
    programValues().joinOutputFile = file;
    txtOutput->setText(file);
}

void JoinPanel::start() {
    if (!checkStart(JobTab::Join)) return;
    // Refreshing first means the job sees the output path and the rows for the current format. If
    // openJobWindow is not set, nothing opens.
    RefreshJoinRows();
    if (openJobWindow) openJobWindow(window());
}

}  // namespace sonivex
