/*
 * Implements the rip command and the track-list parser it uses. runRipCommand picks the device,
 * taking the first listed drive when --device is absent, opens it and reads its table of contents;
 * --list prints the drives and the disc and stops there. Otherwise it builds RipOptions from the
 * options and the stored settings, finds the track names through FindDiscNames, and may look the
 * disc up in AccurateRip. It then hands everything to RunRipJob on a TerminalJobHost. The
 * per-track callback holds a reference to the local options, so it is valid only while
 * runRipCommand runs.
 */
#include "RipCommand.h"

#include <cstdio>
#include <set>

#include "CddbQuery.h"
#include "CdInformation.h"
#include "DiscNames.h"
#include "JobCommand.h"
#include "MusicBrainz.h"
#include "RipJob.h"
#include "TerminalJobHost.h"
#include "modAKRip32.h"

namespace sonivex {

namespace {

constexpr CommandOption kRipOptions[] = {
    {nullptr, "device", "PATH", "the drive or CD image (default: the first one found)"},
    {nullptr, "tracks", "LIST", "the tracks, such as 1,3-5 (default: all)"},
    kWavOption,
    {nullptr, "format", "mp3|wav|flac", "the output format (default: mp3; --wav is short for --format wav)"},
    {nullptr, "mode", "burst|secure|paranoia", "how the disc is read (default: the stored read mode, secure: every track read "
                                               "twice and compared, paranoia: libcdio-paranoia's verified, jitter-mending reads)"},
    {"o", "output", "DIR", "the output folder (default: the stored CD folder)"},
    kOverwriteOption,
    {nullptr, "offset", "SAMPLES", "the drive's read offset, kept for the drive (default: the stored one, 0)"},
    {nullptr, "accuraterip", nullptr, "look the disc up in the AccurateRip database and check every track against it"},
    {nullptr, "musicbrainz", nullptr, "name the tracks from MusicBrainz (by the disc id) before anything else"},
    {nullptr, "release", "N", "the release to take when MusicBrainz knows several (default: 1)"},
    {nullptr, "cddb", nullptr, "look the disc up on the stored CDDB server when nothing else names the tracks"},
    {nullptr, "write-tags", nullptr, "tag MP3 files with the default tag instead of the CD information"},
    {nullptr, "list", nullptr, "print the drives and the disc's tracks, and rip nothing"},
    kQuietOption,
    kJsonOption,
};

// Each line is flushed at once, so lines on standard output and standard error appear in the order
// they were written when both go to one terminal.
void print(FILE* to, const QString& text) {
    printLine(to, text);
    std::fflush(to);
}

// Prints the disc summary, then the local CD database's names when it knows this disc's identity,
// then one line per track with its start and length.
void listDisc(const QString& device, const CdToc& toc) {
    print(stdout, QStringLiteral("Disc in %1: %2 tracks, identity %3")
                      .arg(device).arg(toc.trackCount()).arg(DiscIdentity(toc)));
    CdInformation info;
    const bool known = ReadLocalCdDb(DiscIdentity(toc), info);
    // Texts from discs and servers are shown with their control characters escaped.
    if (known)
        print(stdout, QStringLiteral("  Artist: %1\n  Album:  %2\n  Genre:  %3\n  Year:   %4")
                          .arg(EscapedControls(info.artist), EscapedControls(info.album), EscapedControls(info.genre),
                               EscapedControls(info.year)));
    for (int p = 1; p <= toc.trackCount(); ++p) {
        QString line = QStringLiteral("  Track %1  start %2  length %3")
                           .arg(p, 2, 10, QLatin1Char('0'))
                           .arg(toc.starts[p - 1])
                           .arg(FormatCddbLength(int(toc.trackBlocks(p) / 75)));
        // A title is added only when the disc is known and that track's title is not empty.
        if (known && !info.title(p).isEmpty()) line += QStringLiteral("  ") + EscapedControls(info.title(p));
        print(stdout, line);
    }
}

}  // namespace

// Each comma-separated part is a number or a from-to range, and the std::set both sorts and drops
// duplicates, so "5,1-3,2" gives 1,2,3,5. One bad part fails the whole list: a non-number, more
// than one dash, a number outside 1..trackCount or a reversed range. A leading minus also fails,
// because "-2" splits into an empty start that is not a number. positions is changed only on
// success.
bool ParseTrackList(const QString& text, int trackCount, QList<int>* positions) {
    std::set<int> chosen;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        bool ok1 = false, ok2 = false;
        const int from = ends.value(0).toInt(&ok1);
        const int to = ends.size() == 2 ? ends[1].toInt(&ok2) : from;
        if (!ok1 || (ends.size() == 2 && !ok2) || ends.size() > 2) return false;
        if (from < 1 || to > trackCount || from > to) return false;
        for (int p = from; p <= to; ++p) chosen.insert(p);
    }
    // A list of only commas, such as ",,", leaves the set empty and fails.
    if (chosen.empty()) return false;
    positions->clear();
    for (int p : chosen) positions->append(p);
    return true;
}

