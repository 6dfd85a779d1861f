/*
 * Shows the CD tab: drive and track lists, playback buttons, output format, file naming, output
 * folder and Start. Most handlers call a CdTabModel action and then showModel, which copies the
 * model's texts into the labels and rebuilds the track list only when its texts changed. Disc
 * names are looked up through DiscNameLookup once the tab is visible, and the results return
 * through namesFound. The offset field is stored per drive. Start gathers the choices into
 * RipOptions and passes them to runRipWindow; runQueryDialog, runRipWindow and chooseRelease are
 * replaceable function members.
 */
#include "CdPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSplashScreen>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>

#include "AppIdentity.h"
#include "BrowseFolder.h"
#include "CdMci.h"
#include "OutputFormatBlock.h"
#include "PictureButton.h"
#include "Prompt.h"
#include "ReleaseChoice.h"
#include "Remembered.h"
#include "RipFileNames.h"
#include "RipJob.h"
#include "SecureRead.h"
#include "Settings.h"
#include "frmQueryCDDB.h"
#include "frmRipperStatus.h"

namespace sonivex {

namespace {

const QString kTitle = QStringLiteral("Sonivex");
constexpr int kSummaryHeight = 106;
// The remembered file-name choice.
const QString kRememberedNaming = QStringLiteral("RipFileNames");

PictureButton* makeButton(const QString& caption, const QRect& g, QWidget* parent, const QString& name) {
    return PictureButton::skinned(caption, g, parent, name);
}

// Plain text, so titles from the disc information that contain markup are shown literally.
QLabel* makeLabel(const QString& text, const QRect& g, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(g);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A modal critical prompt with only OK, titled with the program name.
void error(const QString& text) {
    Prompt::instance().ask(PromptRequest{text, PromptIcon::Critical, PromptButtons::Ok, kTitle});
}

}  // namespace

CdPanel::CdPanel(QWidget* parent) : TabPanel(parent) {
    setObjectName(QStringLiteral("CdPanel"));
    CdMciInterpreter::installForProgram();

    // The default query dialog reports its successfinish flag; query() acts only when this is set
    // and returns true.
    runQueryDialog = [](QWidget* owner, const QString& drive) {
        frmQueryCDDB dialog(owner);
        dialog.SetCDRomDriver(drive);
        dialog.exec();
        return dialog.successfinish;
    };
    // The rip window runs modally; afterwards the user is told about a partial file that was kept
    // after a cancel.
    runRipWindow = [](QWidget* owner, const QString& drive, const QList<int>& positions, const RipOptions& options) {
        frmRipperStatus window(drive, positions, options, owner);
        window.exec();
        informKeptPartial(window.result().cancelled, window.result().keptPartialFile, kTitle);
    };
    chooseRelease = ChooseRelease;
    // With no release chooser set the answer is -1; found names go to namesFound.
    lookup_ = std::make_unique<DiscNameLookup>(
        [this](const QList<MusicBrainzRelease>& releases) { return chooseRelease ? chooseRelease(window(), releases) : -1; },
        [this](const QString& identity, const DiscNames& names) { namesFound(identity, names); });

    makeLabel(QStringLiteral("CD Drive:"), QRect(8, 10, 60, 18), this);
    ComboCDDrive = new QComboBox(this);
    ComboCDDrive->setGeometry(70, 8, 330, 22);
    checkAllTracks = new QCheckBox(QStringLiteral("Select all tracks"), this);
    checkAllTracks->setObjectName(QStringLiteral("checkAllTracks"));
    checkAllTracks->setGeometry(8, 34, 150, 18);
    // The read offset belongs to the drive: it sits under the drive box and follows it.
    auto* offsetLabel = makeLabel(QStringLiteral("Drive offset (samples):"), QRect(160, 34, 136, 18), this);
    offsetLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spinOffset = new QSpinBox(this);
    spinOffset->setObjectName(QStringLiteral("spinOffset"));
    spinOffset->setGeometry(300, 32, 100, 21);
    // A stored value outside this range is clamped by the spin box when shown, although
    // StoredDriveOffset accepts up to ±99999.
    spinOffset->setRange(-5000, 5000);
    // With keyboard tracking off, typed digits do not change the value until Enter or loss of
    // focus, and that is when editingFinished stores it.
    spinOffset->setKeyboardTracking(false);
    spinOffset->setToolTip(QStringLiteral("The read offset of the selected drive in samples (-5000 to 5000), kept for that drive. "
                                          "Escape brings back the kept value."));
    offsetLabel->setBuddy(spinOffset);
    spinOffset->installEventFilter(this);
    listTracks = new QListWidget(this);
    listTracks->setGeometry(8, 54, 392, 120);
    listTracks->installEventFilter(this);

    makeLabel(QStringLiteral("Total Track:"), QRect(8, 178, 80, 16), this);
    labelTotalTrack = makeLabel(QString(), QRect(88, 178, 50, 16), this);
    makeLabel(QStringLiteral("Length:"), QRect(140, 178, 50, 16), this);
    labelLength = makeLabel(QString(), QRect(190, 178, 70, 16), this);
    makeLabel(QStringLiteral("Current Track:"), QRect(262, 178, 90, 16), this);
    labelCurrentTrack = makeLabel(QString(), QRect(352, 178, 48, 16), this);
    makeLabel(QStringLiteral("Time:"), QRect(8, 196, 80, 16), this);
    labelTime = makeLabel(QString(), QRect(88, 196, 70, 16), this);
    labelPlayTimer = makeLabel(QString(), QRect(190, 196, 70, 16), this);
    makeLabel(QStringLiteral("Artist:"), QRect(8, 214, 50, 16), this);
    labelArtist = makeLabel(QString(), QRect(58, 214, 150, 16), this);
    makeLabel(QStringLiteral("Album:"), QRect(210, 214, 50, 16), this);
    labelAlbum = makeLabel(QString(), QRect(260, 214, 140, 16), this);
    makeLabel(QStringLiteral("Genre:"), QRect(8, 232, 50, 16), this);
    labelGenre = makeLabel(QString(), QRect(58, 232, 150, 16), this);
    makeLabel(QStringLiteral("Year:"), QRect(210, 232, 50, 16), this);
    labelYear = makeLabel(QString(), QRect(260, 232, 140, 16), this);

    cmdPlay = makeButton(QStringLiteral("Play"), QRect(8, 252, 92, 24), this, QStringLiteral("cmdPlay"));
    cmdStop = makeButton(QStringLiteral("Stop"), QRect(108, 252, 92, 24), this, QStringLiteral("cmdStop"));
    cmdEject = makeButton(QStringLiteral("Eject"), QRect(208, 252, 92, 24), this, QStringLiteral("cmdEject"));

    makeLabel(QStringLiteral("File names:"), QRect(8, 285, 70, 16), this);
    cboFileNames = new QComboBox(this);
    cboFileNames->setObjectName(QStringLiteral("cboFileNames"));
    cboFileNames->setGeometry(80, 282, 320, 22);
    cboFileNames->addItems(RipNamingChoices());
    cboFileNames->setToolTip(QStringLiteral("How ripped files are named; titles come from the CD information."));

    makeLabel(QStringLiteral("Output Folder:"), QRect(8, 308, 300, 16), this);
    txtOutput = new QLineEdit(this);
    txtOutput->setGeometry(8, 326, 330, 22);
    cmdOutputSelect = makeButton(QStringLiteral("Browse..."), QRect(342, 325, 58, 24), this, QStringLiteral("cmdOutputSelect"));

    // The summary holds up to seven lines (variable bit rate).
    outputFormat = new OutputFormatBlock(this, QPoint(410, 8), kSummaryHeight, QStringLiteral("SampleRate:  44100 Hz\nChannel:   Stereo"));
    optionDefaultTags = new QRadioButton(QStringLiteral("Write default tags to new mp3"), this);
    optionDefaultTags->setGeometry(410, 194, 192, 20);
    optionCdInfo = new QRadioButton(QStringLiteral("Write CD info to new mp3"), this);
    optionCdInfo->setGeometry(410, 214, 192, 20);
    checkOverwrite = new QCheckBox(QStringLiteral("Overwrite existing file"), this);
    checkOverwrite->setGeometry(410, 236, 192, 20);
    cmdQuery = makeButton(QStringLiteral("Query CD Information"), QRect(410, 262, 192, 26), this, QStringLiteral("cmdQuery"));
    labelNames = makeLabel(QString(), QRect(410, 292, 192, 18), this);
    labelNames->setObjectName(QStringLiteral("labelNames"));
    cmdStart = makeButton(QStringLiteral("Start"), QRect(510, 318, 92, 30), this, QStringLiteral("cmdStart"));

    connect(ComboCDDrive, &QComboBox::activated, this, &CdPanel::driveChosen);
    connect(listTracks, &QListWidget::itemClicked, this, &CdPanel::trackClicked);
    connect(listTracks, &QListWidget::currentRowChanged, this, &CdPanel::currentTrackChanged);
    connect(listTracks, &QListWidget::itemChanged, this, &CdPanel::showAllTracksState);
    connect(checkAllTracks, &QAbstractButton::clicked, this, &CdPanel::toggleAllTracks);
    connect(cboFileNames, &QComboBox::currentIndexChanged, this,
            [](int index) { Remember(kRememberedNaming, RipNamingText(RipNaming(index))); });
    connect(spinOffset, &QSpinBox::editingFinished, this, &CdPanel::storeOffset);
    connect(cmdPlay, &QAbstractButton::clicked, this, &CdPanel::play);
    connect(cmdStop, &QAbstractButton::clicked, this, &CdPanel::stop);
    connect(cmdEject, &QAbstractButton::clicked, this, &CdPanel::eject);
    connect(cmdQuery, &QAbstractButton::clicked, this, &CdPanel::query);
    connect(cmdStart, &QAbstractButton::clicked, this, &CdPanel::start);
    connect(outputFormat, &OutputFormatBlock::formatChosen, this, &CdPanel::pressFormat);
    connect(outputFormat, &OutputFormatBlock::encodingSettingsAccepted, this, [this] { ShowOutputInfo(0); });
    connect(cmdOutputSelect, &QAbstractButton::clicked, this, [this] {
        const QString folder = BrowseFolder(window());
        if (folder.isEmpty()) return;
        // An empty result means the dialog was cancelled and leaves both the field and the program
        // value as they were.
        programValues().ripOutputFolder = folder;
        txtOutput->setText(folder);
    });

    // Prepare (main window start-up).
    model_.clear();
    // The combo is filled in the model's drive order, so a combo index is a model_.drives index,
    // as driveChosen relies on.
    model_.listDrives();
    for (const CdDrive& d : model_.drives) ComboCDDrive->addItem(d.identification);
    txtOutput->setText(programValues().ripOutputFolder);
    pressFormat(0);
    checkOverwrite->setChecked(true);
    optionCdInfo->setChecked(true);
    cboFileNames->setCurrentIndex(int(RipNamingFromText(RememberedText(kRememberedNaming))));
    if (!model_.drives.isEmpty()) {
        ComboCDDrive->setCurrentIndex(0);
        driveChosen(0);
    }
    showModel();
    showAllTracksState();
    showStoredOffset();
    // The first lookup waits until the panel has its place in the window (and is known to be
    // on a tab not shown, if so).
    QTimer::singleShot(0, this, [this] {
        firstLookUpPending_ = false;
        lookUpNamesOfNewDisc();
    });
}

CdPanel::~CdPanel() {
    // Closing the window takes the focus from the field, which would store into a panel whose
    // members are gone.
    disconnect(spinOffset, nullptr, this, nullptr);
}

void CdPanel::showStoredOffset() {
    const QString drive = model_.selectedPath();
    // Signals are blocked so that setting the shown value is not taken for a user edit; with no
    // drive the field is disabled and shows 0.
    const QSignalBlocker quiet(spinOffset);
    spinOffset->setEnabled(!drive.isEmpty());
    spinOffset->setValue(drive.isEmpty() ? 0 : StoredDriveOffset(drive));
}

void CdPanel::storeOffset() {
    const QString drive = model_.selectedPath();
    // Settings are written only when the value differs, so a focus loss without a change leaves
    // them untouched.
    if (!drive.isEmpty() && spinOffset->value() != StoredDriveOffset(drive)) StoreDriveOffset(drive, spinOffset->value());
}

void CdPanel::lookUpNamesOfNewDisc() {
    // The key combines the drive path and the disc identity, so the same disc in another drive is
    // looked up again; it is empty when there is no disc.
    const QString disc = model_.identity.isEmpty() ? QString() : model_.selectedPath() + QLatin1Char('|') + model_.identity;
    if (disc == lookedUpDisc_ || firstLookUpPending_) return;
    // A disc is looked up once the tab can be seen, so that a choice of releases is never
    // asked over another tab; a disc taken out is forgotten at once.
    for (const QWidget* w = this; !disc.isEmpty() && w && !w->isWindow(); w = w->parentWidget())
        if (w->isHidden()) return;  // on a tab not shown
    lookedUpDisc_ = disc;
    model_.forgetFoundNames();
    if (disc.isEmpty()) {
        // No disc: a running lookup is cancelled and the note is cleared.
        lookup_->cancel();
        labelNames->clear();
        labelNames->setToolTip(QString());
        return;
    }
    labelNames->setText(QStringLiteral("Looking up names..."));
    labelNames->setToolTip(QString());
    lookup_->start(model_.selectedPath(), {StoredMusicBrainzLookup(), StoredCddbLookup(), lookupTimeoutSeconds});
}

// Clearing lookedUpDisc_ forces a new lookup even for the same disc.
void CdPanel::restartNameLookup() {
    firstLookUpPending_ = false;
    lookedUpDisc_.clear();
    lookUpNamesOfNewDisc();
}

void CdPanel::namesFound(const QString& identity, const DiscNames& names) {
    if (identity != model_.identity) return;  // the disc changed meanwhile
    labelNames->setText(NameSourceNote(names.source));
    labelNames->setToolTip(names.problems.join(QLatin1Char('\n')));
    if (!names.info.loaded || names.source == NameSource::LocalDatabase) return;  // already shown
    // Names from other sources are put into the model, which is then refreshed for the current
    // row.
    model_.setFoundNames(identity, names.info);
    model_.refresh(listTracks->currentRow());
    showModel();
}

void CdPanel::showModel() {
    labelTotalTrack->setText(model_.totalTrack);
    labelLength->setText(model_.length);
    labelCurrentTrack->setText(model_.currentTrack);
    labelTime->setText(model_.time);
    labelPlayTimer->setText(model_.playTimer);
    const CdInformation& info = cdInformation();
    labelArtist->setText(info.artist);
    labelAlbum->setText(info.album);
    labelGenre->setText(info.genre);
    labelYear->setText(info.year);
    cmdPlay->setDown(model_.playing);
    // Every showModel can start a lookup, but one starts only when the drive-and-identity key
    // changed.
    lookUpNamesOfNewDisc();
    // The list is rebuilt only when its texts changed, so check marks and selection stay.
    QStringList shown;
    for (int i = 0; i < listTracks->count(); ++i) shown << listTracks->item(i)->text();
    if (shown != model_.trackItems) {
        listTracks->clear();
        for (const QString& text : model_.trackItems) {
            auto* item = new QListWidgetItem(text, listTracks);
            // New items start unticked, so a rebuild clears every tick.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        showAllTracksState();
    }
}

void CdPanel::showAllTracksState() {
    const int checked = int(checkedPositions().size());
    const QSignalBlocker quiet(checkAllTracks);
    // With an empty list, checked is 0, so the box shows unticked and disabled.
    checkAllTracks->setEnabled(listTracks->count() > 0);
    if (checked == 0) checkAllTracks->setCheckState(Qt::Unchecked);
    else if (checked == listTracks->count()) checkAllTracks->setCheckState(Qt::Checked);
    else checkAllTracks->setCheckState(Qt::PartiallyChecked);
}

void CdPanel::setAllTracks(bool checked) {
    {
        // Blocking stops itemChanged from calling showAllTracksState once per item; it runs once
        // after the loop instead.
        const QSignalBlocker quiet(listTracks);
        for (int i = 0; i < listTracks->count(); ++i) listTracks->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    listTracks->viewport()->update();
    showAllTracksState();
}

void CdPanel::toggleAllTracks() {
    // When every track is ticked, all are unticked; otherwise all are ticked, so 3 of 10 ticked
    // becomes 10 of 10.
    const bool all = listTracks->count() > 0 && checkedPositions().size() == listTracks->count();
    setAllTracks(!all);
}

bool CdPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == spinOffset && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Restores the stored value for the selected drive.
        showStoredOffset();  // the typed value is dropped
        spinOffset->selectAll();
        return true;
    }
    // Accepting the ShortcutOverride keeps Ctrl+A in the list; only the KeyPress toggles, so one
    // press toggles once.
    if (watched == listTracks && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::SelectAll)) {
            // The list takes Ctrl+A before any window shortcut; the press toggles the ticks.
            event->accept();
            if (event->type() == QEvent::KeyPress) toggleAllTracks();
            return true;
        }
    }
    return TabPanel::eventFilter(watched, event);
}

