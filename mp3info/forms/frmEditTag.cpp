/*
 * Modal dialog that edits one MP3 file's tags and front cover. SetMp3File makes a fresh cMP3Info,
 * reads the header and both tags, seeds ID3v1 from ID3v2 and fills the boxes. Cover changes go
 * into that object at once, while the box texts are pushed through its setters only when "Update"
 * sets writeOnClose_ and closes. closeEvent then writes with WriteTags and always releases the
 * object. Cancel and Escape clear the flag first, and the default-tag buttons copy box texts to
 * and from the stored defaults without touching the file.
 */
#include "frmEditTag.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "cMP3Info.h"
#include "DefaultFont.h"
#include "FileDrop.h"
#include "FilePicker.h"
#include "RegularFile.h"
#include "DefaultTags.h"
#include "Genres.h"
#include "InfoText.h"
#include "Prompt.h"
#include "YearBox.h"

namespace sonivex {
namespace {

// The caption of every message box the dialog shows.
const QString kTitle = QStringLiteral("Sonivex");

// Gives the owner write permission (the read-only attribute cleared), other bits kept.
void clearReadOnly(const QString& path) {
    // The owner write bit is added only when it is missing, and a path that does not exist is left
    // alone.
    const QFile::Permissions p = QFile::permissions(path);
    if (QFile::exists(path) && !(p & QFile::WriteOwner)) QFile::setPermissions(path, p | QFile::WriteOwner);
}

}  // namespace

frmEditTag::frmEditTag(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEditTag"));
    setWindowTitle(QStringLiteral("Edit MP3 Tags"));
    setModal(true);

    auto* tagFrame = new QGroupBox(QStringLiteral("Tag"), this);
    tagFrame->setGeometry(8, 6, 454, 128);
    const char* const labels[] = {"Title:", "Artist:", "Album:", "Year:", "Genre:", "Comment:"};
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromLatin1(labels[i]), tagFrame);
        // The first three labels take the left column and the rest the right, with the row given
        // by i % 3 at 32-pixel steps. For example, i=4 ("Genre:") lands at x 240, y 54, beside
        // ComboGenre.
        label->setGeometry(i < 3 ? 10 : 240, 22 + (i % 3) * 32, 56, 22);
    }
    // Pointers to the member pointers let the loop assign the fields. Year (i=3) lands in the
    // right column's first row.
    QLineEdit** boxes[] = {&txtTitle, &txtArtist, &txtAlbum, &txtYear};
    for (int i = 0; i < 4; ++i) {
        *boxes[i] = new QLineEdit(tagFrame);
        (*boxes[i])->setMaxLength(250);  // ID3v2 holds long texts; ID3v1 keeps its first bytes
        (*boxes[i])->setGeometry(i < 3 ? 66 : 296, 22 + (i % 3) * 32, i < 3 ? 160 : 150, 22);
    }
    MakeYearBox(txtYear);
    ComboGenre = new QComboBox(tagFrame);
    // Only list entries can be chosen. An ID3v2 genre missing from the list is kept by the
    // loadedGenreIndex_ check in writeTag.
    ComboGenre->setEditable(false);
    ComboGenre->setGeometry(296, 54, 150, 22);
    txtComment = new QLineEdit(tagFrame);
    txtComment->setMaxLength(250);
    txtComment->setGeometry(296, 86, 150, 22);

    auto* infoFrame = new QGroupBox(QStringLiteral("MP3 Information"), this);
    infoFrame->setGeometry(8, 140, 454, 108);
    labelInformation = new QLabel(infoFrame);
    labelInformation->setGeometry(10, 20, 436, 82);
    labelInformation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labelInformation->setWordWrap(true);  // a long file name takes a second line
    labelInformation->setTextInteractionFlags(Qt::TextSelectableByMouse);

    cmdUpdate = new QPushButton(QStringLiteral("&Update"), this);
    cmdReadDefaults = new QPushButton(QStringLiteral("&Read from default tags"), this);
    cmdWriteDefaults = new QPushButton(QStringLiteral("&Write to default tags"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdUpdate->setGeometry(8, 256, 80, 26);
    cmdReadDefaults->setGeometry(94, 256, 140, 26);
    cmdWriteDefaults->setGeometry(240, 256, 136, 26);
    cmdCancel->setGeometry(382, 256, 80, 26);
    cmdUpdate->setDefault(true);
    buildCoverBox();
    setFixedSize(616, 290);

    // The flag is set before close() because closeEvent decides from it whether to write.
    connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        writeOnClose_ = true;
        close();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditTag::reject);
    connect(cmdReadDefaults, &QPushButton::clicked, this, &frmEditTag::readDefaults);
    connect(cmdWriteDefaults, &QPushButton::clicked, this, &frmEditTag::writeDefaults);
    ApplyDefaultFont(this);
}

