/*
 * Wraps QTableWidget with a row and column API numbered from 1, converting to Qt's 0-based indexes
 * at each call. A row's key lives on its column-0 item under kKeyRole, and each column's key and
 * cell alignment sit in lists kept parallel to the columns. Changes the program makes raise
 * programmatic_, so onSelectionChanged stays quiet during them. lastReported_ keeps rowSelected
 * from repeating a row. anchor_ (1-based) is where Shift selection extends from; plain clicks and
 * keys and setSelectedRow(s) move it, and selectFromAnchor reads it.
 */
#include "vbalGrid.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace sonivex {

namespace {
// Set past Qt::UserRole so the key never mixes with the cell's display text.
constexpr int kKeyRole = Qt::UserRole + 1;
}

vbalGrid::vbalGrid(QWidget* parent) : QTableWidget(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(true);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    // The last visible column takes the width that is left: no grey stub right of it.
    horizontalHeader()->setStretchLastSection(true);
    // Tab moves the focus on to the next control instead of walking the cells.
    setTabKeyNavigation(false);
    setTextElideMode(Qt::ElideRight);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    setFont(f);
    horizontalHeader()->setFont(f);
    // Grid lines in light grey, white text on the selected row, a flat header.
    setStyleSheet(QStringLiteral(
        "QTableWidget { gridline-color: rgb(192,192,192); background: white; }"
        // The list that has the keyboard says so: a bright frame.
        "QTableWidget:focus { border: 2px solid rgb(63,167,201); }"
        "QTableWidget::item:selected { color: white; background: rgb(49,106,197); }"
        "QHeaderView::section { background: rgb(236,236,236); border: none;"
        " border-right: 1px solid rgb(192,192,192); border-bottom: 1px solid rgb(192,192,192);"
        " padding: 1px 4px; }"));
    // Every selection change goes through onSelectionChanged, which drops changes made by the
    // program and repeats of the last reported row.
    connect(this, &QTableWidget::itemSelectionChanged, this, &vbalGrid::onSelectionChanged);
    // Read once here; setting the variable after the grid exists has no effect.
    logPaint_ = qEnvironmentVariableIsSet("SONIVEX_LOG_GRID_PAINT");
}

void vbalGrid::paintEvent(QPaintEvent* event) {
    if (!logPaint_) {
        QTableWidget::paintEvent(event);
        return;
    }
    // Wall time, and this thread's processor time (what a busy machine's other work leaves out).
    const auto cpuMicroseconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        // Seconds and nanoseconds to microseconds: 2 s and 3,500,000 ns give 2,003,500.
        return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
    };
    QElapsedTimer timer;
    timer.start();
    const long long cpuStart = cpuMicroseconds();
    // Only the base class's painting falls between the two readings.
    QTableWidget::paintEvent(event);
    std::fprintf(stderr, "grid paint %s %lld %lld\n", qPrintable(objectName()), timer.nsecsElapsed() / 1000,
                 cpuMicroseconds() - cpuStart);
}

void vbalGrid::allowManyRows() { setSelectionMode(QAbstractItemView::ExtendedSelection); }