QList<int> CdPanel::checkedPositions() const {
    QList<int> positions;
    for (int i = 0; i < listTracks->count(); ++i)
        if (listTracks->item(i)->checkState() == Qt::Checked) positions << i + 1;
    return positions;
}

void CdPanel::driveChosen(int index) {
    model_.selectedDrive = index;
    showStoredOffset();
    (void)model_.openSelected(listTracks->currentRow());  // a failure is shown
    showModel();
}

void CdPanel::currentTrackChanged(int row) {
    if (row < 0) return;  // the list was emptied or rebuilt
    trackClicked();
}

void CdPanel::trackClicked() {
    // A change made while autoSelect is set skips stop once and clears the flag; any other change
    // stops playback.
    if (!model_.autoSelect) stop();
    model_.autoSelect = false;
    model_.showSelection(listTracks->currentRow());
    showModel();
}

void CdPanel::play() {
    (void)model_.play(listTracks->currentItem() ? listTracks->currentRow() : -1);  // a failure is shown
    showModel();
}

void CdPanel::stop() {
    model_.stop();
    showModel();
}

void CdPanel::eject() {
    model_.eject();
    showModel();
}

void CdPanel::stopPlayback() { stop(); }

void CdPanel::offerNoDriveNotice() {
    // The notice is for a user who opened the tab, not for an offscreen rendering.
    if (!model_.drives.isEmpty() || noticeShown_ || !isVisible()) return;
    // A start-up splash screen stays on top and would hide the notice; it follows once the
    // splash is gone.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QSplashScreen*>(w) && w->isVisible()) {
            // Checks again every 200 ms until no splash screen is visible.
            QTimer::singleShot(200, this, &CdPanel::offerNoDriveNotice);
            return;
        }
    }
    noticeShown_ = true;
    const QString help = installedDataFolder() + QStringLiteral("/help/index.html");
    // The link opens the local help page at its "cd" anchor.
    ShowLinkMessage(noDriveNoticeText(), noDriveLinkCaption(), QUrl::fromLocalFile(help).toString() + QStringLiteral("#cd"));
}

