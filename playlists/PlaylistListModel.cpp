/*
 * Keeps the playlist names and the current index in step: reload and removeAt both clear the
 * current choice and emit reset, while setCurrent emits only when the checked index differs.
 */
#include "PlaylistListModel.h"

#include "PlaylistStore.h"

namespace sonivex {

void PlaylistListModel::setCurrent(int index) {
    const int now = index >= 0 && index < count() ? index : -1;
    if (now == current_) return;
    current_ = now;
    emit currentChanged(current_);
}

void PlaylistListModel::reload() {
    EnsurePlaylistFolder();
    names_ = PlaylistNames();
    current_ = -1;
    emit reset();
}

void PlaylistListModel::removeAt(int index) {
    if (index < 0 || index >= count()) return;
    names_.removeAt(index);
    current_ = -1;
    emit reset();
}

}  // namespace sonivex
