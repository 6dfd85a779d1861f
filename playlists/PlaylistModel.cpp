/*
 * Holds the rows of one loaded playlist and keeps them, the playlist file and the views in step.
 * Every edit that changes paths ends in save(). save() compares the file with diskLines_, the
 * lines last read or written, and asks before it overwrites a foreign change. A file watcher
 * reloads the rows when the file changes outside. Long lists get pending rows with serial numbers,
 * handed to rowReader_ with the visible ones first. takeReadRows matches answers back by serial,
 * so answers for rows removed or re-requested are dropped.
 */
#include "PlaylistModel.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <algorithm>
#include <numeric>

#include "PlaylistStore.h"
#include "Prompt.h"
#include "RowBlock.h"
#include "cMP3Info.h"

namespace sonivex {

// The watcher is parented to the model, so it is deleted with it. Rows read on the reader's thread
// arrive through takeReadRows.
PlaylistModel::PlaylistModel(cMP3Info& reader, QObject* parent)
    : QObject(parent), reader_(reader), watcher_(new QFileSystemWatcher(this)) {
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &PlaylistModel::fileChangedOnDisk);
    connect(&rowReader_, &RowReader::rowsRead, this, &PlaylistModel::takeReadRows);
}

QStringList PlaylistModel::paths() const {
    QStringList out;
    out.reserve(rows_.size());
    for (const ManagerRow& r : rows_) out << r.path;
    return out;
}

void PlaylistModel::setCurrentRow(int index) {
    const int next = validIndex(index) ? index : -1;
    if (next == current_) return;
    current_ = next;
    emit currentRowChanged(current_);
}

int PlaylistModel::rowAfter(int index) const {
    if (!validIndex(index)) return -1;
    // This wraps around, e.g. with 5 rows, index 4 gives 0.
    return (index + 1) % count();
}

bool PlaylistModel::load(const QString& name) {
    name_ = name;
    rows_.clear();
    current_ = -1;
    visibleFirst_ = 0;
    QStringList lines;
    const bool ok = ReadPlaylist(name, lines);
    // diskLines_ takes the lines even when reading failed, so a later save compares against what
    // this load saw.
    diskLines_ = lines;
    watchFile();
    // Exactly kReadAtOnce lines are still read here, one file after another.
    if (lines.size() > kReadAtOnce) {
        // A long list shows its names at once; the files are read on the reader's thread.
        rows_ = pendingRows(lines);
    } else {
        rows_.reserve(lines.size());
        for (const QString& line : lines) rows_ << BuildManagerRow(reader_, line);
    }
    // The reader is given the new queue, possibly empty, even when every row was read here.
    queuePendingRows();
    emit reset();
    // Emitted even when current_ was already -1, so views always clear their selection after a
    // load.
    emit currentRowChanged(current_);
    return ok;
}

void PlaylistModel::unload() {
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    diskLines_.clear();
    name_.clear();
    rows_.clear();
    current_ = -1;
    queuePendingRows();
    emit reset();
    emit currentRowChanged(current_);
}

bool PlaylistModel::save() {
    // Another program (or another window) changed the file since it was read: never replace
    // that change without asking.
    QStringList onDisk;
    // When the file cannot be read, no comparison is made and the rows are written.
    if (ReadPlaylist(name_, onDisk) && onDisk != diskLines_) {
        const PromptAnswer answer = ask(
            QStringLiteral("The playlist \"%1\" was changed by another program since Sonivex read it.\n\n"
                           "Yes: keep the list shown here and replace the file.\n"
                           "No: load the playlist as the other program left it (the change just made is dropped).")
                .arg(name_),
            PromptIcon::Question, PromptButtons::YesNo);
        // Any answer other than Yes reloads the file; the edit just made to the rows is lost and
        // false is returned.
        if (answer != PromptAnswer::Yes) {
            reloadFromDisk();
            return false;
        }
    }
    const QStringList entries = paths();
    const QString error = WritePlaylist(name_, entries);
    if (error.isEmpty()) {
        // After the model's own write the file matches diskLines_, so the watcher's signal for it
        // causes no reload.
        diskLines_ = entries;
        watchFile();
        return true;
    }
    emit saveFailed(name_, error);
    return false;
}

