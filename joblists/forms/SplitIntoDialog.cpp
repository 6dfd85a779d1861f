/*
 * Builds the split-choice dialog: one radio button for each kind of split, each beside the boxes
 * for its values, with only the checked kind's boxes enabled. The boxes start from the
 * SplitIntoChoice passed in, which the dialog holds by reference. shown() reads the boxes back
 * into a copy. accept() writes that copy into the caller's choice only when its preset() check
 * passes; otherwise the problem text appears in red above the buttons.
 */
#include "SplitIntoDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "FilePicker.h"

namespace sonivex {

SplitIntoDialog::SplitIntoDialog(SplitIntoChoice& choice, QWidget* parent) : QDialog(parent), choice_(choice) {
    setWindowTitle(QStringLiteral("Split into"));
    auto* grid = new QGridLayout;
    optionParts = new QRadioButton(QStringLiteral("&Equal parts:"), this);
    boxParts = new QSpinBox(this);
    // The spin-box ranges bound the values, so a stored value outside them is clamped by setValue
    // when the dialog opens.
    boxParts->setRange(1, 9999);
    boxParts->setValue(choice.parts);
    optionEvery = new QRadioButton(QStringLiteral("Parts &every (mm:ss):"), this);
    boxEvery = new QLineEdit(choice.every, this);
    optionSilence = new QRadioButton(QStringLiteral("At &silences below (dB):"), this);
    boxThreshold = new QDoubleSpinBox(this);
    boxThreshold->setRange(-99.0, -1.0);
    boxThreshold->setDecimals(1);
    boxThreshold->setValue(choice.thresholdDb);
    auto* labelMin = new QLabel(QStringLiteral("lasting at least (s):"), this);
    boxMinSilence = new QDoubleSpinBox(this);
    boxMinSilence->setRange(0.1, 3600.0);
    boxMinSilence->setDecimals(1);
    boxMinSilence->setValue(choice.minSilenceSeconds);
    optionCue = new QRadioButton(QStringLiteral("From a &CUE sheet:"), this);
    boxSheet = new QLineEdit(choice.sheet, this);
    boxSheet->setMinimumWidth(220);
    cmdBrowseSheet = new QPushButton(QStringLiteral("&Browse..."), this);
    // Without auto-default, Return goes to the OK button, which is set as the default, rather than
    // to Browse.
    cmdBrowseSheet->setAutoDefault(false);

    grid->addWidget(optionParts, 0, 0);
    grid->addWidget(boxParts, 0, 1);
    grid->addWidget(optionEvery, 1, 0);
    grid->addWidget(boxEvery, 1, 1);
    grid->addWidget(optionSilence, 2, 0);
    grid->addWidget(boxThreshold, 2, 1);
    grid->addWidget(labelMin, 3, 0, Qt::AlignRight);
    grid->addWidget(boxMinSilence, 3, 1);
    grid->addWidget(optionCue, 4, 0);
    grid->addWidget(boxSheet, 4, 1);
    grid->addWidget(cmdBrowseSheet, 4, 2);

    auto* group = new QButtonGroup(this);
    QRadioButton* const options[] = {optionParts, optionEvery, optionSilence, optionCue};
    // Button ids 0 to 3 are used as SplitPreset::Kind values below, so the order of this list must
    // follow the Kind order.
    for (int i = 0; i < 4; ++i) group->addButton(options[i], i);
    group->button(int(choice.kind))->setChecked(true);
    // idToggled fires both for the button turned off and for the one turned on. enableBoxes reads
    // all four buttons, so either call leaves the same state.
    connect(group, &QButtonGroup::idToggled, this, [this] { enableBoxes(); });
    connect(cmdBrowseSheet, &QPushButton::clicked, this, &SplitIntoDialog::browseSheet);

    labelProblem = new QLabel(this);
    labelProblem->setStyleSheet(QStringLiteral("color: #b00000;"));
    labelProblem->setWordWrap(true);
    labelProblem->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &SplitIntoDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SplitIntoDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(labelProblem);
    layout->addWidget(buttons);
    // Called once here so the enabled boxes match the kind checked from the choice before the
    // dialog shows.
    enableBoxes();
}

SplitIntoChoice SplitIntoDialog::shown() const {
    // Starting from a copy of choice_ carries over any fields the dialog does not show.
    SplitIntoChoice c = choice_;
    // The buttons are tested from Cue down and the first checked one wins; with none checked, the
    // kind is Parts.
    c.kind = optionCue->isChecked()       ? SplitPreset::Kind::Cue
             : optionSilence->isChecked() ? SplitPreset::Kind::Silence
             : optionEvery->isChecked()   ? SplitPreset::Kind::Every
                                          : SplitPreset::Kind::Parts;
    c.parts = boxParts->value();
    c.every = boxEvery->text();
    c.thresholdDb = boxThreshold->value();
    c.minSilenceSeconds = boxMinSilence->value();
    c.sheet = boxSheet->text();
    return c;
}

void SplitIntoDialog::enableBoxes() {
    boxParts->setEnabled(optionParts->isChecked());
    boxEvery->setEnabled(optionEvery->isChecked());
    boxThreshold->setEnabled(optionSilence->isChecked());
    boxMinSilence->setEnabled(optionSilence->isChecked());
    boxSheet->setEnabled(optionCue->isChecked());
    cmdBrowseSheet->setEnabled(optionCue->isChecked());
}

void SplitIntoDialog::browseSheet() {
    FilePickRequest request;
    request.mode = FilePickRequest::Mode::OpenOne;
    request.title = QStringLiteral("Choose a CUE sheet");
    request.filter = QStringLiteral("CUE Sheets (*.CUE)|*.CUE");
    // The picker opens in the folder of the sheet already named. With an empty box, no start
    // folder is given.
    request.startFolder = boxSheet->text().isEmpty() ? QString() : QFileInfo(boxSheet->text()).absolutePath();
    const FilePickResult picked = PickFiles(request, this);
    // A cancelled or empty pick leaves the box unchanged.
    if (picked.accepted && !picked.paths.isEmpty()) boxSheet->setText(picked.paths.first());
}

// A choice with a problem keeps the dialog open and says what is wrong.
void SplitIntoDialog::accept() {
    const SplitIntoChoice c = shown();
    SplitPreset preset;
    QString problem;
    if (!c.preset(preset, problem)) {
        labelProblem->setText(problem);
        labelProblem->show();
        return;
    }
    // choice_ is written only after the check passes, so a rejected choice never reaches the
    // caller.
    choice_ = c;
    QDialog::accept();
}

}  // namespace sonivex
