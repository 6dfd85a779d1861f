// The small playlist dialogs: a new playlist, renaming one, and choosing one for the job tabs.
// "&OK" and the window's close box both try to confirm; a refused name keeps the dialog open.
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace sonivex {

class frmAddProject final : public QDialog {
    Q_OBJECT
public:
    explicit frmAddProject(QWidget* parent = nullptr);
    // The created playlist's name (trimmed) after a confirm.
    QString createdName() const { return created_; }
    bool tryConfirm();

    QLineEdit* txtName = nullptr;
    QListWidget* listExisting = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString created_;
};

class frmProjectRename final : public QDialog {
    Q_OBJECT
public:
    frmProjectRename(const QString& current, QWidget* parent = nullptr);
    QString newName() const { return newName_; }
    bool tryConfirm();

    QLineEdit* txtName = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString current_;
    QString newName_;
};

class frmSelectProject final : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectProject(QWidget* parent = nullptr);
    // The chosen name after "&OK"; "" after "&Cancel".
    QString returnproject() const { return chosen_; }
    bool tryConfirm();

    QListWidget* listProjects = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString chosen_;
};

// Shows the playlist chooser modally; "" when cancelled.
QString ChoosePlaylist(QWidget* parent);

}  // namespace sonivex
