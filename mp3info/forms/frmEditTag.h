// The tag editor: the tags (ID3v2 and ID3v1) and front cover of one MP3 file, its stream information, and copying the tag
// to and from the default tags. Created once and reused; its close mode (write or not) stays
// from one use to the next, and the window's close box follows it. Escape acts as "&Cancel".
#pragma once
#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sonivex {

class cMP3Info;

class frmEditTag final : public QDialog {
    Q_OBJECT
public:
    explicit frmEditTag(QWidget* parent = nullptr);
    ~frmEditTag() override;

    // Prepares one use: empty boxes and information, then the file's tag and information.
    void SetMp3File(const QString& path);
    // SetMp3File, then shows the dialog modally until it closes.
    void editFile(const QString& path);

    bool writesOnClose() const { return writeOnClose_; }

    QLineEdit* txtTitle = nullptr;
    QLineEdit* txtArtist = nullptr;
    QLineEdit* txtAlbum = nullptr;
    QLineEdit* txtYear = nullptr;
    QComboBox* ComboGenre = nullptr;
    QLineEdit* txtComment = nullptr;
    QLabel* labelInformation = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdReadDefaults = nullptr;
    QPushButton* cmdWriteDefaults = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* labelCover = nullptr;  // the front cover; drop an image on it to replace it
    QPushButton* cmdAddCover = nullptr;
    QPushButton* cmdRemoveCover = nullptr;

    // Takes the image file as the new front cover (written on Update); false with a message
    // when it is not a JPEG or PNG image.
    bool setCoverFromFile(const QString& path);
    void removeCover();

public slots:
    void reject() override;  // Escape and "&Cancel": close without writing

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void clearBoxes();
    void buildCoverBox();
    void readDefaults();
    void writeDefaults();
    void writeTag();
    void showCover(const QByteArray& image);
    void pickCover();

    QString path_;
    int loadedGenreIndex_ = 0;  // the genre entry shown when the file was read
    bool writeOnClose_ = true;
    std::unique_ptr<cMP3Info> file_;  // the edited file, released on every close
};

}  // namespace sonivex