void PlaylistModel::watchFile() {
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    const QString path = PlaylistPath(name_);
    // Only an existing regular file is watched; a playlist whose file is missing is not watched.
    if (isLoaded() && QFileInfo(path).isFile()) watcher_->addPath(path);
}

void PlaylistModel::fileChangedOnDisk(const QString& path) {
    // Signals for a path other than the loaded playlist's file are ignored.
    if (!isLoaded() || path != PlaylistPath(name_)) return;
    // A file replaced by renaming is a new file: watch it again.
    watchFile();
    QStringList onDisk;
    if (ReadPlaylist(name_, onDisk) && onDisk != diskLines_) reloadFromDisk();
}

void PlaylistModel::reloadFromDisk() {
    const QString current = currentPath();
    load(name_);
    // The selection follows its path: the first row with that path becomes current, or none when
    // the path is gone.
    setCurrentRow(current.isEmpty() ? -1 : paths().indexOf(current));
}

bool PlaylistModel::append(const QStringList& paths, const std::function<void()>& afterRow) {
    if (!isLoaded()) return false;
    // The whole block is announced with one rowsInserted signal, and afterRow runs once.
    if (paths.size() > kReadAtOnce) {
        // Many files: the rows come at once with their names, the files are read afterwards.
        const int first = count();
        rows_ << pendingRows(paths);
        queuePendingRows();
        emit rowsInserted(first, count() - 1);
        if (afterRow) afterRow();
        return save();
    }
    for (const QString& p : paths) {
        rows_ << BuildManagerRow(reader_, p);
        // Each row is announced as soon as it is built, so views grow row by row.
        emit rowsInserted(count() - 1, count() - 1);
        if (afterRow) afterRow();
    }
    return save();
}

QList<ManagerRow> PlaylistModel::pendingRows(const QStringList& paths) {
    QList<ManagerRow> rows;
    rows.reserve(paths.size());
    for (const QString& p : paths) {
        rows << PendingManagerRow(p);
        // Serials start at 1 and only rise, so each request is unique. A row built directly keeps
        // serial 0.
        rows.last().serial = ++nextSerial_;
    }
    return rows;
}

void PlaylistModel::queuePendingRows() {
    // The rows in view, then those after them, then those before.
    QList<RowRequest> queue;
    // The start is clamped so that a view start past the end still works. For example, with 10
    // rows and a view starting at 6, the reader is asked for pending rows 6 to 9, then 0 to 5.
    const int first = std::clamp(visibleFirst_, 0, count());
    const auto add = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            if (rows_.at(i).pending) queue.append({rows_.at(i).serial, rows_.at(i).path});
    };
    add(first, count());
    add(0, first);
    rowReader_.setQueue(std::move(queue));
}

void PlaylistModel::setVisibleRows(int first, int last) {
    visibleFirst_ = std::max(0, first);
    // A last row below the first is raised to the first, so at least one row counts as visible.
    visibleLast_ = std::max(visibleFirst_, last);
    // A file changed since its row was read is read again now that it shows.
    for (int i = visibleFirst_; i <= visibleLast_ && i < count(); ++i) {
        if (!FileChangedSinceRead(rows_.at(i))) continue;
        rows_[i].pending = true;
        // A new serial makes any answer still under way for the old request fail to match, and
        // that answer is dropped.
        rows_[i].serial = ++nextSerial_;
    }
    queuePendingRows();
}

void PlaylistModel::takeReadRows(const QList<RowReadResult>& read) {
    // Rows may have moved or gone since they were asked for: each is found by its serial,
    // looked for from where the last one was (they come in the order of the rows mostly).
    int at = 0;
    for (const RowReadResult& r : read) {
        int found = -1;
        for (int n = 0; n < count() && found < 0; ++n) {
            const int i = (at + n) % count();
            // Matching also requires the row to be pending. A row already read by readNow keeps
            // its serial but is no longer pending, so a late answer for it is dropped.
            if (rows_.at(i).serial == r.serial && rows_.at(i).pending) found = i;
        }
        if (found < 0) continue;  // removed, or asked for again meanwhile
        rows_[found] = r.row;
        rows_[found].serial = r.serial;
        at = found;
        emit rowChanged(found);
    }
}

