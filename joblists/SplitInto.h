// The "Split into..." choice of the split tab: how the selected file (or a CUE sheet's file)
// is split into one row per segment. The dialog shows and edits these values; the tab turns
// them into a preset and then into rows.
#pragma once
#include <QList>
#include <QString>

#include "SplitPresets.h"

namespace sonivex {

class SplitIntoChoice {
public:
    SplitPreset::Kind kind = SplitPreset::Kind::Parts;
    int parts = 2;
    QString every = QStringLiteral("05:00");  // MM:SS
    double thresholdDb = -50.0;
    double minSilenceSeconds = 1.0;
    QString sheet;

    // Whether the choice needs a file from the list (every choice but a CUE sheet does).
    bool needsSource() const { return kind != SplitPreset::Kind::Cue; }
    // The preset of these values; false with `problem` set to what is wrong, in words.
    [[nodiscard]] bool preset(SplitPreset& out, QString& problem) const;
};

}  // namespace sonivex
