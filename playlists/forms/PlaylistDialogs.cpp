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

const QString kTitle = QStringLiteral("Sonivex");

QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// A name check shared by both dialogs beyond their own messages: names that cannot be file names.
bool refuseBadName(const QString& name) {
    const QString problem = PlaylistNameProblem(name);
    if (problem.isEmpty()) return false;
    inform(problem, PromptIcon::Critical, kTitle);
    return true;
}

}  // namespace

frmAddProject::frmAddProject(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAddProject"));
    setWindowTitle(QStringLiteral("Add new playlist"));
    setModal(true);
    txtName = new QLineEdit(this);
    listExisting = new QListWidget(this);
    listExisting->addItems(PlaylistNames());
    listExisting->setSelectionMode(QAbstractItemView::NoSelection);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("New Playlist Name"), this));
    layout->addWidget(txtName);
    layout->addWidget(new QLabel(QStringLiteral("Existing Playlists"), this));
    layout->addWidget(listExisting);
    layout->addLayout(buttonRow(cmdOK, cmdCancel));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (tryConfirm()) accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyDefaultFont(this);
    resize(300, 280);
}

bool frmAddProject::tryConfirm() {
    const QString name = txtName->text().trimmed();
    if (name.isEmpty()) {
        inform(QStringLiteral("Please input a new playlist name!"), PromptIcon::Critical, kTitle);
        return false;
    }
    if (refuseBadName(name)) return false;
    if (FileExists(PlaylistPath(name))) {
        inform(QStringLiteral("Playlist name already exist,please enter another!"), PromptIcon::Critical, kTitle);
        return false;
    }
    const QString error = CreatePlaylist(name);
    if (!error.isEmpty()) {
        inform(QStringLiteral("Could not create the playlist \"%1\": %2").arg(name, error), PromptIcon::Critical,
               kTitle);
        return false;
    }
    created_ = name;
    return true;
}

void frmAddProject::closeEvent(QCloseEvent* event) {
    if (tryConfirm()) {
        setResult(QDialog::Accepted);
        event->accept();
        QDialog::done(QDialog::Accepted);
    } else {
        event->ignore();
    }
}

frmProjectRename::frmProjectRename(const QString& current, QWidget* parent) : QDialog(parent), current_(current) {
    setObjectName(QStringLiteral("frmProjectRename"));
    setWindowTitle(QStringLiteral("Playlist Rename"));
    setModal(true);
    txtName = new QLineEdit(current, this);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Playlist Name"), this));
    layout->addWidget(txtName);
    layout->addLayout(buttonRow(cmdOK, cmdCancel));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (tryConfirm()) accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyDefaultFont(this);
    resize(280, 110);
}

bool frmProjectRename::tryConfirm() {
    const QString name = txtName->text().trimmed();
    if (name.isEmpty()) {
        inform(QStringLiteral("Please input a  playlist name!"), PromptIcon::Critical, kTitle);
        return false;
    }
    if (name == current_) {
        inform(QStringLiteral("You did not change the playlist name!"), PromptIcon::Critical, kTitle);
        return false;
    }
    if (refuseBadName(name)) return false;
    newName_ = name;
    return true;
}

void frmProjectRename::closeEvent(QCloseEvent* event) {
    if (tryConfirm()) {
        event->accept();
        QDialog::done(QDialog::Accepted);
    } else {
        event->ignore();
    }
}

frmSelectProject::frmSelectProject(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelectProject"));
    setWindowTitle(QStringLiteral("Select Playlist"));
    setModal(true);
    listProjects = new QListWidget(this);
    listProjects->addItems(PlaylistNames());
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Playlist:"), this));
    layout->addWidget(listProjects);
    layout->addLayout(buttonRow(cmdOK, cmdCancel));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (tryConfirm()) accept();
    });
    connect(listProjects, &QListWidget::itemDoubleClicked, this, [this] {
        if (tryConfirm()) accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        chosen_.clear();
        reject();
    });
    ApplyDefaultFont(this);
    resize(260, 280);
}

bool frmSelectProject::tryConfirm() {
    QListWidgetItem* item = listProjects->currentItem();
    if (!item || !item->isSelected()) {
        inform(QStringLiteral("Please select a playlist!"), PromptIcon::Information, kTitle);
        return false;
    }
    chosen_ = item->text();
    return true;
}

void frmSelectProject::closeEvent(QCloseEvent* event) {
    if (tryConfirm()) {
        event->accept();
        QDialog::done(QDialog::Accepted);
    } else {
        event->ignore();
    }
}

QString ChoosePlaylist(QWidget* parent) {
    frmSelectProject dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.returnproject();
}

}  // namespace sonivex
