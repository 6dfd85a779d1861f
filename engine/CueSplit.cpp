/*
 * Plans an album split from a CUE sheet. PlanCueSplit reads and parses the sheet, picks the audio
 * file, reads its length and calls CueSegments, which turns each track's block start into a sample
 * range with tags. Every step returns "" or a reason, and the first reason ends the plan.
 */
#include "CueSplit.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

#include "RegularFile.h"

namespace sonivex {

namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// The audio file a sheet names, relative to the sheet's folder; "" or why it cannot be split.
QString namedAudio(const QString& sheetPath, const CueSheet& sheet, QString& audio) {
    const QString sheetName = QFileInfo(sheetPath).fileName();
    const QString named = sheet.tracks.first().file;
    // A relative name is resolved in the sheet's folder; an absolute one is used as it stands.
    audio = QFileInfo(sheetPath).absoluteDir().absoluteFilePath(named);
    if (!PathEntryExists(audio))
        return QStringLiteral("%1: the file %2 it names does not exist").arg(sheetName, quoted(named));
    QString reason;
    if (!openRegularFileDescriptor(audio, &reason))
        return QStringLiteral("%1: the file %2 it names cannot be read: %3").arg(sheetName, quoted(named), reason);
    return QString();
}

}  // namespace

QString CueSegments(const CueSheet& sheet, const SourceLength& length, QList<PresetSegment>& segments) {
    // The list is cleared first and filled only on success, so a failing sheet leaves no segments.
    segments.clear();
    QList<PresetSegment> tracks;
    if (sheet.tracks.isEmpty()) return QStringLiteral("the CUE sheet lists no tracks");
    const qsizetype count = sheet.tracks.size();
    for (const CueTrack& t : sheet.tracks)
        if (t.file != sheet.tracks.first().file)
            return QStringLiteral("the CUE sheet names more than one file (%1 and %2); only a sheet of one file is split")
                .arg(quoted(sheet.tracks.first().file), quoted(t.file));
    // INDEX times count blocks of 1/75 second.
    const auto sampleAt = [&](int64_t blocks) { return std::llround(double(blocks) * length.rate / 75.0); };
    for (qsizetype i = 0; i < count; ++i) {
        const CueTrack& t = sheet.tracks[i];
        const long long start = sampleAt(t.start);
        const long long end = i + 1 < count ? sampleAt(sheet.tracks[i + 1].start) : length.samples;
        if (start >= length.samples)
            return QStringLiteral("track %1 starts after the end of the file").arg(t.number);
        // This also catches two starts that round to the same sample.
        if (end <= start) return QStringLiteral("track %1 starts where track %2 starts").arg(t.number + 1).arg(t.number);
        RowTags tags;
        tags.title = t.title;
        tags.artist = t.performer.isEmpty() ? sheet.performer : t.performer;
        tags.album = sheet.title;
        // Track numbers come from the position in the list, not from CueTrack::number, so they run
        // 1..M without gaps.
        tags.track = int(i + 1);
        tags.trackTotal = int(count);
        // The last track ends at the file's length, and an earlier track whose end lies past it is
        // cut back to it.
        tracks.append({{start, std::min(end, length.samples)}, tags});
    }
    segments = tracks;
    return QString();
}

QString PlanCueSplit(const QString& sheetPath, const QString& audioPath, CueSplitPlan& plan) {
    const QString sheetName = QFileInfo(sheetPath).fileName();
    QString reason;
    // The read is capped at kMaxCueSheetBytes.
    const std::optional<QByteArray> text = readRegularFile(sheetPath, kMaxCueSheetBytes, &reason);
    if (!text) return reason;
    const std::optional<CueSheet> sheet = ParseCueSheet(*text, &reason);
    if (!sheet) return sheetName + QStringLiteral(": ") + reason;
    // An empty audioPath means the file the sheet itself names.
    if (audioPath.isEmpty()) {
        if (QString why = namedAudio(sheetPath, *sheet, plan.audio); !why.isEmpty()) return why;
    } else {
        plan.audio = audioPath;
    }
    if (QString why = ReadSourceLength(plan.audio, plan.length); !why.isEmpty()) return why;
    if (QString why = CueSegments(*sheet, plan.length, plan.segments); !why.isEmpty())
        return QStringLiteral("%1: %2 (%3)").arg(sheetName, why, plan.audio);
    return QString();
}

}  // namespace sonivex
