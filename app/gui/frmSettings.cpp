/*
 * Builds and runs the modal two-page settings dialog. A column of two checkable buttons swaps
 * which of two group boxes is visible: one holds the default tag fields, the other the remaining
 * options. The constructor lays every widget out at fixed coordinates and fills the genre list,
 * then loads the stored values before showing page 0, so all widgets must exist before
 * loadDefaultTag and loadOptions run. "&OK" and the close box both go through confirm, which saves
 * and then accepts, while Cancel and Escape reject without saving. save writes each value to its
 * store and also copies several options into programValues() so the running program uses them at
 * once.
 */
#include "frmSettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QSpinBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "AppIdentity.h"
#include "BrowseFolder.h"
#include "DefaultFont.h"
#include "DefaultTags.h"
#include "FlacFile.h"
#include "Genres.h"
#include "Prompt.h"
#include "Registry.h"
#include "TagSettings.h"
#include "cMP3Info.h"
#include "DiscNames.h"
#include "SecureRead.h"
#include "Settings.h"
#include "YearBox.h"

namespace sonivex {
namespace {

// Caption of the message shown when the default tag cannot be saved.
const QString kTitle = QStringLiteral("Sonivex");
// Registry value names read by loadOptions and written by save.
const QString kDirectoryValue = QStringLiteral("DefaultOutputDirectory");
const QString kAutoPlayValue = QStringLiteral("AutoPlayNext");
const QString kGaplessValue = QStringLiteral("GaplessDecoding");
const QString kLosslessSplitValue = QStringLiteral("LosslessSplit");

// The page-button column; the frames, the OK and Cancel buttons and the dialog's fixed size are
// all derived from these, e.g. the frames start at x = 10 + 96 + 10 = 116.
constexpr int kColumnLeft = 10, kColumnTop = 14, kColumnWidth = 96, kColumnHeight = 344;
constexpr int kFrameWidth = 297;

// Indexed by page number, 0 and 1, like cmdPage and framePage.
const char* const kPageCaptions[2] = {"Default Tags", "Others"};
const char* const kFrameCaptions[2] = {"MP3 Default Tag Name Editor", "Other Default Settings"};

}  // namespace

frmSettings::frmSettings(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);

    // Page buttons stack 34 px apart, button 0 at y 14 and button 1 at y 48. Both frames share one
    // rectangle, 116, 11, 297 x 352, and start hidden until showPage makes one visible.
    for (int i = 0; i < 2; ++i) {
        cmdPage[i] = new QPushButton(QString::fromLatin1(kPageCaptions[i]), this);
        cmdPage[i]->setCheckable(true);
        cmdPage[i]->setGeometry(kColumnLeft, kColumnTop + i * 34, kColumnWidth, 30);
        // i is captured by value so each button opens its own page.
        connect(cmdPage[i], &QPushButton::clicked, this, [this, i] { showPage(i); });
        // The frames stand beside the page-button column.
        framePage[i] = new QGroupBox(this);
        framePage[i]->setGeometry(kColumnLeft + kColumnWidth + 10, kColumnTop - 3, kFrameWidth, kColumnHeight + 8);
        framePage[i]->hide();
    }

    // Page 0: the default tag.
    QWidget* tagPage = framePage[0];
    // Six captions but five line edits: the sixth caption, "Genre:", labels ComboGenre, which sits
    // on the same row at y = 24 + 5 * 30 = 174.
    const char* const labels[] = {"Title:", "Artist:", "Album:", "Year:", "Comment:", "Genre:"};
    // Pointers to the member fields, so the loop below can create each box and store it in the
    // right member.
    QLineEdit** boxes[] = {&txtTitle, &txtArtist, &txtAlbum, &txtYear, &txtComment};
    for (int row = 0; row < 6; ++row) {
        auto* label = new QLabel(QString::fromLatin1(labels[row]), tagPage);
        label->setGeometry(12, 24 + row * 30, 60, 22);
    }
    for (int row = 0; row < 5; ++row) {
        *boxes[row] = new QLineEdit(tagPage);
        (*boxes[row])->setMaxLength(30);
        (*boxes[row])->setGeometry(76, 24 + row * 30, 205, 22);
    }
    // Runs after the loop, so whatever MakeYearBox sets on txtYear comes after the 30-character
    // limit.
    MakeYearBox(txtYear);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    ComboGenre = new QComboBox(tagPage);
    // Not editable, so the genre can only be a listed name or the empty first entry added near the
    // end of the constructor.
    ComboGenre->setEditable(false);
    ComboGenre->setGeometry(76, 24 + 5 * 30, 205, 22);