frmEditTag::~frmEditTag() = default;

void frmEditTag::clearBoxes() {
    // Index 0 is the empty "no genre" entry added in SetMp3File.
    for (QLineEdit* box : {txtTitle, txtArtist, txtAlbum, txtYear, txtComment}) box->clear();
    ComboGenre->setCurrentIndex(0);
}

void frmEditTag::buildCoverBox() {
    auto* coverFrame = new QGroupBox(QStringLiteral("Cover"), this);
    coverFrame->setGeometry(470, 6, 138, 242);
    labelCover = new QLabel(coverFrame);
    labelCover->setObjectName(QStringLiteral("labelCover"));
    labelCover->setGeometry(9, 22, 120, 120);
    labelCover->setFrameShape(QFrame::StyledPanel);
    labelCover->setAlignment(Qt::AlignCenter);
    labelCover->setToolTip(QStringLiteral("Drop a JPEG or PNG image here to make it the front cover"));
    cmdAddCover = new QPushButton(QStringLiteral("&Picture..."), coverFrame);
    cmdAddCover->setToolTip(QStringLiteral("Add or replace the front cover from an image file"));
    cmdAddCover->setGeometry(9, 150, 120, 26);
    cmdRemoveCover = new QPushButton(QStringLiteral("Re&move picture"), coverFrame);
    cmdRemoveCover->setGeometry(9, 182, 120, 26);
    connect(cmdAddCover, &QPushButton::clicked, this, &frmEditTag::pickCover);
    connect(cmdRemoveCover, &QPushButton::clicked, this, &frmEditTag::removeCover);
    AcceptFileDrops(labelCover, [this](const QStringList& paths) {
        // Only the first dropped path is used.
        if (!paths.isEmpty()) setCoverFromFile(paths.front());
    });
}

