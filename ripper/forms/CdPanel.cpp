#include "CdPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QUrl>

#include "AppIdentity.h"
#include "BrowseFolder.h"
#include "CdMci.h"
#include "OutputFormatBlock.h"
#include "PictureButton.h"
#include "Prompt.h"
#include "RipJob.h"
#include "Settings.h"
#include "frmQueryCDDB.h"
#include "frmRipperStatus.h"

namespace sonivex {

namespace {

const QString kTitle = QStringLiteral("Sonivex");

PictureButton* makeButton(const QString& caption, const QRect& g, QWidget* parent, const QString& name) {
    return PictureButton::skinned(caption, g, parent, name);
}

QLabel* makeLabel(const QString& text, const QRect& g, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(g);
    l->setTextFormat(Qt::PlainText);
    return l;
}

void error(const QString& text) {
    Prompt::instance().ask(PromptRequest{text, PromptIcon::Critical, PromptButtons::Ok, kTitle});
}

}  // namespace

CdPanel::CdPanel(QWidget* parent) : TabPanel(parent) {
    setObjectName(QStringLiteral("CdPanel"));
    CdMciInterpreter::installForProgram();

    runQueryDialog = [](QWidget* owner, const QString& drive) {
        frmQueryCDDB dialog(owner);
        dialog.SetCDRomDriver(drive);
        dialog.exec();
        return dialog.successfinish;
    };
    runRipWindow = [](QWidget* owner, const QString& drive, const QList<int>& positions, const RipOptions& options) {
        frmRipperStatus window(drive, positions, options, owner);
        window.exec();
    };

    makeLabel(QStringLiteral("CD Drive:"), QRect(8, 10, 60, 18), this);
    ComboCDDrive = new QComboBox(this);
    ComboCDDrive->setGeometry(70, 8, 330, 22);
    listTracks = new QListWidget(this);
    listTracks->setGeometry(8, 34, 392, 150);

    makeLabel(QStringLiteral("Total Track:"), QRect(8, 190, 80, 16), this);
    labelTotalTrack = makeLabel(QString(), QRect(88, 190, 50, 16), this);
    makeLabel(QStringLiteral("Length:"), QRect(140, 190, 50, 16), this);
    labelLength = makeLabel(QString(), QRect(190, 190, 70, 16), this);
    makeLabel(QStringLiteral("Current Track:"), QRect(262, 190, 90, 16), this);
    labelCurrentTrack = makeLabel(QString(), QRect(352, 190, 48, 16), this);
    makeLabel(QStringLiteral("Time:"), QRect(8, 208, 80, 16), this);
    labelTime = makeLabel(QString(), QRect(88, 208, 70, 16), this);
    labelPlayTimer = makeLabel(QString(), QRect(190, 208, 70, 16), this);
    makeLabel(QStringLiteral("Artist:"), QRect(8, 228, 50, 16), this);
    labelArtist = makeLabel(QString(), QRect(58, 228, 150, 16), this);
    makeLabel(QStringLiteral("Album:"), QRect(210, 228, 50, 16), this);
    labelAlbum = makeLabel(QString(), QRect(260, 228, 140, 16), this);
    makeLabel(QStringLiteral("Genre:"), QRect(8, 246, 50, 16), this);
    labelGenre = makeLabel(QString(), QRect(58, 246, 150, 16), this);
    makeLabel(QStringLiteral("Year:"), QRect(210, 246, 50, 16), this);
    labelYear = makeLabel(QString(), QRect(260, 246, 140, 16), this);

    cmdPlay = makeButton(QStringLiteral("Play"), QRect(8, 268, 92, 24), this, QStringLiteral("cmdPlay"));
    cmdStop = makeButton(QStringLiteral("Stop"), QRect(108, 268, 92, 24), this, QStringLiteral("cmdStop"));
    cmdEject = makeButton(QStringLiteral("Eject"), QRect(208, 268, 92, 24), this, QStringLiteral("cmdEject"));

    makeLabel(QStringLiteral("Output Folder:"), QRect(8, 300, 300, 16), this);
    txtOutput = new QLineEdit(this);
    txtOutput->setGeometry(8, 318, 330, 22);
    cmdOutputSelect = makeButton(QStringLiteral("Browse..."), QRect(342, 317, 58, 24), this, QStringLiteral("cmdOutputSelect"));

    outputFormat = new OutputFormatBlock(this, QPoint(410, 8), 80, QStringLiteral("SampleRate:  44100 Hz\nChannel:   Stereo"));
    optionDefaultTags = new QRadioButton(QStringLiteral("Write default tags to new mp3"), this);
    optionDefaultTags->setGeometry(410, 168, 192, 20);
    optionCdInfo = new QRadioButton(QStringLiteral("Write CD info to new mp3"), this);
    optionCdInfo->setGeometry(410, 188, 192, 20);
    checkOverwrite = new QCheckBox(QStringLiteral("Overwrite existing file"), this);
    checkOverwrite->setGeometry(410, 212, 192, 20);
    cmdQuery = makeButton(QStringLiteral("Query CD Information"), QRect(410, 240, 192, 26), this, QStringLiteral("cmdQuery"));
    cmdStart = makeButton(QStringLiteral("Start"), QRect(510, 312, 92, 30), this, QStringLiteral("cmdStart"));

    connect(ComboCDDrive, &QComboBox::activated, this, &CdPanel::driveChosen);
    connect(listTracks, &QListWidget::itemClicked, this, &CdPanel::trackClicked);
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
        programValues().ripOutputFolder = folder;
        txtOutput->setText(folder);
    });

    // Prepare (main window start-up).
    model_.clear();
    model_.listDrives();
    for (const CdDrive& d : model_.drives) ComboCDDrive->addItem(d.identification);
    txtOutput->setText(programValues().ripOutputFolder);
    pressFormat(0);
    checkOverwrite->setChecked(true);
    optionCdInfo->setChecked(true);
    if (!model_.drives.isEmpty()) {
        ComboCDDrive->setCurrentIndex(0);
        driveChosen(0);
    }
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
    // The list is rebuilt only when its texts changed, so check marks and selection stay.
    QStringList shown;
    for (int i = 0; i < listTracks->count(); ++i) shown << listTracks->item(i)->text();
    if (shown != model_.trackItems) {
        listTracks->clear();
        for (const QString& text : model_.trackItems) {
            auto* item = new QListWidgetItem(text, listTracks);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
}

QList<int> CdPanel::checkedPositions() const {
    QList<int> positions;
    for (int i = 0; i < listTracks->count(); ++i)
        if (listTracks->item(i)->checkState() == Qt::Checked) positions << i + 1;
    return positions;
}

void CdPanel::driveChosen(int index) {
    model_.selectedDrive = index;
    (void)model_.openSelected(listTracks->currentRow());  // a failure is shown
    showModel();
}

void CdPanel::trackClicked() {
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

void CdPanel::eject() { model_.eject(); }

void CdPanel::stopPlayback() { stop(); }

void CdPanel::refreshOutputInfo() {
    // The notice is for a user who opened the tab, not for an offscreen rendering.
    if (model_.drives.isEmpty() && !noticeShown_ && isVisible()) {
        noticeShown_ = true;
        const QString help = installedDataFolder() + QStringLiteral("/help/index.html");
        ShowLinkMessage(noDriveNoticeText(), noDriveLinkCaption(),
                        QUrl::fromLocalFile(help).toString() + QStringLiteral("#cd"));
    }
    model_.refresh(listTracks->currentRow());
    showModel();
    ShowOutputInfo(outputFormat->pressed());
}

void CdPanel::refreshCdInfo() {
    const CdTabModel::PollResult r = model_.poll(listTracks->currentRow());
    if (r.selectRow >= 0 && r.selectRow < listTracks->count()) {
        listTracks->setCurrentRow(r.selectRow);
        model_.showSelection(r.selectRow);
    }
    showModel();
}

void CdPanel::shutdown() { stop(); }

bool CdPanel::mp3Format() const { return outputFormat->mp3(); }

void CdPanel::pressFormat(int i) {
    outputFormat->press(i);
    ShowOutputInfo(i);
}

void CdPanel::ShowOutputInfo(int i) {
    outputFormat->showSummary(i);
    const bool mp3 = i == 0;
    optionDefaultTags->setVisible(mp3);
    optionCdInfo->setVisible(mp3);
}

void CdPanel::query() {
    stop();
    const QString drive = model_.selectedPath();
    if (runQueryDialog && runQueryDialog(window(), drive)) {
        (void)model_.openSelected(listTracks->currentRow());  // a failure is shown
        cdInformation().loaded = true;
        showModel();
    }
}

void CdPanel::followDefaultOutput(const QString& oldDirectory, const QString& newDirectory) {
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
    options.format = mp3Format() ? RipFormat::Mp3 : RipFormat::Wav;
    options.overwrite = checkOverwrite->isChecked();
    options.tags = optionDefaultTags->isChecked() ? RipTags::DefaultTags : RipTags::CdInfo;
    options.cdInfo = cdInformation();
    if (runRipWindow) runRipWindow(window(), model_.selectedPath(), positions, options);
}

}  // namespace sonivex
