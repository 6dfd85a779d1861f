/*
 * Builds the convert tab on the shared job list panel. The constructor lays out the common
 * controls and the grid's five columns, and every added path goes through ConvertListModel, which
 * decides whether it becomes a row. A format press rewrites every row through formatChanged, and a
 * new output folder retargets every destination. Start checks the list and the output box, settles
 * the folder, then hands the rows to the modal job window through openJobWindow.
 */
#include "ConvertPanel.h"

#include <QCheckBox>
#include <QLineEdit>

#include "ConvertJob.h"
#include "OutputFormatBlock.h"
#include "DefaultFont.h"
#include "PanelParts.h"
#include "PictureButton.h"
#include "Prompt.h"
#include "Settings.h"
#include "frmConvertStatus.h"
#include "vbalGrid.h"

namespace sonivex {

using namespace panelparts;

ConvertPanel::ConvertPanel(QWidget* parent)
    : JobListPanel({QStringLiteral("Add File"), kMusicFilter, QStringLiteral("You must select a music file to delete!"),
                    QStringLiteral("Really want to clear all the files in converting list?")},
                   parent) {
    // Format buttons other than button 0 do not bring up the info label on this tab (see
    // ShowOutputInfo).
    waveShowsLabel_ = false;
    // WAV rows are encoded to MP3 whichever button is pressed: their settings and tags stay at hand.
    waveHidesWriteTags_ = false;
    buildCommon(QStringLiteral("Output Directory:"), 142);
    outputFormat->settingsAlwaysShown = true;
    grid->setObjectName(QStringLiteral("gridconvert"));
    cmdOutputSelect->setToolTip(QStringLiteral("select output directory"));
    connect(cmdOutputSelect, &QAbstractButton::clicked, this, &ConvertPanel::selectOutputFolder);
    // The job window gets the rows as they stand after outputChanged. Afterwards the user is told
    // when a cancelled job kept a partial file.
    openJobWindow = [this](QWidget* owner) {
        const auto options = jobOptions<ConvertOptions>();
        frmConvertStatus job(rows_.rows(), options, programValues().convertOutputFolder, owner);
        job.exec();
        informKeptPartial(job.result().cancelled, job.result().keptPartialFile, kTitle);
    };
    ApplyDefaultFont(this);
    SetupConvertTab();
}

void ConvertPanel::SetupConvertTab() {
    grid->ClearColumns();
    grid->AddColumn(QStringLiteral("Source"), QStringLiteral("Source File"), 140, Qt::AlignLeft);
    grid->AddColumn(QStringLiteral("Destination"), QStringLiteral("Destination File"), 140, Qt::AlignLeft);
    grid->AddColumn(QStringLiteral("Convert"), QStringLiteral("Convert"), 90, Qt::AlignRight);
    grid->setColumnCellAlignment(ConvertCol::Type, Qt::AlignHCenter);
    // Both path columns get width 0; ConvertListModel::cells still fills them, in the same order.
    grid->AddColumn(QStringLiteral("SourcePath"), QStringLiteral("SourcePath"), 0, Qt::AlignLeft, true);
    grid->AddColumn(QStringLiteral("DesPath"), QStringLiteral("DesPath"), 0, Qt::AlignLeft, true);
    // resetOutputControls presses button 0, which already runs formatChanged; the press below then
    // makes Wave the starting format.
    resetOutputControls(programValues().convertOutputFolder);
    // MP3 rows are decoded to WAV until another format is chosen.
    pressFormat(int(OutputFormat::Wave));
}

void ConvertPanel::addRow(const QString& path) {
    // The new row is the model's last one, so its cells are read at count().
    if (rows_.add(path, programValues().convertOutputFolder)) grid->AddRow(path, rows_.cells(rows_.count()));
}

void ConvertPanel::formatChanged() {
    rows_.setMp3Output(format());
    // The whole grid is rebuilt because every destination may have changed; only the selected row
    // is selected again.
    showRows(grid->SelectedRow());
}

void ConvertPanel::refreshOutputInfo() { ShowOutputInfo(outputFormat->pressed()); }

void ConvertPanel::selectOutputFolder() { chooseOutputFolder(programValues().convertOutputFolder); }

void ConvertPanel::start() {
    if (!checkStart(JobTab::Convert)) return;
    // Settling the folder first makes the rows' destinations match the folder the job writes to.
    outputChanged();
    if (openJobWindow) openJobWindow(window());
}

void ConvertPanel::outputChanged() {
    // The typed text is resolved against the default output directory and written back. The box,
    // the saved setting and every destination then agree.
    const QString folder = ResolveOutput(txtOutput->text(), programValues().defaultOutputDirectory);
    txtOutput->setText(folder);
    programValues().convertOutputFolder = folder;
    rows_.retarget(folder);
    showRows();
}

}  // namespace sonivex