void vbalGrid::keyPressEvent(QKeyEvent* event) {
    // The keypad's Delete also counts; Delete and Space alone become signals and never reach the
    // base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Delete) {
            emit deleteRequested();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Space) {
            emit spacePressed();
            event->accept();
            return;
        }
    }
    // Shift with a cursor key in multi-row mode takes the target from moveCursor (so Home and End
    // reach the first and last rows), then selects from the anchor instead of using the base
    // class's own Shift handling.
    if (selectionMode() == ExtendedSelection && (event->modifiers() & Qt::ShiftModifier)) {
        if (const std::optional<CursorAction> action = cursorActionOf(event->key())) {
            const QModelIndex to = moveCursor(*action, event->modifiers());
            // moveCursor gives a 0-based index, and selectFromAnchor takes 1-based rows.
            if (to.isValid()) selectFromAnchor(to.row() + 1, false);
            event->accept();
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
    // A key without Shift that moved the focus makes the new current row the anchor.
    if (!(event->modifiers() & Qt::ShiftModifier) && currentRow() >= 0) anchor_ = currentRow() + 1;
    // Ctrl with the arrows moves the focus row alone, which may change the reported row.
    onSelectionChanged();
}

void vbalGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // A Shift+left click on a cell extends from the anchor, and adding Ctrl keeps the rows already
    // selected.
    if (selectionMode() == ExtendedSelection && at.isValid() && event->button() == Qt::LeftButton &&
        (event->modifiers() & Qt::ShiftModifier)) {
        // The base press handler, which would give the focus, is skipped here.
        setFocus(Qt::MouseFocusReason);
        selectFromAnchor(at.row() + 1, event->modifiers() & Qt::ControlModifier);
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
    // Any other press on a cell, Ctrl clicks included, moves the anchor there.
    if (at.isValid()) anchor_ = at.row() + 1;
    // SelectedRow prefers the focus row, so a press that only moves the focus can change the
    // reported row without a selection change.
    onSelectionChanged();
}

// Left and Right are left out, so Shift with them goes to the base class.
std::optional<QAbstractItemView::CursorAction> vbalGrid::cursorActionOf(int key) {
    switch (key) {
    case Qt::Key_Up: return MoveUp;
    case Qt::Key_Down: return MoveDown;
    case Qt::Key_PageUp: return MovePageUp;
    case Qt::Key_PageDown: return MovePageDown;
    case Qt::Key_Home: return MoveHome;
    case Qt::Key_End: return MoveEnd;
    default: return std::nullopt;
    }
}

// Shift with a click or a key: the rows from the anchor to `row`, with the focus on `row`.
// With Ctrl too, the rows are added to those selected.
void vbalGrid::selectFromAnchor(int row, bool add) {
    // An anchor of 0, or one past the rows after removals, falls back to the current row, or row 1
    // when there is none (current row -1).
    if (anchor_ < 1 || anchor_ > rowCount()) anchor_ = qMax(1, currentRow() + 1);
    // With anchor 5 and row 2, top is index 1 and bottom index 4: rows 2 to 5 are selected across
    // every column.
    const int top = qMin(anchor_, row) - 1;
    const int bottom = qMax(anchor_, row) - 1;
    const QItemSelection range(model()->index(top, 0), model()->index(bottom, columnCount() - 1));
    ++programmatic_;  // one report, when both the focus and the rows are set
    // NoUpdate moves only the focus; qMax turns "no current column" (-1) into column 0.
    selectionModel()->setCurrentIndex(model()->index(row - 1, qMax(0, currentColumn())), QItemSelectionModel::NoUpdate);
    selectionModel()->select(range, add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    --programmatic_;
    scrollTo(model()->index(row - 1, 0));
    onSelectionChanged();
}

QModelIndex vbalGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Home and End go to the first and the last row (a row list has no columns to walk); with
    // Shift they select up to there, as the arrows do.
    if ((action == MoveHome || action == MoveEnd) && rowCount() > 0) {
        // 0-based: row 0, or the last row.
        const int row = action == MoveHome ? 0 : rowCount() - 1;
        // The focus stays in its column, as the arrows leave it.
        return model()->index(row, qMax(0, currentColumn()));
    }
    return QTableWidget::moveCursor(action, modifiers);
}

bool vbalGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // A cell whose text is cut ("...") shows the whole text as its tooltip.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? index.data().toString() : QString();
        const QRect cell = visualRect(index);
        // The text's width plus the cell's padding: if the style's margin were 1, the margin would
        // be 6, so 100 px of text needs 106 px, and a 100 px cell shows the tooltip.
        const int margin = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 4;
        const int needed = fontMetrics().horizontalAdvance(text) + margin;
        if (!text.isEmpty() && needed > cell.width()) {
            // The cell's rect makes the tooltip go when the pointer leaves that cell.
            QToolTip::showText(help->globalPos(), text, viewport(), cell);
        } else {
            QToolTip::hideText();
        }
        // Every tooltip event is consumed, so the base class never shows a tooltip of its own.
        return true;
    }
    return QTableWidget::viewportEvent(event);
}

