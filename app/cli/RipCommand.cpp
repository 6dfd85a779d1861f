#include "RipCommand.h"

#include <cstdio>
#include <set>

#include "CddbQuery.h"
#include "ConvertJob.h"
#include "CdInformation.h"
#include "RipJob.h"
#include "Settings.h"
#include "TerminalJobHost.h"
#include "modAKRip32.h"

namespace sonivex {

namespace {

void print(FILE* to, const QString& text) {
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
    std::fflush(to);
}

int usage() {
    std::fprintf(stderr,
                 "usage: tarnwick rip [--device PATH] [--tracks LIST] [--wav] [-o DIR] [--overwrite] [--cddb] [--write-tags]\n"
                 "       tarnwick rip --list [--device PATH]\n");
    return 2;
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

int runRipCommand(const QStringList& args) {
    QString device, trackText, folder;
    bool list = false, wav = false, overwrite = false, cddb = false, defaultTags = false, folderGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& into) {
            if (++i >= args.size()) return false;
            into = args[i];
            return true;
        };
        if (a == QLatin1String("--device")) {
            if (!value(device)) return usage();
        } else if (a == QLatin1String("--tracks")) {
            if (!value(trackText)) return usage();
        } else if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (!value(folder)) return usage();
            folderGiven = true;
        } else if (a == QLatin1String("--list")) list = true;
        else if (a == QLatin1String("--wav")) wav = true;
        else if (a == QLatin1String("--overwrite")) overwrite = true;
        else if (a == QLatin1String("--cddb")) cddb = true;
        else if (a == QLatin1String("--write-tags")) defaultTags = true;
        else {
            std::fprintf(stderr, "tarnwick rip: unknown argument %s\n", a.toLocal8Bit().constData());
            return usage();
        }
    }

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
        print(stderr, QStringLiteral("tarnwick rip: bad track list \"%1\" (the disc has %2 tracks)").arg(trackText).arg(toc.trackCount()));
        return 2;
    }
    if (!folderGiven) {
        loadStartupValues();
        folder = programValues().ripOutputFolder;
        if (!programValues().outputFolderNotice.isEmpty())
            print(stderr, QStringLiteral("tarnwick rip: ") + programValues().outputFolderNotice);
    }
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);

    RipOptions options;
    options.outputFolder = folder;
    options.format = wav ? RipFormat::Wav : RipFormat::Mp3;
    options.overwrite = overwrite;
    options.tags = defaultTags ? RipTags::DefaultTags : RipTags::CdInfo;
    const QString identity = DiscIdentity(toc);
    options.cdInfo.loaded = ReadLocalCdDb(identity, options.cdInfo);
    if (cddb && !options.cdInfo.loaded) {
        const CddbResult found = QueryCddb(LoadCddbServerSettings(), toc);
        if (found.kind == CddbResult::Kind::Match) {
            QString error;
            if (!WriteLocalCdDb(identity, found.record, &error)) print(stderr, QStringLiteral("tarnwick rip: ") + error);
            options.cdInfo = CdInformation{found.record.artist, found.record.album, found.record.genre,
                                           found.record.year, true, found.record.titles};
            print(stdout, QStringLiteral("CDDB: %1 / %2").arg(found.record.artist, found.record.album));
        } else if (found.kind == CddbResult::Kind::NoMatch) {
            print(stderr, QStringLiteral("tarnwick rip: ") + kCddbNoMatch);
        } else {
            print(stderr, QStringLiteral("tarnwick rip: CDDB query failed: ") + found.error);
        }
    }

    if (const QString error = PrepareOutputFolder(folder); !error.isEmpty()) {
        print(stderr, QStringLiteral("tarnwick rip: ") + error);
        return 1;
    }
    TerminalJobHost host(int(positions.size()));
    RipJobResult result;
    {
        CommandJobScope scope;
        result = RunRipJob(host, positions, options);
    }
    host.finish();
    if (result.cancelled) print(stdout, QStringLiteral("Stopped."));
    else print(stdout, ripFinishText(result));
    return result.allSucceeded() ? 0 : 1;
}

}  // namespace sonivex
