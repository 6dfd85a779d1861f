// The batch renamer: renames every file of the manager's playlist after its tag with one of
// six name patterns, shows the new names first, refuses empty and duplicate names, and writes
// the new paths into the playlist. The close box and Escape act as "Cancel".
#pragma once
#include <QDialog>
#include <QList>

#include "Renamer.h"
#include "cMP3Info.h"

class QComboBox;
class QPushButton;

namespace sonivex {

class vbalGrid;

class frmRenamer final : public QDialog {
    Q_OBJECT
public:
    // Grid columns.
    enum Column { ColSource = 1, ColNewName = 2, ColSourcePath = 3, ColNewPath = 4 };

    explicit frmRenamer(RenameList& list, QWidget* parent = nullptr);

    // True after a completed renaming.
    bool reallydo() const { return reallydo_; }
    // Recomputes the preview for the selected pattern.
    void preview();
    // The "Rename" button: check, rename, save, close.
    void renameFiles();
    const QList<RenameRow>& rows() const { return rows_; }

    QComboBox* ComboPattern = nullptr;
    vbalGrid* gridRename = nullptr;
    QPushButton* cmdRename = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    RenameList& list_;
    cMP3Info reader_;
    QList<RenameRow> rows_;
    bool reallydo_ = false;
};

// Opens the renamer modally over `owner`; true when files were renamed.
bool ShowRenamer(RenameList& list, QWidget* owner);

}  // namespace sonivex