void CdPanel::showEvent(QShowEvent* event) {
    TabPanel::showEvent(event);
    // Runs the lookup that was skipped while the tab was hidden.
    lookUpNamesOfNewDisc();
    // A program that starts on this tab selects it before its window is up; the notice
    // follows once the window shows.
    QTimer::singleShot(0, this, &CdPanel::offerNoDriveNotice);
}

void CdPanel::refreshOutputInfo() {
    offerNoDriveNotice();
    model_.refresh(listTracks->currentRow());
    showModel();
    // The summary is shown for the format currently pressed.
    ShowOutputInfo(outputFormat->pressed());
}

void CdPanel::refreshCdInfo() {
    const CdTabModel::PollResult r = model_.poll(listTracks->currentRow());
    // The row the poll asks for is checked against the list; setting it emits currentRowChanged,
    // which reaches trackClicked.
    if (r.selectRow >= 0 && r.selectRow < listTracks->count()) {
        listTracks->setCurrentRow(r.selectRow);
        model_.showSelection(r.selectRow);
    }
    showModel();
}

void CdPanel::shutdown() {
    stop();
    lookup_->cancel();
}

bool CdPanel::mp3Format() const { return outputFormat->mp3(); }

void CdPanel::pressFormat(int i) {
    outputFormat->press(i);
    ShowOutputInfo(i);
}

