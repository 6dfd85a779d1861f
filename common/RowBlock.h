// What a list does with several selected rows at once: remove them all, or move them one place
// up or down together. Rows count from 0 here; the selection may have gaps and come unsorted.
#pragma once
#include <QList>
#include <algorithm>

namespace sonivex {

// The rows sorted, without repeats, and only those inside a list of `count` rows.
inline QList<int> ValidRows(QList<int> rows, int count) {
    rows.erase(std::remove_if(rows.begin(), rows.end(), [count](int r) { return r < 0 || r >= count; }), rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Removes the rows from `items`; returns the rows removed, sorted (those that existed).
template <typename T>
QList<int> RemoveRows(QList<T>& items, const QList<int>& rows) {
    const QList<int> removed = ValidRows(rows, int(items.size()));
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) items.removeAt(*it);
    return removed;
}

// Moves each of the rows one place up (`step` < 0) or down (`step` > 0) past its unselected
// neighbour, keeping the rows' order among themselves. A row at that end of the list stays, and
// so do the selected rows pressed against it. Returns where the rows are now, sorted.
template <typename T>
QList<int> MoveRows(QList<T>& items, const QList<int>& rows, int step) {
    const int count = int(items.size());
    const QList<int> valid = ValidRows(rows, count);
    if (step == 0 || valid.isEmpty()) return valid;
    QList<bool> selected(count, false);
    for (int r : valid) selected[r] = true;
    const int dir = step < 0 ? -1 : 1;
    // Up walks from the top, down from the bottom: a row's neighbour has already moved.
    for (int k = 0; k < valid.size(); ++k) {
        const int r = dir < 0 ? valid[k] : valid[valid.size() - 1 - k];
        const int to = r + dir;
        if (to < 0 || to >= count || selected[to]) continue;
        items.swapItemsAt(r, to);
        selected[to] = true;
        selected[r] = false;
    }
    QList<int> now;
    for (int r = 0; r < count; ++r)
        if (selected[r]) now << r;
    return now;
}

}  // namespace sonivex
