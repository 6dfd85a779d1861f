// The loaded playlist as a model: its name, its paths and what the manager tab shows of each
// row, the current row, and every change to the rows. Each change that alters the paths
// rewrites the playlist file at once; views follow the signals. A change of the file by
// anyone else is noticed: the rows are loaded again, and a change of the rows made before
// that was noticed asks before it replaces the other change.
#pragma once
#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

#include "ManagerRows.h"
#include "RowReader.h"
#include "cMP3Info.h"

namespace sonivex {

class PlaylistModel final : public QObject {
    Q_OBJECT
public:
    // `reader` reads each row's stream information and tag; it must outlive the model.
    explicit PlaylistModel(cMP3Info& reader, QObject* parent = nullptr);

    // The playlist the rows belong to ("" when none is loaded).
    QString name() const { return name_; }
    bool isLoaded() const { return !name_.isEmpty(); }

    // Rows are numbered from 0.
    int count() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    const ManagerRow& row(int index) const { return rows_.at(index); }
    QString path(int index) const { return rows_.at(index).path; }
    QStringList paths() const;

    // The selected row, -1 for none. Setting it only moves the selection (no file is shown or
    // played); an index outside the rows means none.
    int currentRow() const { return current_; }
    void setCurrentRow(int index);
    QString currentPath() const { return current_ >= 0 ? rows_.at(current_).path : QString(); }
    // The row automatic continuation plays after `index`: the next one, the first after the
    // last. -1 when the list is empty or `index` is no row.
    int rowAfter(int index) const;

    // Loads playlist `name` from its file (no rewrite); nothing is current afterwards. False
    // when the file cannot be read: the rows read so far stay (none).
    bool load(const QString& name);
    // No playlist: no name, no rows.
    void unload();

    // Changes that rewrite the playlist file; each returns false (and emits saveFailed) when
    // the file cannot be written, the rows stay changed. Without a loaded playlist nothing
    // changes and they return false.
    // Appends a row per path, in order; `afterRow` runs after each (a window lets events run).
    // More than kReadAtOnce paths come as rows with their names at once (`afterRow` runs once),
    // and the files are read afterwards on the row reader's thread: each read row is
    // announced with rowChanged. A playlist of more than kReadAtOnce rows loads the same way.
    bool append(const QStringList& paths, const std::function<void()>& afterRow = {});
    static constexpr int kReadAtOnce = 100;
    // Whether rows wait to be read.
    bool isFilling() const;
    // The rows a view shows now (from 0): those waiting are read first, then the ones after
    // them, then the ones before. A shown row whose file changed (size or modification time)
    // since it was read is read again.
    void setVisibleRows(int first, int last);
    // Reads a row that waits at once, on this thread, for an action that needs its data now.
    void readNow(int index);
    // How the row reader reads a file (tests put in a slow one); before rows are loaded.
    void setRowReadFunction(RowReader::ReadFunction read) { rowReader_.setReadFunction(std::move(read)); }
    // Removes the row. When it was current, the row now at its place becomes current, or the
    // first row when it was the last one.
    bool remove(int index) { return remove(QList<int>{index}); }
    // Removes the rows (rows that do not exist are passed over) and rewrites the file once.
    // When the current row was one of them, the row now at the first removed row's place
    // becomes current, or the first row when none is left there.
    bool remove(const QList<int>& indices);
    // Exchanges the row with the one `step` places away (clamped to the list) and makes the
    // target current; at an end the row stays put but the file is still rewritten.
    bool move(int index, int step);
    // Moves the rows together one place up (`step` < 0) or down, keeping their order (see
    // MoveRows), and rewrites the file once; the current row follows its file. `moved` gets
    // where the rows are now.
    bool move(const QList<int>& indices, int step, QList<int>* moved = nullptr);
    bool clear();
    // The file of a row moved (renamed): the row is read again under its new path.
    bool setPath(int index, const QString& newPath);
    // Several files moved (a renaming run): each row is read again under its new path and the
    // file is rewritten once. Changes naming no row are ignored.
    bool setPaths(const QList<std::pair<int, QString>>& changes);

    // The file's tag changed: the row's "artist - title" is read again from the tag, kept as
    // stored (NULs are not removed). The file is not rewritten: no path changed.
    void refreshTag(int index);

    cMP3Info& reader() { return reader_; }

signals:
    // All rows were replaced (load, unload, clear).
    void reset();
    void rowsInserted(int first, int last);
    void rowRemoved(int index);
    void rowChanged(int index);
    void currentRowChanged(int index);
    // The playlist file could not be rewritten.
    void saveFailed(const QString& name, const QString& error);

private:
    bool save();
    void watchFile();
    void fileChangedOnDisk(const QString& path);
    void reloadFromDisk();
    // Rows of `paths` waiting to be read.
    QList<ManagerRow> pendingRows(const QStringList& paths);
    // Hands the rows that wait to the row reader, in the order they should be read.
    void queuePendingRows();
    void takeReadRows(const QList<RowReadResult>& read);
    bool validIndex(int index) const { return index >= 0 && index < count(); }

    cMP3Info& reader_;
    QString name_;
    QList<ManagerRow> rows_;
    int current_ = -1;
    QStringList diskLines_;  // the file's lines as last read or written
    QFileSystemWatcher* watcher_;
    RowReader rowReader_;
    quint64 nextSerial_ = 0;
    int visibleFirst_ = 0, visibleLast_ = 40;
};

}  // namespace sonivex