void CdPanel::ShowOutputInfo(int i) {
    outputFormat->showSummary(i);
    const bool mp3 = i == 0;
    // The tag options apply only to format 0, the mp3 format.
    optionDefaultTags->setVisible(mp3);
    optionCdInfo->setVisible(mp3);
}

void CdPanel::query() {
    stop();
    const QString drive = model_.selectedPath();
    if (runQueryDialog && runQueryDialog(window(), drive)) {
        // Cancelling stops a late lookup result from replacing the chosen names.
        lookup_->cancel();  // the names just chosen stand
        model_.forgetFoundNames();  // they are in the local CD database
        (void)model_.openSelected(listTracks->currentRow());  // a failure is shown
        // Reopening reads the stored names, and loaded is then forced on so the tags and CUE sheet
        // use them.
        cdInformation().loaded = true;
        labelNames->setText(NameSourceNote(NameSource::Cddb));
        labelNames->setToolTip(QString());
        showModel();
    }
}

void CdPanel::followDefaultOutput(const QString& oldDirectory, const QString& newDirectory) {
    // The changed folder is written both to the field and to the program values.
    const QString next = FollowDefaultOutput(txtOutput->text().trimmed(), oldDirectory, newDirectory, false);
    txtOutput->setText(next);
    programValues().ripOutputFolder = next;
}

