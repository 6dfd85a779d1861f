// The rip job: the checked tracks of the open drive (modAKRip32's process-wide handle) become
// WAV files, or MP3 files through LAME with a tag from the CD information or the default
// tags. Runs against a JobHost: the rip window, the command line and the tests.
#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "CdInformation.h"
#include "JobHost.h"
#include "JobOutcome.h"
#include "FlacFile.h"
#include "OutputFormat.h"
#include "RipFileNames.h"
#include "RipLog.h"
#include "RowJob.h"
#include "AccurateRip.h"
#include "SecureRead.h"

namespace sonivex {

inline const QString kTypeCdToMp3 = QStringLiteral("CD->MP3");
inline const QString kTypeCdToWav = QStringLiteral("CD->WAV");
inline const QString kFinishRipping = QStringLiteral("Finish Tracks Ripping!");

enum class RipTags {
    CdInfo,       // "Write CD info to new mp3": only when CD information is loaded
    DefaultTags,  // "Write default tags to new mp3"
};

struct RipOptions {
    QString outputFolder;
    OutputFormat format = OutputFormat::Mp3;
    bool overwrite = true;  // "Overwrite existing file"
    RipTags tags = RipTags::CdInfo;
    // The disc's information; its `loaded` flag decides whether CD-information tags are written.
    CdInformation cdInfo;
    RipNaming naming = RipNaming::TrackNumber;  // the file names, from `cdInfo`
    // Copies the default tags into a new MP3 (may throw ProgramError; default: WriteDefaultTags).
    std::function<void(const QString& mp3)> applyDefaultTags;
    CdReadMode mode = CdReadMode::Secure;
    int driveOffset = 0;  // samples, applied to every read
    // Told after each track's reads: its position, how the reads went and the step's error.
    std::function<void(int position, const TrackReadCheck& check, const QString& error)> onTrackRead;
    // Told where a track's file went once it is in place (a suspicious track beside an older
    // file of its name goes under another name); not told for a track that left no file.
    std::function<void(int position, const QString& file)> onTrackPlaced;
    // The rip log and CUE sheet beside the tracks ("" names no log); `drive` for the log.
    bool writeLog = false;
    QString drive;
    // The disc's AccurateRip entries (RipJob looks nothing up): `accurateRipFound` false when
    // the disc is not in the database or was not looked up.
    QList<AccurateRipEntry> accurateRip;
    bool accurateRipFound = false;
    bool accurateRipLookedUp = false;  // false: the log says "not looked up"
    QString musicBrainzId;
};

// AddBackslash(folder) + "track" + position (two digits at least) + ".mp3" / ".wav".
QString RipOutputName(const QString& folder, int position, OutputFormat format);
// The output file of a track under the options' folder, format and naming.
QString RipOutputName(const RipOptions& options, int position);

// "Total N CD Tracks, ready to rip...".
QString ripReadyText(int trackCount);
QString stopQuestionRipping();

using RipTrackOutcome = RowOutcome;

using RipJobResult = RowJobResult;

// The finish line: "Finish Tracks Ripping!", with the counts when not every track succeeded.
QString ripFinishText(const RipJobResult& result);

// Rips the tracks at the given 1-based table-of-contents positions, in order, as WAV, MP3 or
// FLAC (with Vorbis comments from the CD information). Every output
// is written into a temporary file beside its destination and moved into place when the
// track succeeds. A cancelled track keeps what was written under the destination name (a WAV
// header then states the data actually written), as does a track that met unreadable blocks
// when no file of that name exists; any other failure leaves nothing and replaces nothing.
[[nodiscard]] RipJobResult RunRipJob(JobHost& host, const QList<int>& positions, const RipOptions& options);
// The log of the last RunRipJob (tracks in rip order).
const RipLog& LastRipLog();

// How one track's step ended (partialUsable: valid audio up to unreadable blocks).
using RipStepResult = RowStepResult;

// One track, without the job loop's questions and bars of other tracks: the WAV or MP3 step,
// writing into `outputPath`; error texts name `destination`. `at` places the track in the job
// for the total bar.
[[nodiscard]] RipStepResult RipTrackToWav(JobHost& host, const JobPosition& at, int position, const QString& outputPath,
                            const QString& destination);
[[nodiscard]] RipStepResult RipTrackToMp3(JobHost& host, const JobPosition& at, int position, const QString& outputPath,
                            const QString& destination);

// One track into an encoding sink (FLAC): "" or the error; the sink's file is complete on success.
[[nodiscard]] RipStepResult RipTrackToSink(JobHost& host, const JobPosition& at, int position, PcmSink& sink,
                                           const QString& destination);
// The Vorbis comments of track `position` of `trackCount` from the CD information (only the
// track number when it is not loaded).
VorbisComments CdInfoComments(const CdInformation& info, int position, int trackCount);

// Writes the CD-information tag into `mp3`: artist, album, genre and year of `info`, the
// stored title and the track number of `position`. Nothing when the information is not
// loaded. "" or why the tag was not written.
[[nodiscard]] QString WriteCdInfoTag(const CdInformation& info, int position, const QString& mp3);
// Adds the track number `position` to the tag `mp3` already has (nothing without a tag).
// "" or why it was not written.
[[nodiscard]] QString WriteTrackNumber(int position, const QString& mp3);

}  // namespace sonivex