    // Page 1: the other options.
    QWidget* otherPage = framePage[1];
    auto* dirLabel = new QLabel(QStringLiteral("default output directory:"), otherPage);
    dirLabel->setGeometry(12, 28, 270, 20);
    txtOutputDirectory = new QLineEdit(otherPage);
    txtOutputDirectory->setGeometry(12, 50, 235, 22);
    cmdBrowse = new QPushButton(QStringLiteral("..."), otherPage);
    cmdBrowse->setToolTip(QStringLiteral("Browse for a folder"));
    cmdBrowse->setGeometry(252, 50, 30, 22);
    // The caption is longer than the frame is wide: it is shown on two lines.
    CheckAutoPlayNext = new QCheckBox(
        QStringLiteral("Automatically play next MP3 file after one finish\n(MP3 play function)"), otherPage);
    // 44 px high to fit the two-line caption; the next check box starts at y 132.
    CheckAutoPlayNext->setGeometry(12, 86, 275, 44);
    CheckGapless = new QCheckBox(QStringLiteral("Gapless decoding (exact MP3 lengths)"), otherPage);
    CheckGapless->setObjectName(QStringLiteral("CheckGapless"));
    CheckGapless->setGeometry(12, 132, 275, 22);
    CheckLosslessSplit = new QCheckBox(QStringLiteral("Split MP3s without re-encoding"), otherPage);
    CheckLosslessSplit->setObjectName(QStringLiteral("CheckLosslessSplit"));
    CheckLosslessSplit->setGeometry(12, 156, 275, 22);
    auto* encodingLabel = new QLabel(QStringLiteral("ID3v1 text encoding:"), otherPage);
    encodingLabel->setGeometry(12, 182, 140, 22);
    ComboId3v1Encoding = new QComboBox(otherPage);
    ComboId3v1Encoding->setObjectName(QStringLiteral("ComboId3v1Encoding"));
    ComboId3v1Encoding->setGeometry(152, 182, 130, 22);
    // The choices come from cMP3Info; loadOptions selects the stored one by its text.
    ComboId3v1Encoding->addItems(cMP3Info::Id3v1EncodingChoices());
    encodingLabel->setBuddy(ComboId3v1Encoding);
    auto* gainLabel = new QLabel(QStringLiteral("Play with ReplayGain:"), otherPage);
    gainLabel->setGeometry(12, 208, 140, 22);
    ComboReplayGain = new QComboBox(otherPage);
    ComboReplayGain->setObjectName(QStringLiteral("ComboReplayGain"));
    ComboReplayGain->setGeometry(152, 208, 130, 22);
    // Each item carries the mode's integer value as data, so loading and saving match by value
    // rather than by position.
    for (const ReplayGainMode mode : {ReplayGainMode::Off, ReplayGainMode::Track, ReplayGainMode::Album})
        ComboReplayGain->addItem(ReplayGainModeName(mode), static_cast<int>(mode));
    gainLabel->setBuddy(ComboReplayGain);
    auto* modeLabel = new QLabel(QStringLiteral("CD read mode:"), otherPage);
    modeLabel->setGeometry(12, 234, 120, 22);
    comboReadMode = new QComboBox(otherPage);
    comboReadMode->setObjectName(QStringLiteral("comboReadMode"));
    // As with ReplayGain, the enum value is kept as item data and looked up with findData.
    comboReadMode->addItem(QStringLiteral("burst: read once"), static_cast<int>(CdReadMode::Burst));
    comboReadMode->addItem(QStringLiteral("secure: read twice"), static_cast<int>(CdReadMode::Secure));
    comboReadMode->addItem(QStringLiteral("paranoia: verify and fix"), static_cast<int>(CdReadMode::Paranoia));
    comboReadMode->setToolTip(QStringLiteral("Secure reads every track twice, compares the reads and reads again where they differ; "
                                             "paranoia overlaps its reads, verifies them against each other and mends jitter"));
    comboReadMode->setGeometry(120, 234, 162, 22);
    modeLabel->setBuddy(comboReadMode);
    auto* levelLabel = new QLabel(QStringLiteral("FLAC compression level:"), otherPage);
    levelLabel->setGeometry(12, 260, 170, 22);
    spinFlacLevel = new QSpinBox(otherPage);
    spinFlacLevel->setObjectName(QStringLiteral("spinFlacLevel"));
    // Limits input to levels 0 through 8.
    spinFlacLevel->setRange(0, 8);
    spinFlacLevel->setGeometry(222, 260, 60, 22);
    levelLabel->setBuddy(spinFlacLevel);
    CheckMusicBrainz = new QCheckBox(QStringLiteral("Name CD tracks from MusicBrainz"), otherPage);
    CheckMusicBrainz->setObjectName(QStringLiteral("CheckMusicBrainz"));
    CheckMusicBrainz->setToolTip(QStringLiteral("Look a new disc up on MusicBrainz before its CD-Text and the local CD database"));
    CheckMusicBrainz->setGeometry(12, 286, 275, 22);
    CheckCddb = new QCheckBox(QStringLiteral("Ask CDDB when nothing else names a disc"), otherPage);
    CheckCddb->setObjectName(QStringLiteral("CheckCddb"));
    CheckCddb->setToolTip(QStringLiteral("Look a new disc up on the CDDB server when MusicBrainz, CD-Text and the local CD database "
                                         "have no names for it"));
    CheckCddb->setGeometry(12, 310, 275, 22);
    // An empty result (nothing chosen) leaves the typed directory as it was.
    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        const QString folder = BrowseFolder(this);
        if (!folder.isEmpty()) txtOutputDirectory->setText(folder);
    });

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    // 16 px below the frame column, y = 14 + 344 + 16 = 374. OK sits at x 116 + 297 - 170 = 243
    // and Cancel at 333, both 80 wide, so Cancel's right edge meets the frame's at 413.
    const int buttonTop = kColumnTop + kColumnHeight + 16;
    cmdOK->setGeometry(kColumnLeft + kColumnWidth + 10 + kFrameWidth - 170, buttonTop, 80, 26);
    cmdCancel->setGeometry(kColumnLeft + kColumnWidth + 10 + kFrameWidth - 80, buttonTop, 80, 26);
    // As the default button, Enter in a line edit triggers OK.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmSettings::confirm);
    // Cancel (and Escape) close without saving.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fixed at 116 + 297 + 10 = 423 wide by 374 + 26 + 10 = 410 high.
    setFixedSize(kColumnLeft + kColumnWidth + 10 + kFrameWidth + 10, buttonTop + 26 + 10);

    ApplyDefaultFont(this);
    // Opening: empty boxes, the genre list, then the stored values.
    ComboGenre->addItem(QString());
    ComboGenre->addItems(GenreNames());
    loadDefaultTag();
    loadOptions();
    showPage(0);
}

