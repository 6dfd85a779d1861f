// The rows of the convert, split and join lists, their destinations and the checks of the
// Start buttons. No widgets: the tab panels (forms/) show what these build.
#pragma once
#include <QString>
#include <QStringList>

#include "OutputFormat.h"
#include "Prompt.h"

namespace sonivex {

struct EncoderSettings;


// Columns of the three grids (1-based).
namespace ConvertCol { inline constexpr int Source = 1, Destination = 2, Type = 3, SourcePath = 4, DesPath = 5; }
namespace CutCol { inline constexpr int Source = 1, Type = 2, Start = 3, End = 4, SourcePath = 5, DesPath = 6; }
namespace CombineCol { inline constexpr int Source = 1, Type = 2, Time = 3, SourcePath = 4; }

// Split and join rows: the type follows the format button ("MP3->MP3" or "MP3->WAV"); any
// path is taken, a file without a valid frame header gets the zero time. The rows themselves
// live in the list models (JobListModel.h).
QString SplitJoinType(OutputFormat format);
QString CutDesPath(const QString& source, const QString& splitFolder, OutputFormat format);

// A destination moved into another folder: AddBackslash(folder) + GetFileName(desPath).
QString RetargetDesPath(const QString& folder, const QString& desPath);

// The join output file for the output box's text: its folder, base name and the format's
// extension (as typed when the typed one is the format's in another letter case).
QString JoinOutputFileFor(const QString& boxText, OutputFormat format);

inline const QString kWaveOutputInfo =
    QStringLiteral("Output Wave contains orginal MP3 Sample rate and channel information. ");

// The split preview's end test: the player's time text (mm:ss, or hh:mm:ss from one hour on)
// has passed the End Time text (mm:ss:cc) once its whole seconds exceed the end's whole
// seconds: an end of 00:12:50 or 00:12:00 stops when 00:13 is shown, an end of 61:00:00 when
// 01:01:01 is shown. An unreadable time text never stops the preview.
bool PreviewPassedEnd(const QString& playerTime, const QString& endText);
// The same against an end in seconds, taken as the End Time shows it (to the hundredth).
bool PreviewPassedEnd(const QString& playerTime, double endSeconds);

// The Start buttons' checks.
enum class JobTab { Convert, Split, Join };
struct StartCheck {
    QString message;  // "" when the job may start
    PromptIcon icon = PromptIcon::None;
    bool ok() const { return message.isEmpty(); }
};
StartCheck CheckStart(JobTab tab, int rowCount, const QString& outputText);

}  // namespace sonivex
