// "Query CD information": looks the disc in the CD tab's drive up on a CDDB server, shows
// the match and stores it in the local CD database.
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sonivex {

class vbalGrid;

class frmQueryCDDB final : public QDialog {
    Q_OBJECT
public:
    explicit frmQueryCDDB(QWidget* parent = nullptr);

    // The drive to query: the text with every ":" removed and blanks trimmed.
    void SetCDRomDriver(const QString& drive);
    const QString& cdRomDriver() const { return drive_; }

    // True only when the dialog was closed with "OK" after a successful query.
    bool successfinish = false;
    // Seconds each server exchange may take.
    int timeoutSeconds = 10;

    QLineEdit* txtServer = nullptr;
    QLineEdit* txtPort = nullptr;
    QLineEdit* txtEmail = nullptr;
    QPushButton* cmdDefault = nullptr;
    QPushButton* cmdQuery = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* labelArtist = nullptr;
    QLabel* labelAlbum = nullptr;
    QLabel* labelGenre = nullptr;
    QLabel* labelTracks = nullptr;
    QLabel* labelLength = nullptr;
    QLabel* labelYear = nullptr;
    vbalGrid* gridTracks = nullptr;

public slots:
    void cmdQuery_Click();
    void cmdCancel_Click();
    void cmdDefault_Click();
    // Escape closes like Cancel; during a lookup both abandon it at once and close.
    void reject() override;

private:
    void setBusy(bool busy);
    QString drive_;
    bool busy_ = false;
    bool cancelRequested_ = false;
};

}  // namespace sonivex
