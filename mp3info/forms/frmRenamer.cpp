/*
 * Builds the modal rename dialog over a RenameList. It shows a pattern combo, a grid of each
 * file's current and proposed name, and Rename and Cancel buttons. preview() recomputes the rows
 * for the selected pattern and caches them in rows_, and renameFiles() acts only on that cached
 * list, so what is renamed is what was last shown. A run that fails partway repaints the grid and
 * keeps the dialog open. A complete run sets reallydo_ and accepts, and ShowRenamer returns that
 * flag once exec() ends.
 */
#include "frmRenamer.h"

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include "DefaultFont.h"
#include "Prompt.h"
#include "vbalGrid.h"

namespace sonivex {
namespace {
const QString kTitle = QStringLiteral("Sonivex");
}  // namespace

frmRenamer::frmRenamer(RenameList& list, QWidget* parent) : QDialog(parent), list_(list) {
    setObjectName(QStringLiteral("frmRenamer"));
    setWindowTitle(QStringLiteral("Rename mp3 file name"));
    setModal(true);

    ComboPattern = new QComboBox(this);
    ComboPattern->setEditable(false);
    gridRename = new vbalGrid(this);
    gridRename->AddColumn(QStringLiteral("Source"), QStringLiteral("Source File"), 150);
    gridRename->AddColumn(QStringLiteral("Rename"), QStringLiteral("Rename mp3 name to "), 220);
    // The two path columns have zero width: each row carries its full source and destination paths
    // without showing them.
    gridRename->AddColumn(QStringLiteral("SourcePath"), QStringLiteral("SourcePath"), 0, Qt::AlignLeft, true);
    gridRename->AddColumn(QStringLiteral("DesPath"), QStringLiteral("DesPath"), 0, Qt::AlignLeft, true);
    cmdRename = new QPushButton(QStringLiteral("Rename"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdRename->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Rename pattern:"), this));
    top->addWidget(ComboPattern, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRename);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gridRename, 1);
    layout->addLayout(buttons);
    ApplyDefaultFont(this);
    resize(420, 330);

    connect(cmdRename, &QPushButton::clicked, this, &frmRenamer::renameFiles);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The items and the default index are set before currentIndexChanged is connected, so filling
    // the combo does not run preview(); it is called once explicitly below.
    ComboPattern->addItems(RenamePatterns());
    ComboPattern->setCurrentIndex(kDefaultRenamePattern);
    connect(ComboPattern, &QComboBox::currentIndexChanged, this, &frmRenamer::preview);
    preview();
}

void frmRenamer::preview() {
    rows_ = BuildRenamePreview(reader_, list_.paths(), ComboPattern->currentIndex());
    gridRename->Clear();
    for (const RenameRow& row : rows_) {
        // A row that cannot be renamed says why in place of a new name.
        const QString shown = row.problem.isEmpty() ? row.newName : QStringLiteral("(") + row.problem + QLatin1Char(')');
        // AddRow returns a 1-based row number and the Column enum starts at 1, while item() takes
        // 0-based indexes. For example, the first row's new-name cell is item(1 - 1, 2 - 1), that
        // is item(0, 1).
        const int r = gridRename->AddRow(row.sourcePath, {row.sourceName, shown, row.sourcePath, row.newPath});
        // Long names are cut in the cells: the full paths show on hovering.
        gridRename->item(r - 1, ColSource - 1)->setToolTip(row.sourcePath);
        QTableWidgetItem* newName = gridRename->item(r - 1, ColNewName - 1);
        newName->setToolTip(row.problem.isEmpty() ? row.newPath : row.sourcePath + QStringLiteral(": ") + row.problem);
        // Rows with a problem show their reason in dark red instead of a new name.
        if (!row.problem.isEmpty()) newName->setForeground(QColor(0xB0, 0x00, 0x00));
    }
    // With no rows the button is disabled; renameFiles() still checks for the empty case, because
    // it can be called directly.
    cmdRename->setEnabled(!rows_.isEmpty());
}

void frmRenamer::renameFiles() {
    if (rows_.isEmpty()) {
        inform(kNothingToRename, PromptIcon::Information, kTitle);
        return;
    }
    // Any refusal from the checks stops the run before a single file is touched.
    const QString refusal = CheckRenameRows(rows_);
    if (!refusal.isEmpty()) {
        inform(refusal, PromptIcon::Information, kTitle);
        return;
    }
    // A playlist save error is reported on its own, and the rename summary still follows it.
    const RenameRunResult result = RenameListFiles(rows_, list_);
    if (!result.saveError.isEmpty()) {
        inform(QStringLiteral("The playlist could not be saved: ") + result.saveError, PromptIcon::Critical, kTitle);
    }
    const QString message = RenameRunMessage(result, static_cast<int>(rows_.size()));
    if (!result.ok()) {
        inform(message, PromptIcon::Critical, kTitle);
        // The rows renamed so far now have their new paths: show the list as it stands.
        preview();
        return;
    }
    // The flag is set before accept() so that ShowRenamer reads true after exec() returns; Cancel
    // and the close box leave it false.
    reallydo_ = true;
    inform(message, PromptIcon::Information, kTitle);
    accept();
}

// The dialog lives on the stack for the length of exec(), and its flag is read before it is
// destroyed.
bool ShowRenamer(RenameList& list, QWidget* owner) {
    frmRenamer dialog(list, owner);
    dialog.exec();
    return dialog.reallydo();
}

}  // namespace sonivex
