// tarnwick gain [--album] FILE...: measures each file's loudness (one file per core) and
// writes its ReplayGain values into the file's ID3v2 tag (a FLAC file's Vorbis comments).
#include <QFileInfo>
#include <cstdio>

#include "Loudness.h"
#include "Mp3Commands.h"
#include "mainbas.h"

namespace sonivex {
namespace {

// The two flags runGainCommand reads; neither takes a value.
constexpr CommandOption kGainOptions[] = {
    {nullptr, "album", nullptr, "also measure the files together as one album and write the album values"},
    {nullptr, "dry-run", nullptr, "print the values, write nothing"},
};

// One text line per measured file: the loudness with two decimals, then the gain and true peak in
// the forms GainText and PeakText give.
QString trackLine(const TrackLoudness& t) {
    return QStringLiteral("%1: %2 LUFS, gain %3, peak %4")
        .arg(t.path, QString::asprintf("%.2f", t.loudness.lufs), GainText(t.loudness.gainDb()), PeakText(t.loudness.truePeak));
}

int runGainCommand(const CommandLine& commandLine) {
    const QStringList files = commandLine.operands();
    const bool album = commandLine.isSet("album"), dryRun = commandLine.isSet("dry-run");
    // All files are measured before any line is printed or any tag is written.
    const std::vector<TrackLoudness> tracks = MeasureAll(files);
    int status = 0;
    for (const TrackLoudness& t : tracks) {
        // A failed measurement sets the exit status to 1 but does not stop the other files.
        if (!t.ok()) {
            status = 1;
            printLine(stderr, QStringLiteral("tarnwick gain: ") + t.error);
        } else {
            printLine(stdout, trackLine(t));
        }
    }
    // Stays empty without --album or when AlbumLoudness gives none, and is passed as it is to
    // every write below.
    std::optional<Loudness> albumLoudness;
    if (album) {
        albumLoudness = AlbumLoudness(tracks);
        if (albumLoudness)
            printLine(stdout, QStringLiteral("Album: %1 LUFS, gain %2, peak %3")
                                  .arg(QString::asprintf("%.2f", albumLoudness->lufs), GainText(albumLoudness->gainDb()),
                                       PeakText(albumLoudness->truePeak)));
    }
    // A dry run ends after printing, so its status reflects only the measurements.
    if (dryRun) return status;
    for (const TrackLoudness& t : tracks) {
        // Files that could not be measured were already reported above and get nothing written.
        if (!t.ok()) continue;
        QString error;
        if (!WriteLoudnessTags(t.path, t.loudness, albumLoudness, &error)) {
            status = 1;
            printLine(stderr, QStringLiteral("tarnwick gain: ") + error);
        }
    }
    return status;
}

}  // namespace

const Command kGainCommand = {
    "gain", runGainCommand,
    "Measure loudness (EBU R128) and write ReplayGain values (reference -18 LUFS) into MP3 and FLAC files",
    "gain [--album] [--dry-run] FILE...", kGainOptions, Operands::Files,
};

}  // namespace sonivex
