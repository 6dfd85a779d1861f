// Renaming MP3 files after their ID3v1 tags: the six name patterns, the preview of new names,
// the checks before renaming and the renaming itself. Tag texts are outside input: the names
// made from them never leave the file's folder and a rename never replaces another file.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace sonivex {

class cMP3Info;

// The patterns in list order; position 1 ("<Artist>-<Title>") is the one selected first.
const QStringList& RenamePatterns();
constexpr int kDefaultRenamePattern = 1;

// The row number as a name part: "01".."09", then "10", "11", ...
QString RenameRowNumber(int rowNumber);

// A tag text made fit for a file name: NUL characters removed, "/" and other control
// characters replaced by "_", leading and trailing blanks removed.
QString FileNamePart(const QString& tagText);

// Room for an extension and a temporary file's suffix within a 255-byte file name.
inline constexpr int kMaxBaseNameBytes = 200;
// An outside text (a title, an artist) as part of a file name that stays one name inside its
// folder: FileNamePart without leading dots (no hidden file, never "." or "..").
QString SafeNamePart(const QString& text);
// `name` cut to kMaxBaseNameBytes of UTF-8 without splitting a character, blanks trimmed.
QString FitBaseName(QString name);

// The new base name (without ".mp3") of pattern `pattern` for the tag the reader holds. A
// missing field is left out with its separator; "" when the tag gives no text for the name.
// Never begins with a dot.
QString RenamedBaseName(const cMP3Info& tagged, int pattern, int rowNumber);

struct RenameRow {
    QString sourceName;  // present file name, without folder
    QString newName;     // new file name
    QString sourcePath;  // present full path
    QString newPath;     // new full path
    QString problem;     // why the row cannot be renamed ("no such file", ...), "" when it can
    bool unchanged() const { return newPath == sourcePath; }
};

// One row per path, in order (row numbers from 1). A file without a frame header keeps its name;
// a missing file, anything but a regular file and a tag without text for the name are flagged.
QList<RenameRow> BuildRenamePreview(cMP3Info& reader, const QStringList& paths, int pattern);

// Why the rows must not be renamed (the message to show), or "" when they may: an empty new
// name, a flagged row (its path and problem), or two rows with the same new name.
QString CheckRenameRows(const QList<RenameRow>& rows);

// Renames `from` to `to` in place without ever replacing an existing file that is not `from`
// itself. "" on success (a row already named so succeeds), else "Error#<errno>,<reason>".
QString RenameWithoutReplacing(const QString& from, const QString& to);

struct RenameRunResult {
    int renamed = 0;      // rows whose file got a new name
    int unchanged = 0;    // rows left as they were (already so named, or not an MP3 file)
    int failedRow = -1;   // index of the row that failed, -1 when none
    QString error;        // the "Error#" text of that row
    QString saveError;    // why the playlist file could not be saved, "" when saved
    bool ok() const { return failedRow < 0; }
};

// Renames the rows in order and stops at the first failure: earlier rows stay renamed, later
// ones are not touched. `renamedRow(i)` runs after row i was renamed.
RenameRunResult RunRenames(const QList<RenameRow>& rows,
                           const std::function<void(int)>& renamedRow = {});

// The playlist whose files the renamer renames: its paths in order, a row's new path, and
// saving the playlist file.
class RenameList {
public:
    virtual ~RenameList() = default;
    virtual QStringList paths() const = 0;
    virtual void setPath(int index, const QString& newPath) = 0;
    // "" when saved, else the reason.
    virtual QString save() = 0;
};

// Renames the files of `list` as `rows` (its preview) says, puts each new path into the list
// as soon as its file is renamed, and saves the list, after a failure too: the playlist file
// then names the files as they are on disk.
RenameRunResult RenameListFiles(const QList<RenameRow>& rows, RenameList& list);

// The message after a complete run.
QString RenamedMessage(int count);

// What a run really did, for the message after it: the success text when every row was
// renamed, what was left unchanged, or the failure and how many were renamed before it.
QString RenameRunMessage(const RenameRunResult& result, int rowCount);
inline const QString kNothingToRename = QStringLiteral("There are no files in the playlist to rename.");

}  // namespace sonivex
