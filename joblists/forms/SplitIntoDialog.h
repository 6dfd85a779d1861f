// The "Split into..." dialog of the split tab: equal parts, parts of a length, at silences or
// from a CUE sheet, each with its values. It shows a SplitIntoChoice and writes the user's
// changes back into it when accepted (Return); Escape cancels and leaves it as it was.
#pragma once
#include <QDialog>

#include "SplitInto.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sonivex {

class SplitIntoDialog final : public QDialog {
    Q_OBJECT
public:
    SplitIntoDialog(SplitIntoChoice& choice, QWidget* parent = nullptr);

    void accept() override;

    QRadioButton* optionParts = nullptr;
    QRadioButton* optionEvery = nullptr;
    QRadioButton* optionSilence = nullptr;
    QRadioButton* optionCue = nullptr;
    QSpinBox* boxParts = nullptr;
    QLineEdit* boxEvery = nullptr;
    QDoubleSpinBox* boxThreshold = nullptr;
    QDoubleSpinBox* boxMinSilence = nullptr;
    QLineEdit* boxSheet = nullptr;
    QPushButton* cmdBrowseSheet = nullptr;
    QLabel* labelProblem = nullptr;

private:
    // The values of the boxes as a choice.
    SplitIntoChoice shown() const;
    void browseSheet();
    void enableBoxes();

    SplitIntoChoice& choice_;
};

}  // namespace sonivex