// Copies the stored default tag into the page-0 widgets; GenreComboIndex maps the stored genre to
// a combo index.
void frmSettings::loadDefaultTag() {
    const DefaultTagValues v = ReadDefaultTags();
    txtTitle->setText(v.title);
    txtArtist->setText(v.artist);
    txtAlbum->setText(v.album);
    txtYear->setText(v.year);
    txtComment->setText(v.comment);
    ComboGenre->setCurrentIndex(GenreComboIndex(v.genre));
}

// Sets the page-1 widgets from stored values, falling back to a default for each one when nothing
// usable is stored.
void frmSettings::loadOptions() {
    QString dir = Registry::ReadText(kSettingsKey, kDirectoryValue);
    // With no stored directory, the box shows defaultMusicFolder() instead.
    if (dir == kMissing) dir = defaultMusicFolder();
    txtOutputDirectory->setText(dir);
    const QString autoPlay = Registry::ReadText(kSettingsKey, kAutoPlayValue);
    // Checked when stored as "True" or not stored at all; any other text leaves it unchecked.
    CheckAutoPlayNext->setChecked(autoPlay == QStringLiteral("True") || autoPlay == kMissing);
    // Unlike auto-play, these are checked unless the stored text is exactly "False", so a missing
    // or unknown value leaves them on.
    CheckGapless->setChecked(Registry::ReadText(kSettingsKey, kGaplessValue) != QStringLiteral("False"));
    CheckLosslessSplit->setChecked(Registry::ReadText(kSettingsKey, kLosslessSplitValue) != QStringLiteral("False"));
    const int encoding = ComboId3v1Encoding->findText(cMP3Info::Id3v1Encoding());
    // findText gives -1 when the stored encoding is not among the choices; max turns that into the
    // first choice.
    ComboId3v1Encoding->setCurrentIndex(std::max(encoding, 0));
    ComboReplayGain->setCurrentIndex(ComboReplayGain->findData(static_cast<int>(StoredReplayGainMode())));
    // Same fallback: an unknown stored mode selects the first item, burst.
    comboReadMode->setCurrentIndex(std::max(comboReadMode->findData(static_cast<int>(StoredCdReadMode())), 0));
    spinFlacLevel->setValue(StoredFlacLevel());
    CheckMusicBrainz->setChecked(StoredMusicBrainzLookup());
    CheckCddb->setChecked(StoredCddbLookup());
}

