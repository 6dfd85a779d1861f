#include "RipCommand.h"

#include <cstdio>
#include <set>

#include "CddbQuery.h"
#include "CdInformation.h"
#include "JobCommand.h"
#include "RipJob.h"
#include "TerminalJobHost.h"
#include "modAKRip32.h"

namespace sonivex {

namespace {

constexpr CommandOption kRipOptions[] = {
    {nullptr, "device", "PATH", "the drive or CD image (default: the first one found)"},
    {nullptr, "tracks", "LIST", "the tracks, such as 1,3-5 (default: all)"},
    kWavOption,
    {"o", "output", "DIR", "the output folder (default: the stored CD folder)"},
    kOverwriteOption,
    {nullptr, "cddb", nullptr, "look the disc up on the stored CDDB server when the local CD database does not know it"},
    {nullptr, "write-tags", nullptr, "tag MP3 files with the default tag instead of the CD information"},
    {nullptr, "list", nullptr, "print the drives and the disc's tracks, and rip nothing"},
    kQuietOption,
    kJsonOption,
};

void print(FILE* to, const QString& text) {
    printLine(to, text);
    std::fflush(to);
}

void listDisc(const QString& device, const CdToc& toc) {
    print(stdout, QStringLiteral("Disc in %1: %2 tracks, identity %3")
                      .arg(device).arg(toc.trackCount()).arg(DiscIdentity(toc)));
    CdInformation info;
    const bool known = ReadLocalCdDb(DiscIdentity(toc), info);
    if (known)
        print(stdout, QStringLiteral("  Artist: %1\n  Album:  %2\n  Genre:  %3\n  Year:   %4")
                          .arg(info.artist, info.album, info.genre, info.year));
    for (int p = 1; p <= toc.trackCount(); ++p) {
        QString line = QStringLiteral("  Track %1  start %2  length %3")
                           .arg(p, 2, 10, QLatin1Char('0'))
                           .arg(toc.starts[p - 1])
                           .arg(FormatCddbLength(int(toc.trackBlocks(p) / 75)));
        if (known && !info.title(p).isEmpty()) line += QStringLiteral("  ") + info.title(p);
        print(stdout, line);
    }
}

}  // namespace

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
    if (chosen.empty()) return false;
    positions->clear();
    for (int p : chosen) positions->append(p);
    return true;
}

namespace {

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
            if (list) return 0;
            print(stderr, QStringLiteral("tarnwick rip: no CD drive or CD image (set SONIVEX_CD_IMAGES or use --device)"));
            return 1;
        }
        device = drives.first().path;
    }
    if (!OpenCdDrivePath(device)) {
        print(stderr, QStringLiteral("tarnwick rip: %1: %2").arg(device, AspiErrorText(GetAspiLibError())));
        return 1;
    }
    const CdToc toc = OpenToc();
    if (list) {
        listDisc(device, toc);
        return 0;
    }

    QList<int> positions;
    if (trackText.isEmpty()) {
        for (int p = 1; p <= toc.trackCount(); ++p) positions << p;
    } else if (!ParseTrackList(trackText, toc.trackCount(), &positions)) {
        return commandLine.usageError(
            QStringLiteral("bad track list \"%1\" (the disc has %2 tracks)").arg(trackText).arg(toc.trackCount()));
    }
    const QString folder = commandOutputFolder(commandLine, "rip", &ProgramValues::ripOutputFolder);

    RipOptions options;
    options.outputFolder = folder;
    options.format = commandLine.isSet("wav") ? OutputFormat::Wave : OutputFormat::Mp3;
    options.overwrite = commandLine.isSet("overwrite");
    options.tags = commandLine.isSet("write-tags") ? RipTags::DefaultTags : RipTags::CdInfo;
    const QString identity = DiscIdentity(toc);
    options.cdInfo.loaded = ReadLocalCdDb(identity, options.cdInfo);
    if (commandLine.isSet("cddb") && !options.cdInfo.loaded) {
        const CddbResult found = QueryCddb(LoadCddbServerSettings(), toc);
        if (found.kind == CddbResult::Kind::Match) {
            QString error;
            if (!WriteLocalCdDb(identity, found.record, &error)) print(stderr, QStringLiteral("tarnwick rip: ") + error);
            options.cdInfo = CdInformation{found.record.artist, found.record.album, found.record.genre,
                                           found.record.year, true, found.record.titles};
            print(jobReportMode().json ? stderr : stdout, QStringLiteral("CDDB: %1 / %2").arg(found.record.artist, found.record.album));
        } else if (found.kind == CddbResult::Kind::NoMatch) {
            print(stderr, QStringLiteral("tarnwick rip: ") + kCddbNoMatch);
        } else {
            print(stderr, QStringLiteral("tarnwick rip: CDDB query failed: ") + found.error);
        }
    }

    if (!prepareCommandFolder("rip", folder)) return 1;
    TerminalJobHost host(int(positions.size()));
    const RipJobResult result = runCommandJob(host, [&] { return RunRipJob(host, positions, options); });
    return endJobCommand({result.cancelled, result.keptPartialFile, ripFinishText(result), result.allSucceeded()});
}

}  // namespace

const Command kRipCommand = {
    "rip", runRipCommand, "Rip the tracks of an audio CD or CD image to MP3 or WAV files",
    "rip [--device PATH] [--tracks LIST] [--wav] [-o DIR] [--overwrite] [--cddb] [--write-tags] [--quiet] [--json]\nrip --list [--device PATH]",
    kRipOptions, Operands::None,
};

}  // namespace sonivex
