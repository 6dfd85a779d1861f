// The choice among a disc's MusicBrainz releases: a list of title, artist, date, country and
// track count; OK (or Enter, or a double click) takes the selected release, Escape or Cancel
// takes none.
#pragma once
#include <QDialog>
#include <QList>

#include "MusicBrainz.h"

class QTreeWidget;

namespace sonivex {

class ReleaseChoiceDialog final : public QDialog {
    Q_OBJECT
public:
    ReleaseChoiceDialog(const QList<MusicBrainzRelease>& releases, QWidget* parent = nullptr);
    // The chosen release (0-based) after exec() returned Accepted.
    int chosen() const;

    QTreeWidget* list = nullptr;
};

// Shows the dialog: the chosen release, or -1 when none was taken.
int ChooseRelease(QWidget* owner, const QList<MusicBrainzRelease>& releases);

}  // namespace sonivex