void CdPanel::start() {
    const QList<int> positions = checkedPositions();
    if (positions.isEmpty()) {
        error(QStringLiteral("Please check the CD tracks you want to rip!"));
        return;
    }
    // Relative or empty text is resolved against the default output directory, and an empty result
    // stops the rip.
    const QString folder = ResolveOutput(txtOutput->text(), programValues().defaultOutputDirectory);
    if (folder.isEmpty()) {
        error(QStringLiteral("output directory can not be empty!"));
        return;
    }
    txtOutput->setText(folder);
    programValues().ripOutputFolder = folder;
    stop();
    RipOptions options;
    options.outputFolder = folder;
    options.format = outputFormat->chosen();
    options.overwrite = checkOverwrite->isChecked();
    // Any state other than the default-tags option checked, including formats where both options
    // are hidden, gives RipTags::CdInfo.
    options.tags = optionDefaultTags->isChecked() ? RipTags::DefaultTags : RipTags::CdInfo;
    options.cdInfo = cdInformation();
    options.naming = RipNaming(cboFileNames->currentIndex());
    options.mode = StoredCdReadMode();
    options.drive = model_.selectedPath();
    storeOffset();  // a value typed but not yet confirmed counts
    // The rip uses the offset as read back from the settings for this drive.
    options.driveOffset = StoredDriveOffset(options.drive);
    options.writeLog = true;
    if (runRipWindow) runRipWindow(window(), model_.selectedPath(), positions, options);
}

}  // namespace sonivex
