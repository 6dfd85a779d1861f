/*
 * Builds three modal playlist dialogs on one base class. The base owns the OK and Cancel buttons
 * and sends both OK and the window's close box through the subclass's tryConfirm(). Each subclass
 * constructor builds its own widgets, then calls finish() to add the button row, the font and the
 * size. The add dialog checks a name and creates the playlist file, the rename dialog only checks
 * and stores the new name, and the select dialog records the picked list item. ChoosePlaylist and
 * ChoosePlaylistFiles wrap the select dialog for callers.
 */
#include "PlaylistDialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "DefaultFont.h"
#include "PlaylistStore.h"
#include "Prompt.h"
#include "mainbas.h"

namespace sonivex {
namespace {

// The window title of every message box these dialogs show.
const QString kTitle = QStringLiteral("Sonivex");

// The leading stretch pushes both buttons to the right edge. The returned layout has no parent
// until finish() adds it.
QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// A name check shared by both dialogs beyond their own messages: names that cannot be file names.
bool refuseBadName(const QString& name) {
    // An empty problem text means the name passes; anything else is shown to the user as the
    // reason for refusing.
    const QString problem = PlaylistNameProblem(name);
    if (problem.isEmpty()) return false;
    inform(problem, PromptIcon::Critical, kTitle);
    return true;
}

}  // namespace

ConfirmDialog::ConfirmDialog(const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdOK->setDefault(true);
    // OK closes the dialog only when tryConfirm() accepts. On a refusal tryConfirm() has already
    // shown its message and the dialog stays open.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (tryConfirm()) accept();
    });
    // Cancel rejects at once, without any check.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ConfirmDialog::finish(QVBoxLayout* layout, const QSize& size) {
    layout->addLayout(buttonRow(cmdOK, cmdCancel));
    ApplyDefaultFont(this);
    resize(size);
}

// The close box confirms rather than cancels. Ignoring the event keeps the dialog open after a
// refusal, and done(Accepted) makes exec() return Accepted just as OK does.
void ConfirmDialog::closeEvent(QCloseEvent* event) {
    if (tryConfirm()) {
        event->accept();
        QDialog::done(QDialog::Accepted);
    } else {
        event->ignore();
    }
}

frmAddProject::frmAddProject(QWidget* parent)
    : ConfirmDialog(QStringLiteral("frmAddProject"), QStringLiteral("Add new playlist"), parent) {
    txtName = new QLineEdit(this);
    listExisting = new QListWidget(this);
    listExisting->addItems(PlaylistNames());
    // The list is only a reference of names already taken; clicking it selects nothing.
    listExisting->setSelectionMode(QAbstractItemView::NoSelection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("New Playlist Name"), this));
    layout->addWidget(txtName);
    layout->addWidget(new QLabel(QStringLiteral("Existing Playlists"), this));
    layout->addWidget(listExisting);
    finish(layout, QSize(300, 280));
    // The dialog opens ready for typing; Enter presses the default "&OK".
    txtName->setFocus();
}

bool frmAddProject::tryConfirm() {
    // The name is trimmed, so an input of only spaces counts as empty and " a " is the same name
    // as "a".
    const QString name = txtName->text().trimmed();
    if (name.isEmpty()) {
        inform(QStringLiteral("Please input a new playlist name!"), PromptIcon::Critical, kTitle);
        return false;
    }
    if (refuseBadName(name)) return false;
    // A duplicate is found by checking whether a file already exists at the playlist's path.
    if (FileExists(PlaylistPath(name))) {
        inform(QStringLiteral("Playlist name already exist,please enter another!"), PromptIcon::Critical, kTitle);
        return false;
    }
    // CreatePlaylist() returns an error text, which is empty on success; on failure the dialog
    // stays open so another name can be tried.
    const QString error = CreatePlaylist(name);
    if (!error.isEmpty()) {
        inform(QStringLiteral("Could not create the playlist \"%1\": %2").arg(name, error), PromptIcon::Critical,
               kTitle);
        return false;
    }
    // Set only after a successful create, so createdName() stays "" until a confirm succeeds.
    created_ = name;
    return true;
}

frmProjectRename::frmProjectRename(const QString& current, QWidget* parent)
    : ConfirmDialog(QStringLiteral("frmProjectRename"), QStringLiteral("Playlist Rename"), parent),
      current_(current) {
    // The field is pre-filled with the current name and, in the steps below, fully selected so
    // that typing replaces it.
    txtName = new QLineEdit(current, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Playlist Name"), this));
    layout->addWidget(txtName);
    finish(layout, QSize(280, 110));
    txtName->setFocus();
    txtName->selectAll();
}

bool frmProjectRename::tryConfirm() {
    const QString name = txtName->text().trimmed();
    if (name.isEmpty()) {
        inform(QStringLiteral("Please input a  playlist name!"), PromptIcon::Critical, kTitle);
        return false;
    }
    // The comparison is made after trimming and is case-sensitive: the current name with spaces
    // added counts as unchanged, while a change of case counts as a new name.
    if (name == current_) {
        inform(QStringLiteral("You did not change the playlist name!"), PromptIcon::Critical, kTitle);
        return false;
    }
    if (refuseBadName(name)) return false;
    if (FileExists(PlaylistPath(name))) {
        inform(QStringLiteral("Playlist name already exist,please enter another!"), PromptIcon::Critical, kTitle);
        return false;
    }
    // Nothing on disk changes here; the confirmed name is only kept for newName().
    newName_ = name;
    return true;
}

frmSelectProject::frmSelectProject(QWidget* parent)
    : ConfirmDialog(QStringLiteral("frmSelectProject"), QStringLiteral("Select Playlist"), parent) {
    listProjects = new QListWidget(this);
    listProjects->addItems(PlaylistNames());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Playlist:"), this));
    layout->addWidget(listProjects);
    finish(layout, QSize(260, 280));
    // A double-click on an item confirms just like OK.
    connect(listProjects, &QListWidget::itemDoubleClicked, this, [this] {
        if (tryConfirm()) accept();
    });
    // This second handler on Cancel runs alongside the base class's reject, so returnproject()
    // gives "" after a cancel.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { chosen_.clear(); });
}

bool frmSelectProject::tryConfirm() {
    QListWidgetItem* item = listProjects->currentItem();
    // A current item can exist without being selected, so a pick needs both a current item and a
    // selection.
    if (!item || !item->isSelected()) {
        inform(QStringLiteral("Please select a playlist!"), PromptIcon::Information, kTitle);
        return false;
    }
    chosen_ = item->text();
    return true;
}

QString ChoosePlaylist(QWidget* parent) {
    frmSelectProject dialog(parent);
    // Any result other than Accepted, a close box refusal included, gives an empty name.
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.returnproject();
}

std::optional<QStringList> ChoosePlaylistFiles(QWidget* parent) {
    const QString name = ChoosePlaylist(parent);
    if (name.isEmpty()) return std::nullopt;
    QStringList lines;
    // The lines are returned in whatever state ReadPlaylist() leaves them.
    ReadPlaylist(name, lines);
    return lines;
}

}  // namespace sonivex
