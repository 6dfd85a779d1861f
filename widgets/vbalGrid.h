// The list grid of the manager tab and the job lists: rows of text cells addressed by row and
// column (both from 1), columns with a header, width, alignment and a hidden flag, a key per
// row, whole-row selection of one row (0 = none) or, once allowed, of several rows with Shift
// and Ctrl clicks and keys. Selecting rows from the program does not raise rowSelected; only
// the user's clicks and keys do.
#pragma once
#include <QStringList>
#include <QTableWidget>
#include <optional>

namespace sonivex {

class vbalGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit vbalGrid(QWidget* parent = nullptr);

    // Columns. `alignment` is the header's; cells take their own with setCellAlignment.
    void AddColumn(const QString& key, const QString& header, int width,
                   Qt::Alignment alignment = Qt::AlignLeft, bool hidden = false);
    void ClearColumns();
    int Columns() const { return columnCount(); }
    QString ColumnKey(int column) const;
    bool ColumnHidden(int column) const { return isColumnHidden(column - 1); }
    // Alignment given to new cells of a column (the header's alignment stays as added).
    void setColumnCellAlignment(int column, Qt::Alignment alignment);

    // Rows.
    int Rows() const { return rowCount(); }
    // Appends a row with empty cells; returns its number.
    int AddRow(const QString& key = QString());
    // Appends a row filled from `cells` (missing cells stay empty); returns its number.
    int AddRow(const QString& key, const QStringList& cells);
    // Appends a row per key filled from the cells of the same place, all at once (much faster
    // than a row at a time for thousands of rows).
    void AddRows(const QStringList& keys, const QList<QStringList>& cells);
    void RemoveRow(int row);
    void Clear();  // all rows; the columns stay
    QString RowKey(int row) const;
    void setRowKey(int row, const QString& key);

    QString CellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    QStringList RowCells(int row) const;

    // Lets the user select several rows (Shift and Ctrl with clicks, arrows, Home and End).
    void allowManyRows();
    // The selected row, 0 when none; of several, the focus row when it is selected, else the
    // first selected one.
    int SelectedRow() const;
    // Selects `row` alone (0 clears the selection) without raising rowSelected.
    void setSelectedRow(int row);
    // Every selected row, in order.
    QList<int> SelectedRows() const;
    // Selects `rows` (rows that do not exist are passed over) with the focus on `focus` (when
    // it is one of them, else the first), without raising rowSelected.
    void setSelectedRows(const QList<int>& rows, int focus);

signals:
    // The user changed the selected row (click or keys; see SelectedRow); `row` is 0 when the
    // selection was cleared.
    void rowSelected(int row);
    // The Delete key was pressed on the grid.
    void deleteRequested();
    // The Space key was pressed on the grid.
    void spacePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent* event) override;
    // With SONIVEX_LOG_GRID_PAINT set, every paint's duration goes to stderr as
    // "grid paint NAME WALL_US CPU_US" (the playlist benchmark reads them).
    void paintEvent(QPaintEvent* event) override;

private:
    void onSelectionChanged();
    static std::optional<CursorAction> cursorActionOf(int key);
    void selectFromAnchor(int row, bool add);
    QStringList columnKeys_;
    QList<Qt::Alignment> cellAlignment_;
    int programmatic_ = 0;
    int lastReported_ = 0;
    int anchor_ = 0;
    bool logPaint_ = false;  // where Shift selects from: the last row clicked or reached without Shift
};

}  // namespace sonivex