namespace {

// Prints the disc's MusicBrainz releases and takes release `release` (1-based); none when
// there is no such release (said on standard error).
ReleaseChooser releaseNumber(int release) {
    return [release](const QList<MusicBrainzRelease>& releases) {
        for (int i = 0; i < releases.size(); ++i) {
            const MusicBrainzRelease& r = releases[i];
            print(stdout, QStringLiteral("MusicBrainz release %1: %2 / %3 (%4 %5)%6")
                              .arg(i + 1)
                              .arg(EscapedControls(r.artist), EscapedControls(r.album), EscapedControls(r.year), EscapedControls(r.country),
                                   i + 1 == release ? QStringLiteral("  <- chosen") : QString()));
        }
        // Turns the 1-based choice into a 0-based index, so release 2 of three gives 1. A release
        // past the count gives -1, after every release has been printed.
        if (release <= releases.size()) return release - 1;
        print(stderr, QStringLiteral("tarnwick rip: there is no release %1; the disc has %2").arg(release).arg(releases.size()));
        return -1;
    };
}

int runRipCommand(const CommandLine& commandLine) {
    setJobReportMode(commandLine);
    QString device = commandLine.value("device");
    const QString trackText = commandLine.value("tracks");
    const bool list = commandLine.isSet("list");

    // The drive list is needed to show it or to find the first drive.
    const QList<CdDrive> drives = list || device.isEmpty() ? ListCdDrives() : QList<CdDrive>();
    if (list) {
        print(stdout, QStringLiteral("Drives:"));
        for (const CdDrive& d : drives) print(stdout, QStringLiteral("  %1  %2").arg(d.path, d.identification));
        if (drives.isEmpty()) print(stdout, QStringLiteral("  (none)"));
    }
    if (device.isEmpty()) {
        if (drives.isEmpty()) {
            // With --list and no drive, the empty drive list is the whole answer and counts as
            // success.
            if (list) return 0;
            print(stderr, QStringLiteral("tarnwick rip: no CD drive or CD image (set SONIVEX_CD_IMAGES or use --device)"));
            return 1;
        }
        device = drives.first().path;
    }
    if (!OpenCdDrivePath(device, false)) {
        print(stderr, QStringLiteral("tarnwick rip: ") + CdErrorText());
        return 1;
    }
    const CdToc toc = OpenToc();
    if (list) {
        listDisc(device, toc);
        return 0;
    }

    QList<int> positions;
    // Without --tracks, every track from 1 to trackCount is ripped in order.
    if (trackText.isEmpty()) {
        for (int p = 1; p <= toc.trackCount(); ++p) positions << p;
    } else if (!ParseTrackList(trackText, toc.trackCount(), &positions)) {
        return commandLine.usageError(
            QStringLiteral("bad track list \"%1\" (the disc has %2 tracks)").arg(trackText).arg(toc.trackCount()));
    }
    const QString folder = commandOutputFolder(commandLine, "rip", &ProgramValues::ripOutputFolder);

    RipOptions options;
    options.outputFolder = folder;
    // --wav sets Wave first and a valid --format then overrides it, so --wav --format flac gives
    // FLAC.
    options.format = commandLine.isSet("wav") ? OutputFormat::Wave : OutputFormat::Mp3;
    if (commandLine.isSet("format")) {
        const std::optional<OutputFormat> named = OutputFormatNamed(commandLine.value("format"));
        if (!named)
            return commandLine.usageError(QStringLiteral("--format takes %1, not \"%2\"")
                                              .arg(OutputFormatNames(QStringLiteral(" or ")), commandLine.value("format")));
        options.format = *named;
    }
    options.overwrite = commandLine.isSet("overwrite");
    options.tags = commandLine.isSet("write-tags") ? RipTags::DefaultTags : RipTags::CdInfo;
    options.mode = StoredCdReadMode();
    if (commandLine.isSet("mode")) {
        const std::optional<CdReadMode> mode = CdReadModeNamed(commandLine.value("mode"));
        if (!mode) return commandLine.usageError(QStringLiteral("--mode takes burst, secure or paranoia, not \"%1\"").arg(commandLine.value("mode")));
        options.mode = *mode;
    }
    // A given offset is stored for this device before it is read back below, so it also holds for
    // later rips from the same device.
    if (commandLine.isSet("offset")) {
        int offset = 0;
        if (!commandLine.number("offset", -99999, 99999, offset))
            return commandLine.usageError(QStringLiteral("--offset takes a number of samples from -99999 to 99999"));
        StoreDriveOffset(device, offset);
    }
    options.driveOffset = StoredDriveOffset(device);
    options.drive = device;
    options.writeLog = true;
    options.musicBrainzId = MusicBrainzDiscId(toc);
    // release starts at 1, the value used when --release is absent; the range check limits it to 1
    // through 1000.
    int release = 1;
    if (!commandLine.number("release", 1, 1000, release)) return commandLine.usageError(QStringLiteral("--release takes a number from 1"));
    // Names from the first source that has them: MusicBrainz (when asked), CD-Text, the local
    // CD database, CDDB (when asked).
    const DiscNames names = FindDiscNames(toc, OpenCdText(), commandLine.isSet("musicbrainz"), commandLine.isSet("cddb"),
                                          releaseNumber(release));
    for (const QString& problem : names.problems) print(stderr, QStringLiteral("tarnwick rip: ") + problem);
    options.cdInfo = names.info;
    // Only CD-Text and CDDB names are announced. Under --json the line goes to standard error, so
    // it does not mix into standard output.
    if (names.source == NameSource::CdText || names.source == NameSource::Cddb)
        print(jobReportMode().json ? stderr : stdout, QStringLiteral("%1: %2 / %3")
                                                          .arg(names.source == NameSource::Cddb ? QStringLiteral("CDDB") : QStringLiteral("CD-Text"),
                                                               EscapedControls(names.info.artist), EscapedControls(names.info.album)));

    if (commandLine.isSet("accuraterip")) {
        const AccurateRipLookup found = LookupAccurateRip(StoredAccurateRipServer(), toc);
        // A lookup error is reported but does not stop the rip.
        if (!found.error.isEmpty()) print(stderr, QStringLiteral("tarnwick rip: ") + found.error);
        else if (!found.found) print(stdout, QStringLiteral("AccurateRip: the disc is not in the database"));
        options.accurateRip = found.entries;
        options.accurateRipFound = found.found;
        // This is true after any lookup without error, even when the disc was not found; an error
        // leaves it false.
        options.accurateRipLookedUp = found.error.isEmpty();
    }
    // Each track's reads, and its AccurateRip result when the disc was looked up.
    options.onTrackRead = [&options, lookedUp = commandLine.isSet("accuraterip")](int position, const TrackReadCheck& check,
                                                                                   const QString& error) {
        // A track whose read failed prints no line here.
        if (!error.isEmpty()) return;
        QString line = QStringLiteral("Track %1: %2").arg(position, 2, 10, QLatin1Char('0')).arg(check.verdict());
        // lookedUp is copied when the callback is made, while the AccurateRip entries are read
        // through the options reference each time a track is reported.
        if (lookedUp)
            line += QStringLiteral(", AccurateRip ") +
                    AccurateRipResult(options.accurateRip, options.accurateRipFound, position, check.accurateRipV1, check.accurateRipV2);
        print(stdout, line);
    };

    // The folder is prepared only after every option has been checked.
    if (!prepareCommandFolder(commandLine, "rip", folder)) return 1;
    // The host is sized by the number of chosen tracks.
    TerminalJobHost host(int(positions.size()));
    const RipJobResult result = runCommandJob(host, [&] { return RunRipJob(host, positions, options); });
    return endJobCommand({result.cancelled, result.keptPartialFile, ripFinishText(result), result.allSucceeded()});
}

}  // namespace

const Command kRipCommand = {
    "rip", runRipCommand, "Rip the tracks of an audio CD or CD image to MP3, WAV or FLAC files",
    "rip [--device PATH] [--tracks LIST] [--wav | --format mp3|wav|flac] [--mode burst|secure|paranoia] [--offset SAMPLES] [-o DIR] [--overwrite] [--accuraterip] [--musicbrainz [--release N]] [--cddb] [--write-tags] [--quiet] [--json]\nrip --list [--device PATH]",
    kRipOptions, Operands::None,
};

}  // namespace sonivex
