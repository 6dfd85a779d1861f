#include "SplitInto.h"

namespace sonivex {

// Copies the dialog's values into a fresh preset and checks only the fields of the chosen kind.
// The preset's fields are filled even when a check fails.
bool SplitIntoChoice::preset(SplitPreset& out, QString& problem) const {
    out = SplitPreset{};
    out.kind = kind;
    switch (kind) {
    case SplitPreset::Kind::Parts:
        if (parts < 1 || parts > 9999) problem = QStringLiteral("The number of parts must be from 1 to 9999.");
        out.parts = parts;
        break;
    case SplitPreset::Kind::Every:
        // ParsePartLength both checks the MM:SS text and fills everySeconds.
        if (!ParsePartLength(every, out.everySeconds))
            problem = QStringLiteral("The length of a part is minutes:seconds, such as 05:00.");
        break;
    case SplitPreset::Kind::Silence:
        if (!(thresholdDb < 0 && thresholdDb > -100)) problem = QStringLiteral("The threshold must lie between -100 and 0 dB.");
        else if (!(minSilenceSeconds > 0 && minSilenceSeconds <= 3600))
            problem = QStringLiteral("The shortest silence must be more than 0 seconds.");
        out.silence = {thresholdDb, minSilenceSeconds};
        break;
    case SplitPreset::Kind::Cue:
        if (sheet.trimmed().isEmpty()) problem = QStringLiteral("Choose a CUE sheet.");
        out.sheet = sheet.trimmed();
        break;
    }
    // Success is read from `problem`, which is only ever set here, so it must come in empty.
    return problem.isEmpty();
}

}  // namespace sonivex
