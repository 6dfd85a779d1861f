// What the convert, split and join tabs share: each keeps a job list in a grid, an output
// folder or file, the output-format buttons, the encoding summary and the Start checks.
#pragma once
#include <QCheckBox>
#include <QString>
#include <functional>
#include <optional>

#include "JobListModel.h"
#include "JobLists.h"
#include "TabPanel.h"
#include "cMP3Info.h"

class QLineEdit;

namespace sonivex {

class OutputFormatBlock;
class PictureButton;
class vbalGrid;

class JobListPanel : public TabPanel {
    Q_OBJECT
public:
    vbalGrid* grid = nullptr;
    PictureButton* cmdAddFile = nullptr;
    PictureButton* cmdAddProject = nullptr;
    PictureButton* cmdDelete = nullptr;
    PictureButton* cmdClear = nullptr;
    PictureButton* cmdStart = nullptr;
    QLineEdit* txtOutput = nullptr;
    PictureButton* cmdOutputSelect = nullptr;
    OutputFormatBlock* outputFormat = nullptr;
    QCheckBox* checkWriteTags = nullptr;
    QCheckBox* checkOverwrite = nullptr;

    // Where "Add Playlist" gets its files: the lines of a playlist the user chooses, or an
    // empty optional when the choice was cancelled. The window installs the manager's chooser.
    std::function<std::optional<QStringList>(QWidget* owner)> choosePlaylistFiles;

    // The pressed format button.
    OutputFormat format() const;
    bool IsPressed(int button) const { return int(format()) == button; }
    // Presses format button `i` and runs its handler.
    void pressFormat(int i);

    // The operations of the buttons.
    void addFiles();
    void addPlaylist();
    // Removes every selected row.
    void deleteRow();
    void clearRows();
    void openEncodingSettings();
    virtual void start() = 0;
    virtual void addRow(const QString& path) = 0;
    // The tab's encoding summary: 0 MP3 (settings read again), else Wave.
    virtual void ShowOutputInfo(int i);

    // The tab was shown or the encoding settings changed: the MP3 summary, read again.
    void refreshOutputInfo() override { ShowOutputInfo(0); }

    // The default output directory changed: an output that was the old default follows.
    void followDefaultOutput(const QString& oldDirectory, const QString& newDirectory);
    // Whether the output box names a file (the join tab) rather than a folder.
    virtual bool outputIsFile() const { return false; }
    // The output box was changed: its text is taken as the tab's output, in full.
    virtual void outputChanged() = 0;

    virtual const JobListModel& rows() const = 0;

protected:
    virtual JobListModel& model() = 0;
    // Fills the grid from the model and selects row `selected` (0: none).
    void showRows(int selected);
    // Fills the grid from the model and selects `rows` with the focus on `focus`.
    void showRows(const QList<int>& rows, int focus);
    // Fills the grid from the model; the selected rows stay selected.
    void showRows();
    struct Texts {
        QString addCaption, addFilter, deleteMessage, clearQuestion;
    };
    JobListPanel(Texts texts, QWidget* parent);
    // Lays out the shared controls; `outputLabel` heads the output box; the encoding summary
    // gets `summaryHeight` pixels, the room down to the tab's next control in that column.
    void buildCommon(const QString& outputLabel, int summaryHeight);
    virtual void formatChanged() {}
    virtual void rowsChanged() {}
    bool checkStart(JobTab tab);
    // The output box shows `output`; MP3 is pressed, tags are not written, files are overwritten.
    void resetOutputControls(const QString& output);
    // The job's options as the check boxes say.
    template <typename Options>
    Options jobOptions() const {
        Options options;
        options.overwrite = checkOverwrite->isChecked();
        options.writeTags = checkWriteTags->isChecked();
        return options;
    }
    // Browse: the chosen folder becomes `remembered`, the output box's text and every row's
    // destination folder.
    void chooseOutputFolder(QString& remembered);

    cMP3Info info_;
    Texts texts_;
    bool waveHidesWriteTags_ = true;  // the join tab keeps its box visible
    bool waveShowsLabel_ = true;      // the convert tab leaves its label as it is
};

}  // namespace sonivex
