// The playlists the manager tab lists: their names, as the playlist folder holds them, and the
// current one, whose rows the tab shows. The list on screen only shows what this holds.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

namespace sonivex {

class PlaylistListModel final : public QObject {
    Q_OBJECT
public:
    explicit PlaylistListModel(QObject* parent = nullptr) : QObject(parent) {}

    // Names are numbered from 0.
    const QStringList& names() const { return names_; }
    int count() const { return int(names_.size()); }
    bool isEmpty() const { return names_.isEmpty(); }
    // The index of playlist `name`, -1 when it is not listed.
    int indexOf(const QString& name) const { return int(names_.indexOf(name)); }

    // The current playlist, -1 (and "") for none.
    int current() const { return current_; }
    QString currentName() const { return current_ >= 0 ? names_.at(current_) : QString(); }
    // An index outside the names means none.
    void setCurrent(int index);

    // The names read again from the playlist folder (made when missing), alphabetical; none
    // is current afterwards.
    void reload();
    // The name at `index` leaves the list (its playlist was deleted); none is current
    // afterwards. An index outside the names changes nothing.
    void removeAt(int index);

signals:
    // The names were replaced or one was removed; nothing is current.
    void reset();
    void currentChanged(int index);

private:
    QStringList names_;
    int current_ = -1;
};

}  // namespace sonivex
