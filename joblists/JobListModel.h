// The rows of the convert, split and join lists as typed values, and the list operations of
// the tabs (add, delete and reselect, move, clear, move every destination to a folder). The
// grids only show what these hold; the jobs take their rows from here.
#pragma once
#include <QList>
#include <QStringList>

#include "JobLists.h"
#include "JobRow.h"

namespace sonivex {

class cMP3Info;

// Rows are numbered from 1, as in the grids.
class JobListModel {
public:
    virtual ~JobListModel() = default;

    const QList<JobRow>& rows() const { return rows_; }
    int count() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    const JobRow& row(int r) const { return rows_[r - 1]; }

    // The grid's cells of row `r`, derived from its typed values.
    virtual QStringList cells(int r) const = 0;

    // Removes row `r` and returns the row to select next: the row that took its place, else
    // the first row, else 0 (the list is empty). 0 for a row that does not exist.
    int remove(int r) { return remove(QList<int>{r}); }
    // Removes every row of `rows` (rows that do not exist are passed over) and returns the row
    // to select next: the row now at the first removed row's place, else the first row, else 0.
    int remove(const QList<int>& rows);
    // Moves row `r` one place up (step -1) or down (+1), staying inside the list; returns the
    // row it then holds (the row to select). 0 for a row that does not exist.
    int move(int r, int step);
    // Moves the rows together one place up or down, keeping their order (see MoveRows); returns
    // where they are now, sorted.
    QList<int> move(const QList<int>& rows, int step);
    void clear() { rows_.clear(); }
    // Every destination moved into `folder`, keeping its file name.
    void retarget(const QString& folder);

protected:
    void append(JobRow row) { rows_.append(std::move(row)); }
    QList<JobRow>& mutableRows() { return rows_; }

private:
    QList<JobRow> rows_;
};

// The convert list: Source File, Destination File, Convert, SourcePath, DesPath. MP3 rows
// become the chosen format (WAV unless told otherwise), WAV rows MP3.
class ConvertListModel final : public JobListModel {
public:
    // Adds a row for `path` (destination in `outputFolder`); false and no row for other
    // extensions.
    bool add(const QString& path, const QString& outputFolder);
    // The format button changed: every MP3 row's type and destination follow it, in the
    // folder each destination is in.
    void setMp3Output(OutputFormat format);
    OutputFormat mp3Output() const { return mp3Output_; }
    QStringList cells(int r) const override;

private:
    OutputFormat mp3Output_ = OutputFormat::Wave;
};

// The split list: Source File, Convert, Start Time, End Time, SourcePath, DesPath. A new row
// covers the whole file ("00:00:00" to its playing time; a file without a valid frame header
// ends at zero).
class SplitListModel final : public JobListModel {
public:
    void add(const QString& path, OutputFormat format, const QString& splitFolder, cMP3Info& info);
    // The format button changed (or Start): every row's type and destination follow it; each
    // destination keeps its own base name.
    void setFormat(OutputFormat format, const QString& splitFolder);
    // The segment controls write the selected row's Start Time or End Time.
    void setStart(int r, double seconds) { mutableRows()[r - 1].startSeconds = seconds; }
    void setEnd(int r, double seconds) { mutableRows()[r - 1].endSeconds = seconds; }
    // Row `r` replaced by `rows` (a file split into segments); with `r` 0 they are added at
    // the end. Returns the number of the first of them.
    int replace(int r, const QList<JobRow>& rows);
    QStringList cells(int r) const override;
};

// The join list: Source File, Combine To, Time, SourcePath. The join writes one output file,
// so its rows have no destination.
class JoinListModel final : public JobListModel {
public:
    void add(const QString& path, OutputFormat format, cMP3Info& info);
    void setFormat(OutputFormat format);
    // The sum of the rows' times in whole seconds (each row counted as shown).
    int totalSeconds() const;
    QStringList cells(int r) const override;
};

ConversionType SplitJoinConversion(OutputFormat format);

}  // namespace sonivex