void frmEditTag::showCover(const QByteArray& image) {
    QPixmap picture;
    // Empty data shows "No picture", and data QPixmap cannot decode shows "Picture not shown". The
    // remove button follows whether data exists, not whether it could be shown.
    if (image.isEmpty() || !picture.loadFromData(image)) {
        labelCover->setPixmap(QPixmap());
        labelCover->setText(image.isEmpty() ? QStringLiteral("No picture") : QStringLiteral("Picture not shown"));
    } else {
        // Four pixels are kept free for the label's frame.
        labelCover->setPixmap(picture.scaled(labelCover->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    cmdRemoveCover->setEnabled(!image.isEmpty());
}

void frmEditTag::pickCover() {
    FilePickRequest request;
    request.mode = FilePickRequest::Mode::OpenOne;
    request.title = QStringLiteral("Picture");
    request.filter = QStringLiteral("Images (*.jpg;*.jpeg;*.png)|*.jpg;*.jpeg;*.png|All files|*");
    const FilePickResult picked = PickFiles(request, this);
    if (picked.accepted && !picked.paths.isEmpty()) setCoverFromFile(picked.paths.front());
}

bool frmEditTag::setCoverFromFile(const QString& path) {
    if (!file_) return false;
    QString error;
    // Images are read up to 16 MiB. A failed read shows the reader's error, and readable data with
    // no JPEG or PNG type shows the "not a JPEG or PNG image" message.
    const std::optional<QByteArray> image = readRegularFile(path, 16 * 1024 * 1024, &error);
    const QString mime = image ? ImageMimeType(*image) : QString();
    if (mime.isEmpty()) {
        inform(image ? QStringLiteral("%1 is not a JPEG or PNG image.").arg(path) : error, PromptIcon::Critical, kTitle);
        return false;
    }
    // The cover is held in file_ until Update writes it. A cancelled dialog drops it, because
    // file_ is released on every close.
    file_->setCover({*image, mime, Id3v2Picture::kFrontCover, QString()});
    showCover(*image);
    return true;
}

void frmEditTag::removeCover() {
    if (!file_) return;
    // An empty picture replaces the cover, and the label shows "No picture".
    file_->setCover(Id3v2Picture{});
    showCover(QByteArray());
}

void frmEditTag::SetMp3File(const QString& path) {
    // Opening: empty boxes and information, the genre list.
    clearBoxes();
    labelInformation->clear();
    // The list is rebuilt on every open with an empty first entry, so index 0 means no genre. The
    // new cMP3Info drops everything from the previous file.
    ComboGenre->clear();
    ComboGenre->addItem(QString());
    ComboGenre->addItems(GenreNames());
    file_ = std::make_unique<cMP3Info>();

    txtTitle->setFocus();
    path_ = path;
    file_->setFileName(path);
    file_->ReadMP3Header();
    file_->ReadTag();
    // Must follow ReadTag, so a file without an ID3v1 record starts one from its ID3v2 genre and
    // track.
    file_->startId3v1FromId3v2();
    // An invalid header leaves the boxes empty and the cover unshown.
    if (!file_->ValidHeader()) {
        labelInformation->setText(QLatin1String(kInvalidMp3Text));
        return;
    }
    showCover(file_->id3v2().cover.data);
    txtTitle->setText(file_->title());
    txtArtist->setText(file_->Artist());
    txtAlbum->setText(file_->Album());
    txtYear->setText(file_->Year());
    txtComment->setText(file_->Comment());
    ComboGenre->setCurrentIndex(GenreComboIndex(file_->Genre()));
    // Kept so writeTag can tell whether the user changed the genre.
    loadedGenreIndex_ = ComboGenre->currentIndex();
    // CRLF line ends become "\n" for the label.
    labelInformation->setText(Mp3InformationText(*file_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void frmEditTag::editFile(const QString& path) {
    SetMp3File(path);
    // exec returns when closeEvent calls done.
    exec();
}

void frmEditTag::readDefaults() {
    // The boxes are cleared first, so a missing defaults file leaves them empty.
    clearBoxes();
    bool found = false;
    const DefaultTagValues v = ReadDefaultTags(DefaultTagFilePath(), &found);
    if (!found) return;
    txtTitle->setText(v.title);
    txtArtist->setText(v.artist);
    txtAlbum->setText(v.album);
    txtYear->setText(v.year);
    txtComment->setText(v.comment);
    ComboGenre->setCurrentIndex(GenreComboIndex(v.genre));
}

void frmEditTag::writeDefaults() {
    // The genre is the shown text, so the empty entry saves an empty genre.
    const DefaultTagValues v{txtTitle->text(), txtArtist->text(), txtAlbum->text(),
                             txtYear->text(),  ComboGenre->currentText(), txtComment->text()};
    if (SaveDefaultTags(v)) {
        inform(QLatin1String(kDefaultTagsSavedText), PromptIcon::Information, kTitle);
    } else {
        inform(QLatin1String(kDefaultTagsSaveErrorText), PromptIcon::Critical, kTitle);
    }
}

void frmEditTag::writeTag() {
    if (!file_) return;
    file_->setTitle(txtTitle->text().trimmed());
    file_->setArtist(txtArtist->text().trimmed());
    file_->setAlbum(txtAlbum->text().trimmed());
    file_->setYear(txtYear->text().trimmed());
    file_->setComment(txtComment->text().trimmed());
    // The empty entry (or no selection) stores 255, "no genre". An ID3v2 genre the list
    // does not hold stays unless another genre is picked.
    const QString genre = ComboGenre->currentIndex() > 0 ? ComboGenre->currentText() : QString();
    // Example: an ID3v2 genre missing from the list shows as the empty entry at index 0. Leaving
    // it there calls setGenreByte with GenreConvert(""), which changes only the ID3v1 byte and
    // keeps the ID3v2 genre text.
    if (file_->Id3v2Present() && ComboGenre->currentIndex() == loadedGenreIndex_)
        file_->setGenreByte(quint8(GenreConvert(genre)));
    else
        file_->setGenre(genre);
    // The read-only attribute is cleared before writing.
    clearReadOnly(path_);
    // Always writes an ID3v2 tag, even for a file that had none.
    if (!file_->WriteTags(path_, Id3v2Write::Always)) {
        inform(QStringLiteral("Update mp3 tag information error!"), PromptIcon::Critical, kTitle);
    }
}

void frmEditTag::reject() {
    // Clearing the flag makes the closeEvent that close() triggers skip the write.
    writeOnClose_ = false;
    close();
}

void frmEditTag::closeEvent(QCloseEvent* event) {
    // Writing must happen before file_ is released, and done() reports Accepted only for a written
    // close.
    if (writeOnClose_) writeTag();
    file_.reset();
    event->accept();
    done(writeOnClose_ ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace sonivex
