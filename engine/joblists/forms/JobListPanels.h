// The convert, split and join tabs: each keeps a job list in a grid, an output folder or file,
// the output-format buttons, the encoding summary and the Start checks.
#pragma once
#include <QString>
#include <array>
#include <functional>

#include "JobListModel.h"
#include "JobLists.h"
#include "TabPanel.h"
#include "cMP3Info.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace sonivex {

class PictureButton;
class vbalGrid;

// What the three tabs share: the grid, the Add/Delete/Clear buttons, the output box with its
// button, the format buttons, the two check boxes, the settings button and the info label.
// Each tab's rows live in its list model; the grid is refilled from it after every change.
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
    std::array<PictureButton*, 2> cmdFormat{};  // 0 "MP3", 1 "Wave"
    QCheckBox* checkWriteTags = nullptr;
    QCheckBox* checkOverwrite = nullptr;
    PictureButton* cmdEncodingSettings = nullptr;
    QLabel* labelInfo = nullptr;

    // The pressed format button.
    OutputFormat format() const { return format_; }
    bool IsPressed(int button) const { return int(format_) == button; }
    // Presses format button `i` and runs its handler.
    void pressFormat(int i);

    // The operations of the buttons.
    void addFiles();
    void addPlaylist();
    void deleteRow();
    void clearRows();
    void openEncodingSettings();
    virtual void start() = 0;
    virtual void addRow(const QString& path) = 0;
    // The tab's encoding summary: 0 MP3 (settings read again), else Wave.
    virtual void ShowOutputInfo(int i);

    void refreshOutputInfo() override { ShowOutputInfo(0); }

    // The encoding settings dialog; replaceable so tests need not show it. Returns true after OK.
    std::function<bool(QWidget* owner)> runEncodingDialog;

    virtual const JobListModel& rows() const = 0;

protected:
    virtual JobListModel& model() = 0;
    // Fills the grid from the model and selects row `selected` (0: none).
    void showRows(int selected = 0);
    struct Texts {
        QString addCaption, addFilter, deleteMessage, clearQuestion;
    };
    JobListPanel(Texts texts, QWidget* parent);
    // Lays out the shared controls; `outputLabel` heads the output box.
    void buildCommon(const QString& outputLabel);
    virtual void formatChanged() {}
    virtual void rowsChanged() {}
    bool checkStart(JobTab tab);

    cMP3Info info_;
    OutputFormat format_ = OutputFormat::Mp3;
    Texts texts_;
    bool waveHidesWriteTags_ = true;  // the join tab keeps its box visible
    bool waveShowsLabel_ = true;      // the convert tab leaves its label as it is
};

class ConvertPanel final : public JobListPanel {
    Q_OBJECT
public:
    explicit ConvertPanel(QWidget* parent = nullptr);
    void SetupConvertTab();
    void addRow(const QString& path) override;  // creatingconvertplaylist
    void selectOutputFolder();
    void start() override;
    const ConvertListModel& rows() const override { return rows_; }

    // Opens the convert job window modally; replaceable by tests that only check what is handed over.
    std::function<void(QWidget* owner)> openJobWindow;

protected:
    JobListModel& model() override { return rows_; }

private:
    ConvertListModel rows_;
};

class SplitPanel final : public JobListPanel {
    Q_OBJECT
public:
    explicit SplitPanel(QWidget* parent = nullptr);
    void SetupSplitTab();
    void addRow(const QString& path) override;  // creatingcutplaylist
    void RefreshSplitRows();
    void selectOutputFolder();
    void start() override;
    // The segment preview's stop (the preview arrives with the split job).
    void stopPlayback() override {}
    const SplitListModel& rows() const override { return rows_; }

    QLabel* labelPlayTimer = nullptr;

protected:
    void formatChanged() override { RefreshSplitRows(); }
    JobListModel& model() override { return rows_; }

private:
    SplitListModel rows_;
};

class JoinPanel final : public JobListPanel {
    Q_OBJECT
public:
    explicit JoinPanel(QWidget* parent = nullptr);
    void SetupJoinTab();
    void addRow(const QString& path) override;  // creatingcombineplaylist
    void RefreshJoinRows();
    void UpdateJoinTotalTime();
    void moveRow(int step);  // -1 Up, +1 Down
    void selectOutputFile();
    void start() override;

    PictureButton* cmdCombineUp = nullptr;
    PictureButton* cmdCombineDown = nullptr;
    QLabel* labelJoinTotalTime = nullptr;

protected:
    void formatChanged() override { RefreshJoinRows(); }
    void rowsChanged() override { UpdateJoinTotalTime(); }
    JobListModel& model() override { return rows_; }

public:
    const JoinListModel& rows() const override { return rows_; }

private:
    JoinListModel rows_;
};

}  // namespace sonivex
