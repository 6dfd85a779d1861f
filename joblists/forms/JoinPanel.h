// The join tab: the rows, in their order, joined into one output file.
#pragma once
#include <functional>

#include "JobListPanel.h"

class QLabel;

namespace sonivex {

class JoinPanel final : public JobListPanel {
    Q_OBJECT
public:
    explicit JoinPanel(QWidget* parent = nullptr);
    void SetupJoinTab();
    void addRow(const QString& path) override;  // creatingcombineplaylist
    void RefreshJoinRows();
    void UpdateJoinTotalTime();
    // Moves the selected rows together: -1 Up, +1 Down.
    void moveRow(int step);
    void selectOutputFile();
    void start() override;
    bool outputIsFile() const override { return true; }
    void outputChanged() override { RefreshJoinRows(); }
    const JoinListModel& rows() const override { return rows_; }

    // Opens the join job window modally; replaceable by tests that only check what is handed over.
    std::function<void(QWidget* owner)> openJobWindow;

    PictureButton* cmdCombineUp = nullptr;
    PictureButton* cmdCombineDown = nullptr;
    QLabel* labelJoinTotalTime = nullptr;
    // MP3 output made of the sources' frames, without re-encoding.
    QCheckBox* checkJoinLossless = nullptr;

protected:
    void formatChanged() override { RefreshJoinRows(); }
    void rowsChanged() override { UpdateJoinTotalTime(); }
    JobListModel& model() override { return rows_; }

private:
    JoinListModel rows_;
};

}  // namespace sonivex