// An out-of-range index is ignored and the current page stays. Otherwise exactly one button is
// checked and one frame visible, matching page_.
void frmSettings::showPage(int index) {
    if (index < 0 || index > 1) return;
    page_ = index;
    for (int i = 0; i < 2; ++i) {
        cmdPage[i]->setChecked(i == index);
        framePage[i]->setVisible(i == index);
    }
    // Only the visible frame gets its caption set.
    framePage[index]->setTitle(QString::fromLatin1(kFrameCaptions[index]));
    // Typing goes into the page's first field.
    (index == 0 ? txtTitle : txtOutputDirectory)->setFocus();
}

// Reads every widget back and stores it. A failed default-tag save shows a critical message but
// does not stop the options from being written.
void frmSettings::save() {
    DefaultTagValues v;
    v.title = txtTitle->text();
    v.artist = txtArtist->text();
    v.album = txtAlbum->text();
    v.year = txtYear->text();
    v.comment = txtComment->text();
    // Index 0 is the empty entry, so a blank genre saves as empty text; -1 (no selection) also
    // saves empty.
    v.genre = ComboGenre->currentIndex() >= 0 ? ComboGenre->currentText() : QString();
    if (!SaveDefaultTags(v)) inform(QLatin1String(kDefaultTagsSaveErrorText), PromptIcon::Critical, kTitle);

    // Trimmed so leading and trailing spaces are not kept.
    const QString directory = txtOutputDirectory->text().trimmed();
    Registry::WriteSetting(kDirectoryValue, kDirectoryValue, directory);
    // The tabs that follow the default take the new one at once (a relative folder is refused
    // at start-up as well, so it changes nothing here).
    if (QDir::isAbsolutePath(directory)) programValues().defaultOutputDirectory = QDir::cleanPath(directory);
    // Each check box is stored as the text "True" or "False", the form loadOptions tests, and
    // copied into programValues() for the running program.
    const bool autoPlay = CheckAutoPlayNext->isChecked();
    Registry::WriteSetting(kDirectoryValue, kAutoPlayValue, autoPlay ? QStringLiteral("True") : QStringLiteral("False"));
    programValues().autoPlayNext = autoPlay;
    const bool gapless = CheckGapless->isChecked();
    Registry::WriteSetting(kDirectoryValue, kGaplessValue, gapless ? QStringLiteral("True") : QStringLiteral("False"));
    programValues().gaplessDecoding = gapless;
    const bool lossless = CheckLosslessSplit->isChecked();
    Registry::WriteSetting(kDirectoryValue, kLosslessSplitValue, lossless ? QStringLiteral("True") : QStringLiteral("False"));
    programValues().losslessSplit = lossless;
    (void)StoreId3v1Encoding(ComboId3v1Encoding->currentText());
    StoreReplayGainMode(static_cast<ReplayGainMode>(ComboReplayGain->currentData().toInt()));
    StoreCdReadMode(static_cast<CdReadMode>(comboReadMode->currentData().toInt()));
    StoreFlacLevel(spinFlacLevel->value());
    StoreMusicBrainzLookup(CheckMusicBrainz->isChecked());
    StoreCddbLookup(CheckCddb->isChecked());
}

// Saves first, then closes with Accepted, so exec() in ShowSettings returns only after the values
// are stored.
void frmSettings::confirm() {
    save();
    done(QDialog::Accepted);
}

void frmSettings::closeEvent(QCloseEvent* event) {
    // The close box confirms like "&OK".
    event->accept();
    confirm();
}

// The dialog lives on the stack; exec blocks until OK, Cancel or the close box ends it.
void ShowSettings(QWidget* owner) {
    frmSettings dialog(owner);
    dialog.exec();
}

}  // namespace sonivex