void vbalGrid::AddColumn(const QString& key, const QString& header, int width, Qt::Alignment alignment,
                         bool hidden) {
    // The new column goes at the end; its 1-based number is c + 1.
    const int c = columnCount();
    insertColumn(c);
    auto* h = new QTableWidgetItem(header);
    h->setTextAlignment(alignment | Qt::AlignVCenter);
    setHorizontalHeaderItem(c, h);
    columnKeys_.append(key);
    // Cells start left-aligned whatever the header's alignment is; setColumnCellAlignment changes
    // this for cells made later.
    cellAlignment_.append(Qt::AlignLeft);
    // A hidden column keeps its default width; `width` is not used.
    if (hidden) {
        setColumnHidden(c, true);
    } else {
        setColumnWidth(c, width);
    }
}

void vbalGrid::ClearColumns() {
    // Rows and the selection go first, under programmatic_, before the columns are dropped.
    Clear();
    setColumnCount(0);
    columnKeys_.clear();
    cellAlignment_.clear();
}

QString vbalGrid::ColumnKey(int column) const {
    // Out of range, including 0, gives an empty string.
    return column >= 1 && column <= columnKeys_.size() ? columnKeys_[column - 1] : QString();
}

void vbalGrid::setColumnCellAlignment(int column, Qt::Alignment alignment) {
    // Cells already made keep their alignment; only later ones from AddRow, AddRows or setCellText
    // take this one.
    if (column >= 1 && column <= cellAlignment_.size()) cellAlignment_[column - 1] = alignment;
}

int vbalGrid::AddRow(const QString& key) {
    // Inserting a row can shift the selection; that shift is not reported as the user's.
    ++programmatic_;
    const int r = rowCount();
    insertRow(r);
    for (int c = 0; c < columnCount(); ++c) {
        auto* item = new QTableWidgetItem;
        item->setTextAlignment(cellAlignment_.value(c, Qt::AlignLeft) | Qt::AlignVCenter);
        // With no columns the key has no item to live on, and RowKey returns empty.
        if (c == 0) item->setData(kKeyRole, key);
        setItem(r, c, item);
    }
    --programmatic_;
    // The 1-based number of the new row.
    return r + 1;
}

int vbalGrid::AddRow(const QString& key, const QStringList& cells) {
    const int r = AddRow(key);
    // r is already 1-based; cells past the last column are dropped.
    for (int c = 0; c < cells.size() && c < columnCount(); ++c) setCellText(r, c + 1, cells[c]);
    return r;
}

void vbalGrid::AddRows(const QStringList& keys, const QList<QStringList>& cells) {
    ++programmatic_;
    const int first = rowCount();
    // One row-count change for all the rows instead of an insertRow each.
    setRowCount(first + int(keys.size()));
    for (int i = 0; i < keys.size(); ++i) {
        // value(i) gives an empty list when `cells` is shorter than `keys`, so such rows stay
        // blank; extra lists in `cells` are ignored.
        const QStringList row = cells.value(i);
        for (int c = 0; c < columnCount(); ++c) {
            auto* item = new QTableWidgetItem(row.value(c));
            item->setTextAlignment(cellAlignment_.value(c, Qt::AlignLeft) | Qt::AlignVCenter);
            if (c == 0) item->setData(kKeyRole, keys.at(i));
            setItem(first + i, c, item);
        }
    }
    --programmatic_;
}

void vbalGrid::RemoveRow(int row) {
    if (row < 1 || row > rowCount()) return;
    ++programmatic_;
    removeRow(row - 1);
    // Resynced so that a later user change is compared with the selection left after the removal.
    lastReported_ = SelectedRow();
    --programmatic_;
}

void vbalGrid::Clear() {
    ++programmatic_;
    clearSelection();
    setRowCount(0);
    // Matches the empty selection, so the next user selection of any row is reported.
    lastReported_ = 0;
    --programmatic_;
}

QString vbalGrid::RowKey(int row) const {
    // The columnCount check guards the column-0 lookup when there are no columns.
    const QTableWidgetItem* it = (row >= 1 && row <= rowCount() && columnCount() > 0) ? item(row - 1, 0) : nullptr;
    return it ? it->data(kKeyRole).toString() : QString();
}

