/*
 * Keeps the rows of the convert, split and join lists as typed values, and turns the grid's row
 * numbers (counted from 1) into operations on a list counted from 0. The shared base converts
 * numbers at its edges with fromOne and toOne before calling RemoveRows and MoveRows, and works
 * out which row the grid should select afterwards. Each derived list builds its rows from a path
 * and rewrites their type and destination when the format button changes. It also derives the
 * grid's text cells from the stored values, so the grid holds no data of its own.
 */
#include "JobListModel.h"

#include <cmath>

#include "ConvertJob.h"
#include "RowBlock.h"
#include "cMP3Info.h"
#include "mainbas.h"

namespace sonivex {

namespace {
// std::lround rounds halves away from zero, so 89.5 s counts as 90.
int wholeSeconds(double seconds) { return int(std::lround(seconds)); }
}  // namespace

ConversionType SplitJoinConversion(OutputFormat format) {
    return {SourceKind::Mp3, format};
}

namespace {
// Rows numbered from 1 as rows numbered from 0, and back.
QList<int> fromOne(const QList<int>& rows) {
    QList<int> out;
    for (int r : rows) out << r - 1;
    return out;
}
QList<int> toOne(const QList<int>& rows) {
    QList<int> out;
    for (int r : rows) out << r + 1;
    return out;
}
}  // namespace

int JobListModel::remove(const QList<int>& rows) {
    const QList<int> removed = RemoveRows(rows_, fromOne(rows));
    if (removed.isEmpty()) return 0;
    // removed.first() is counted from 0, and +1 gives the grid place it held. With 5 rows,
    // removing row 2 leaves 4 rows, so row 2 (the old row 3) is chosen. Removing row 5 gives place
    // 5, which is more than the 4 rows left, so the first row is chosen instead.
    const int place = removed.first() + 1;
    if (count() >= place) return place;
    return count() > 0 ? 1 : 0;
}

int JobListModel::move(int r, int step) {
    if (r < 1 || r > count()) return 0;
    // value(0) yields 0 when the moved list comes back empty.
    return move(QList<int>{r}, step).value(0);
}

QList<int> JobListModel::move(const QList<int>& rows, int step) { return toOne(MoveRows(rows_, fromOne(rows), step)); }

void JobListModel::retarget(const QString& folder) {
    // Join rows have an empty destination, and they stay empty.
    for (JobRow& row : rows_)
        if (!row.destination.isEmpty()) row.destination = RetargetDesPath(folder, row.destination);
}

// ---------------------------------------------------------------- convert

bool ConvertListModel::add(const QString& path, const QString& outputFolder) {
    JobRow row;
    // When the path is rejected, the list stays unchanged.
    if (!MakeConvertRow(path, outputFolder, mp3Output_, row, mp3Output_)) return false;
    append(std::move(row));
    return true;
}

void ConvertListModel::setMp3Output(OutputFormat format) {
    // The format is stored before the rows are rebuilt, so rows added later follow it too.
    mp3Output_ = format;
    // Every row was made from an MP3, WAV or FLAC path, so each is made again.
    for (JobRow& row : mutableRows()) (void)MakeConvertRow(row.source, GetFolder(row.destination), format, row, format);
}

QStringList ConvertListModel::cells(int r) const {
    const JobRow& row = this->row(r);
    // The order matches ConvertCol, with the two full paths last.
    return {GetFileName(row.source), GetFileName(row.destination), conversionText(row.type), row.source, row.destination};
}

// ---------------------------------------------------------------- split

void SplitListModel::add(const QString& path, OutputFormat format, const QString& splitFolder, cMP3Info& info) {
    info.setFileName(path);
    info.ReadMP3Header();
    info.ReadTag();
    JobRow row;
    row.source = path;
    row.destination = CutDesPath(path, splitFolder, format);
    row.type = SplitJoinConversion(format);
    row.startSeconds = 0.0;
    // `info` is reused for every file, and the header is read before ValidHeader is asked. A file
    // without a valid frame header therefore ends at zero.
    row.endSeconds = info.ValidHeader() ? info.totaltime() : 0.0;
    append(std::move(row));
}

void SplitListModel::setFormat(OutputFormat format, const QString& splitFolder) {
    for (JobRow& row : mutableRows()) {
        row.type = SplitJoinConversion(format);
        // A row's own output name stays (a file split into parts names each part).
        row.destination = CutDesPath(row.destination.isEmpty() ? row.source : row.destination, splitFolder, format);
    }
}

int SplitListModel::replace(int r, const QList<JobRow>& rows) {
    QList<JobRow>& all = mutableRows();
    // A valid `r` is replaced in place; any other value, 0 included, appends. With 3 rows,
    // replace(2, two rows) removes the old row 2, inserts the new rows at places 2 and 3, and
    // returns 2. replace(0, two rows) returns 4. An empty `rows` with a valid `r` just deletes
    // that row.
    const qsizetype at = r >= 1 && r <= count() ? r - 1 : all.size();
    if (r >= 1 && r <= count()) all.removeAt(at);
    for (qsizetype i = 0; i < rows.size(); ++i) all.insert(at + i, rows[i]);
    return int(at + 1);
}

QStringList SplitListModel::cells(int r) const {
    const JobRow& row = this->row(r);
    return {GetFileName(row.source), conversionText(row.type), FormatTimeMsc(row.startSeconds),
            FormatTimeMsc(row.endSeconds), row.source, row.destination};
}

// ---------------------------------------------------------------- join

void JoinListModel::add(const QString& path, OutputFormat format, cMP3Info& info) {
    info.setFileName(path);
    info.ReadMP3Header();
    info.ReadTag();
    JobRow row;
    row.source = path;
    row.type = SplitJoinConversion(format);
    row.lengthSeconds = info.ValidHeader() ? info.totaltime() : 0.0;
    append(std::move(row));
}

void JoinListModel::setFormat(OutputFormat format) {
    for (JobRow& row : mutableRows()) row.type = SplitJoinConversion(format);
}

int JoinListModel::totalSeconds() const {
    int sum = 0;
    // Each row is rounded before it is added, as the Time column shows it: 1.5 s and 1.5 s give 2
    // + 2 = 4, not 3.
    for (const JobRow& row : rows()) sum += wholeSeconds(row.lengthSeconds);
    return sum;
}

QStringList JoinListModel::cells(int r) const {
    const JobRow& row = this->row(r);
    return {GetFileName(row.source), conversionText(row.type), FormatTimeMs(wholeSeconds(row.lengthSeconds)), row.source};
}

}  // namespace sonivex
