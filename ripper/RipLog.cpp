/*
 * Turns a filled-in RipLog into two texts, a readable report and a CUE sheet, and writes them as
 * NAME.log and NAME.cue in one folder. RipLogText and RipCueText only format. WriteRipLog builds
 * the base path and calls them in turn: the log is written first, and if it fails the CUE sheet is
 * not written. Both writes go through QSaveFile, so an older file is replaced only when the new
 * text has been completely written and committed.
 */
#include "RipLog.h"

#include <QDateTime>
#include <QSaveFile>

#include <cmath>

#include "AccurateRip.h"
#include "mainbas.h"

namespace sonivex {

namespace {

// "mm:ss.ff" (frames of 1/75 s) of a block address.
QString msf(int32_t blocks) {
    // A CD block holds 1/75 s, so 75 blocks make a second: 13,500 blocks give 180 s, shown as
    // "03:00.00", and 13,574 blocks give "03:00.74". The width 2 is a minimum, so minutes above 99
    // simply grow wider.
    return QStringLiteral("%1:%2.%3")
        .arg(blocks / 75 / 60, 2, 10, QLatin1Char('0'))
        .arg(blocks / 75 % 60, 2, 10, QLatin1Char('0'))
        .arg(blocks % 75, 2, 10, QLatin1Char('0'));
}

// "mm:ss:ff" as CUE sheets write times.
QString cueTime(int32_t blocks) {
    // The same arithmetic as msf, but with a colon before the frames, as CUE INDEX lines write
    // them.
    return QStringLiteral("%1:%2:%3")
        .arg(blocks / 75 / 60, 2, 10, QLatin1Char('0'))
        .arg(blocks / 75 % 60, 2, 10, QLatin1Char('0'))
        .arg(blocks % 75, 2, 10, QLatin1Char('0'));
}

// Eight zero-padded upper-case hex digits, so 0x1A2B reads "00001A2B".
QString hex8(uint32_t v) { return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper(); }

// A CUE sheet string: quotes become apostrophes, control characters are gone.
QString quoted(const QString& text) { return QLatin1Char('"') + WithoutControls(text).replace(QLatin1Char('"'), QLatin1Char('\'')) + QLatin1Char('"'); }

// Returns "" on success and otherwise "path: reason" from QSaveFile's error text. Open, write and
// commit can each fail, and the target file changes only if all three succeed.
QString writeText(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

}  // namespace

QString RipLogText(const RipLog& log) {
    QStringList l;
    // The header carries the time this text is built, in ISO form.
    l << QStringLiteral("Sonivex rip log, %1").arg(QDateTime::currentDateTime().toString(Qt::ISODate)) << QString();
    l << QStringLiteral("Drive:        %1").arg(log.drive);
    l << QStringLiteral("Read offset:  %1 samples").arg(log.offset);
    l << QStringLiteral("Read mode:    %1").arg(CdReadModeName(log.mode));
    // Artist and album appear only when CD information was loaded; control characters are removed
    // so a tag cannot break the line layout.
    if (log.info.loaded) {
        l << QStringLiteral("Artist:       %1").arg(WithoutControls(log.info.artist));
        l << QStringLiteral("Album:        %1").arg(WithoutControls(log.info.album));
    }
    l << QString() << QStringLiteral("Disc ids");
    l << QStringLiteral("  CDDB:        %1").arg(DiscIdentity(log.toc));
    l << QStringLiteral("  MusicBrainz: %1").arg(log.musicBrainzId.isEmpty() ? QStringLiteral("(not computed)") : log.musicBrainzId);
    l << QStringLiteral("  AccurateRip: %1").arg(AccurateRipIdOf(log.toc).text());
    l << QString() << QStringLiteral("Table of contents");
    // Positions are 1-based while starts is 0-based. The msf end is exclusive and the block range
    // is inclusive: a start of 0 and a length of 13,500 give "00:00.00 - 03:00.00  (blocks 0 -
    // 13499)".
    for (int p = 1; p <= log.toc.trackCount(); ++p) {
        const int32_t start = log.toc.starts[p - 1], length = log.toc.trackBlocks(p);
        l << QStringLiteral("  %1  %2 - %3  (blocks %4 - %5)")
                 .arg(p, 2, 10, QLatin1Char('0'))
                 .arg(msf(start), msf(start + length))
                 .arg(start)
                 .arg(start + length - 1);
    }
    int bad = 0;
    for (const RipLogTrack& t : log.tracks) {
        l << QString() << QStringLiteral("Track %1").arg(t.position, 2, 10, QLatin1Char('0'));
        if (!t.file.isEmpty()) l << QStringLiteral("  File:          %1").arg(t.file);
        // The peak is shown as a percentage of the full scale 32768, so a peak of 16384 reads
        // "50.0 %".
        const double peak = t.check.peak * 100.0 / 32768.0;
        l << QStringLiteral("  Peak level:    %1 %").arg(peak, 0, 'f', 1);
        // Only secure mode makes second reads, so only it has a test CRC to show.
        if (log.mode == CdReadMode::Secure) l << QStringLiteral("  Test CRC:      %1").arg(hex8(t.check.testCrc));
        l << QStringLiteral("  Copy CRC:      %1").arg(hex8(t.check.copyCrc));
        l << QStringLiteral("  AccurateRip:   v1 %1, v2 %2: %3")
                 .arg(hex8(t.check.accurateRipV1), hex8(t.check.accurateRipV2),
                      t.accurateRip.isEmpty() ? QStringLiteral("not looked up") : t.accurateRip);
        l << QStringLiteral("  Reads:         %1").arg(t.check.verdict());
        if (log.mode == CdReadMode::Paranoia) {
            const ParanoiaEvents& e = t.check.paranoia;
            l << QStringLiteral("  Paranoia:      %1 overlaps verified, %2 fixes, %3 read errors, %4 stretches given up")
                     .arg(e.verified)
                     .arg(e.fixed)
                     .arg(e.readErrors)
                     .arg(e.skipped);
        }
        // Stretches count stereo frames from the track start, and a block holds 588 frames (2352 /
        // 4). Dividing by 588 gives a track-relative block count for msf: frame 44,100 is block
        // 75, shown as "00:01.00".
        for (const auto& [first, last] : t.check.stretches)
            l << QStringLiteral("    suspicious samples %1 - %2 (%3 - %4)")
                     .arg(first)
                     .arg(last)
                     .arg(msf(int32_t(first / 588)), msf(int32_t(last / 588)));
        if (!t.error.isEmpty()) l << QStringLiteral("  Error:         %1").arg(t.error);
        // A track counts as bad for an error or for any suspicious frame; tracks that were only
        // corrected are not counted.
        if (!t.error.isEmpty() || t.check.suspicious > 0) ++bad;
    }
    l << QString();
    l << (bad == 0 ? QStringLiteral("All tracks were read without errors.")
                   : QStringLiteral("%1 of %2 tracks had errors or suspicious positions.").arg(bad).arg(log.tracks.size()));
    return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Writes the REM lines, then the disc's PERFORMER and TITLE, then one FILE block per track. Tracks
// with no output file are left out entirely, and the names come only from loaded CD information.
QString RipCueText(const RipLog& log) {
    QStringList l;
    if (log.info.loaded) {
        if (!log.info.genre.isEmpty()) l << QStringLiteral("REM GENRE ") + quoted(log.info.genre);
        if (!log.info.year.isEmpty()) l << QStringLiteral("REM DATE ") + WithoutControls(log.info.year);
    }
    l << QStringLiteral("REM DISCID ") + DiscIdentity(log.toc).toUpper();
    if (log.info.loaded) {
        l << QStringLiteral("PERFORMER ") + quoted(log.info.artist);
        l << QStringLiteral("TITLE ") + quoted(log.info.album);
    }
    for (const RipLogTrack& t : log.tracks) {
        if (t.file.isEmpty()) continue;
        // The type is chosen by extension: ".mp3" in any case gives MP3, and every other name
        // gives WAVE.
        const QString type = t.file.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) ? QStringLiteral("MP3") : QStringLiteral("WAVE");
        l << QStringLiteral("FILE %1 %2").arg(quoted(t.file), type);
        l << QStringLiteral("  TRACK %1 AUDIO").arg(t.position, 2, 10, QLatin1Char('0'));
        if (log.info.loaded) {
            l << QStringLiteral("    TITLE ") + quoted(log.info.title(t.position));
            l << QStringLiteral("    PERFORMER ") + quoted(log.info.artist);
        }
        // Each track is its own file, so its audio starts at 00:00:00 of that file.
        l << QStringLiteral("    INDEX 01 ") + cueTime(0);
    }
    // The CUE sheet uses CRLF line endings, including after its last line, while the log uses
    // "\n".
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// AddBackslash joins folder and name. The first write that fails returns its message, and the CUE
// sheet is not attempted after a failed log.
QString WriteRipLog(const RipLog& log, const QString& folder, const QString& name) {
    const QString base = AddBackslash(folder) + name;
    if (QString e = writeText(base + QStringLiteral(".log"), RipLogText(log)); !e.isEmpty()) return e;
    return writeText(base + QStringLiteral(".cue"), RipCueText(log));
}

}  // namespace sonivex