void vbalGrid::setRowKey(int row, const QString& key) {
    if (QTableWidgetItem* it = (row >= 1 && row <= rowCount() && columnCount() > 0) ? item(row - 1, 0) : nullptr) {
        it->setData(kKeyRole, key);
    }
}

QString vbalGrid::CellText(int row, int column) const {
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount()) return QString();
    const QTableWidgetItem* it = item(row - 1, column - 1);
    return it ? it->text() : QString();
}

void vbalGrid::setCellText(int row, int column, const QString& text) {
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount()) return;
    QTableWidgetItem* it = item(row - 1, column - 1);
    // A cell with no item gets one here, with its column's alignment.
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(cellAlignment_.value(column - 1, Qt::AlignLeft) | Qt::AlignVCenter);
        setItem(row - 1, column - 1, it);
    }
    it->setText(text);
}

QStringList vbalGrid::RowCells(int row) const {
    QStringList cells;
    // One entry per column, hidden ones included.
    for (int c = 1; c <= columnCount(); ++c) cells << CellText(row, c);
    return cells;
}

int vbalGrid::SelectedRow() const {
    const QModelIndex focus = currentIndex();
    // With rows 2, 5 and 7 selected, focus on 5 gives 5; focus on an unselected 4 gives 2; no
    // selection gives 0 (value's default).
    if (focus.isValid() && selectionModel()->isRowSelected(focus.row(), QModelIndex())) return focus.row() + 1;
    return SelectedRows().value(0);
}

QList<int> vbalGrid::SelectedRows() const {
    QList<int> rows;
    // Whole-row selection makes every selected row count here; sorting orders them by number.
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows << index.row() + 1;
    std::sort(rows.begin(), rows.end());
    return rows;
}

void vbalGrid::setSelectedRows(const QList<int>& rows, int focus) {
    QList<int> valid;
    for (int r : rows)
        if (r >= 1 && r <= rowCount()) valid << r;
    // Nothing valid, or no columns to select in, clears the selection and the focus.
    if (valid.isEmpty() || columnCount() == 0) {
        setSelectedRow(0);
        return;
    }
    if (!valid.contains(focus)) focus = valid.first();
    ++programmatic_;
    QItemSelection selection;
    // Each row becomes its own range; rows that are not next to each other stay apart.
    for (int r : valid) selection.select(model()->index(r - 1, 0), model()->index(r - 1, columnCount() - 1));
    selectionModel()->setCurrentIndex(model()->index(focus - 1, 0), QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item(focus - 1, 0));
    // Shift then extends from the other end of a block with the focus at one end.
    anchor_ = focus;
    // For a block like 3, 4, 5: focus 5 puts the anchor at 3, focus 3 at 5, focus 4 at 4. A single
    // row, or rows with gaps, keeps the anchor on the focus.
    if (valid.last() - valid.first() + 1 == valid.size() && valid.size() > 1)
        anchor_ = focus == valid.last() ? valid.first() : focus == valid.first() ? valid.last() : focus;
    // The new selection counts as already reported, so only the user's next change raises
    // rowSelected.
    lastReported_ = SelectedRow();
    --programmatic_;
}

void vbalGrid::setSelectedRow(int row) {
    ++programmatic_;
    // Row 0, or one that does not exist, clears both the selection and the focus.
    if (row < 1 || row > rowCount()) {
        clearSelection();
        setCurrentItem(nullptr);
    } else {
        // The Rows flag selects the whole row and moves the focus there in one step.
        setCurrentCell(row - 1, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollToItem(item(row - 1, 0));
        anchor_ = row;
    }
    lastReported_ = SelectedRow();
    --programmatic_;
}

void vbalGrid::onSelectionChanged() {
    // A counter rather than a flag, so each guarded method undoes only its own increment.
    if (programmatic_ > 0) return;
    const int row = SelectedRow();
    // Several selection changes that leave the same row raise rowSelected once.
    if (row == lastReported_) return;
    lastReported_ = row;
    emit rowSelected(row);
}

}  // namespace sonivex