void PlaylistModel::readNow(int index) {
    if (!validIndex(index) || !rows_.at(index).pending) return;
    // The serial is kept while pending turns false, so the reader's answer to this request,
    // arriving later, is dropped.
    const quint64 serial = rows_.at(index).serial;
    rows_[index] = BuildManagerRow(reader_, rows_.at(index).path);
    rows_[index].serial = serial;
    emit rowChanged(index);
}

bool PlaylistModel::isFilling() const {
    for (const ManagerRow& r : rows_) {
        if (r.pending) return true;
    }
    return false;
}

bool PlaylistModel::remove(const QList<int>& indices) {
    if (!isLoaded()) return false;
    const QList<int> removed = RemoveRows(rows_, indices);
    if (removed.isEmpty()) return false;
    // rowRemoved is emitted from the last removed entry to the first. When the removed indices are
    // ascending, each signal names a row that the signals before it did not shift.
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) emit rowRemoved(*it);
    int next = current_;
    if (removed.contains(current_)) {
        // With rows 0 to 5, current 3 and removed {2, 3}, four rows stay and row 2 becomes
        // current. With current 5 and removed {4, 5}, index 4 is past the end, so row 0 becomes
        // current.
        next = removed.first() < count() ? removed.first() : (isEmpty() ? -1 : 0);
    } else if (current_ >= 0) {
        // A current row that stays moves up by the number of removed rows above it, e.g. current 5
        // with removed {1, 3} becomes 3.
        next = current_ - int(std::count_if(removed.begin(), removed.end(), [this](int r) { return r < current_; }));
    }
    // Emit even when the number stays: another file is now at the current place.
    current_ = next;
    emit currentRowChanged(current_);
    return save();
}

bool PlaylistModel::move(int index, int step) {
    if (!isLoaded() || !validIndex(index)) return false;
    QList<int> moved;
    if (!move(QList<int>{index}, step, &moved)) return false;
    // When no position comes back, the selection stays at `index`.
    setCurrentRow(moved.value(0, index));
    return true;
}

bool PlaylistModel::move(const QList<int>& indices, int step, QList<int>* moved) {
    if (!isLoaded()) return false;
    const QList<int> before = ValidRows(indices, count());
    if (before.isEmpty()) return false;
    // Where each row came from, moved the same way as the rows.
    QList<int> from(count());
    // `from` starts as 0, 1, 2, ... and gets the same move as the rows, so from[i] is the old
    // index of the row now at i. Only rows whose place changed emit rowChanged.
    std::iota(from.begin(), from.end(), 0);
    MoveRows(from, before, step);
    const QList<int> after = MoveRows(rows_, before, step);
    for (int i = 0; i < count(); ++i)
        if (from.at(i) != i) emit rowChanged(i);
    // The current row is found by its old index in `from`, so it follows its file.
    if (current_ >= 0) setCurrentRow(int(from.indexOf(current_)));
    if (moved) *moved = after;
    return save();
}

bool PlaylistModel::clear() {
    if (!isLoaded()) return false;
    rows_.clear();
    current_ = -1;
    queuePendingRows();
    emit reset();
    emit currentRowChanged(current_);
    return save();
}

bool PlaylistModel::setPath(int index, const QString& newPath) {
    if (!isLoaded() || !validIndex(index)) return false;
    // The rebuilt row is read here and has serial 0, so a late answer for a pending request on
    // this row finds no match.
    rows_[index] = BuildManagerRow(reader_, newPath);
    emit rowChanged(index);
    return save();
}

bool PlaylistModel::setPaths(const QList<std::pair<int, QString>>& changes) {
    if (!isLoaded()) return false;
    for (const auto& [index, newPath] : changes) {
        // Indices naming no row are skipped, but the file is still rewritten once.
        if (!validIndex(index)) continue;
        rows_[index] = BuildManagerRow(reader_, newPath);
        emit rowChanged(index);
    }
    return save();
}

void PlaylistModel::refreshTag(int index) {
    if (!validIndex(index)) return;
    if (rows_.at(index).pending) {
        // A pending row has nothing to refresh yet, so it is read in full.
        readNow(index);
        return;
    }
    reader_.setFileName(rows_.at(index).path);
    reader_.ReadTagFields();
    // Only the artist and title are renewed; the size and time stamps stay. If the tag write
    // changed the file, the row is read again when it next shows.
    rows_[index].artistTitle = ArtistTitle(reader_, false);
    emit rowChanged(index);
}

}  // namespace sonivex
