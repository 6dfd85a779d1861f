// The convert tab: MP3 to WAV or MP3 (the format buttons choose; Wave at first), WAV to MP3,
// each row into the output folder.
#pragma once
#include <functional>

#include "JobListPanel.h"

namespace sonivex {

class ConvertPanel final : public JobListPanel {
    Q_OBJECT
public:
    explicit ConvertPanel(QWidget* parent = nullptr);
    void SetupConvertTab();
    void addRow(const QString& path) override;  // creatingconvertplaylist
    void selectOutputFolder();
    void start() override;
    void outputChanged() override;
    // The summary of the pressed button (read again): the buttons here change the rows, so the
    // summary always names what they will become.
    void refreshOutputInfo() override;
    const ConvertListModel& rows() const override { return rows_; }

    // Opens the convert job window modally; replaceable by tests that only check what is handed over.
    std::function<void(QWidget* owner)> openJobWindow;

protected:
    JobListModel& model() override { return rows_; }
    // The rows' destinations follow the pressed button at once.
    void formatChanged() override;

private:
    ConvertListModel rows_;
};

}  // namespace sonivex
