// The small playlist dialogs: a new playlist, renaming one, and choosing one for the job tabs.
// "&OK" and the window's close box both try to confirm; a refused name keeps the dialog open.
#pragma once
#include <QDialog>
#include <QStringList>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace sonivex {

// A modal dialog with "&OK" and "&Cancel" whose OK and close box both run tryConfirm().
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    virtual bool tryConfirm() = 0;

    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    ConfirmDialog(const QString& objectName, const QString& title, QWidget* parent);
    // Puts the button row under `layout`, applies the program font and sets the size.
    void finish(QVBoxLayout* layout, const QSize& size);
    void closeEvent(QCloseEvent* event) override;
};

class frmAddProject final : public ConfirmDialog {
    Q_OBJECT
public:
    explicit frmAddProject(QWidget* parent = nullptr);
    // The created playlist's name (trimmed) after a confirm.
    QString createdName() const { return created_; }
    bool tryConfirm() override;

    QLineEdit* txtName = nullptr;
    QListWidget* listExisting = nullptr;

private:
    QString created_;
};

class frmProjectRename final : public ConfirmDialog {
    Q_OBJECT
public:
    frmProjectRename(const QString& current, QWidget* parent = nullptr);
    QString newName() const { return newName_; }
    bool tryConfirm() override;

    QLineEdit* txtName = nullptr;

private:
    QString current_;
    QString newName_;
};

class frmSelectProject final : public ConfirmDialog {
    Q_OBJECT
public:
    explicit frmSelectProject(QWidget* parent = nullptr);
    // The chosen name after "&OK"; "" after "&Cancel".
    QString returnproject() const { return chosen_; }
    bool tryConfirm() override;

    QListWidget* listProjects = nullptr;

private:
    QString chosen_;
};

// Shows the playlist chooser modally; "" when cancelled.
QString ChoosePlaylist(QWidget* parent);

// Shows the playlist chooser and reads the chosen playlist's lines; nothing when cancelled.
// A read error keeps the lines read before it.
std::optional<QStringList> ChoosePlaylistFiles(QWidget* parent);

}  // namespace sonivex
