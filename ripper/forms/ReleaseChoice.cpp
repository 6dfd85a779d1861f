/*
 * Shows the MusicBrainz releases of one disc as rows in a single-column-level tree and returns
 * which one the user took. The constructor fills one row per release in the order given, so a
 * row's top-level index is the release's index in the list. chosen() reads that index back from
 * the current row, and ChooseRelease() runs the dialog modally and turns a refusal into -1.
 */
#include "ReleaseChoice.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sonivex {

ReleaseChoiceDialog::ReleaseChoiceDialog(const QList<MusicBrainzRelease>& releases, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReleaseChoiceDialog"));
    setWindowTitle(QStringLiteral("Choose the release"));
    auto* layout = new QVBoxLayout(this);
    // The count is the number of releases passed in, so the sentence matches the rows below.
    auto* text = new QLabel(QStringLiteral("MusicBrainz knows %1 releases of this disc. Which one is it?").arg(releases.size()), this);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("listReleases"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("Date"), QStringLiteral("Country"),
                           QStringLiteral("Tracks")});
    for (const MusicBrainzRelease& r : releases) {
        // The last column shows how many titles the release lists, e.g. a release with 12 titles
        // shows "12".
        auto* item = new QTreeWidgetItem(list, {r.album, r.artist, r.year, r.country, QString::number(r.titles.size())});
        // Tool tips repeat title and artist because the stretched Title column and the Artist
        // column can cut long names short.
        item->setToolTip(0, r.album);
        item->setToolTip(1, r.artist);
    }
    // Title takes all remaining width; columns 1 to 4 (Artist, Date, Country, Tracks) only take
    // what their contents need.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c) list->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // The first release starts selected; with an empty list topLevelItem(0) is null, no row is
    // current and chosen() gives -1.
    list->setCurrentItem(list->topLevelItem(0));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Use this release"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("None of these"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-clicking a row or pressing Enter on it accepts at once with that row current.
    connect(list, &QTreeWidget::itemActivated, this, &QDialog::accept);
    resize(560, 260);
    list->setFocus();
}

// A missing current row gives -1 rather than an index.
int ReleaseChoiceDialog::chosen() const { return list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1; }

int ChooseRelease(QWidget* owner, const QList<MusicBrainzRelease>& releases) {
    ReleaseChoiceDialog dialog(releases, owner);
    // Cancel, Escape or closing the window yield -1, and so does an accepted dialog with no
    // current row.
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : -1;
}

}  // namespace sonivex
