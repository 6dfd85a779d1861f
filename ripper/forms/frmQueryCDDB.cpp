/*
 * Asks a CDDB server about the disc in one drive and shows the match. The constructor builds the
 * form and loads the saved server settings, and each edit of server, port or email is saved at
 * once. cmdQuery_Click reads the disc's table of contents, runs the query while still processing
 * window events, and on a match fills the labels, the track grid and the shared CD titles, then
 * writes the record to the local CD database. After a match the same button reads "OK" and closes
 * the dialog with successfinish set. reject() and the busy flag let Cancel or Escape stop a
 * running lookup.
 */
#include "frmQueryCDDB.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CddbQuery.h"
#include "CdInformation.h"
#include "DefaultFont.h"
#include "MciCommand.h"
#include "Prompt.h"
#include "modAKRip32.h"
#include "vbalGrid.h"

namespace sonivex {

namespace {

const QString kTitle = QStringLiteral("Sonivex");
const QString kQueryCaption = QStringLiteral("Query CD Information");

void message(const QString& text, PromptIcon icon, const QString& title = kTitle) {
    Prompt::instance().ask(PromptRequest{text, icon, PromptButtons::Ok, title});
}

// The disc identity through the dialog's own media-control device "cdr".
QString discIdentity(const QString& drive) {
    // Only the identity counts: a device that cannot be opened or asked leaves it empty, and
    // the query reports that.
    (void)SendMciCommand(QStringLiteral("close cdr"), false);
    const bool opened =
        SendMciCommand(QStringLiteral("open ") + drive + QStringLiteral(":\\ Type cdaudio alias cdr wait shareable"), false);
    (void)SendMciCommand(QStringLiteral("set cdr time format tmsf wait"), false);
    QString identity;
    if (opened) (void)SendMciCommand(QStringLiteral("info cdr identity"), false, &identity);
    (void)SendMciCommand(QStringLiteral("close cdr"), false);
    // The reply is cut at its first NUL character, then to 64 characters and trimmed; "ABC\0junk"
    // becomes "ABC".
    const int nul = identity.indexOf(QChar(0));
    if (nul >= 0) identity.truncate(nul);
    return identity.left(64).trimmed();
}

}  // namespace

frmQueryCDDB::frmQueryCDDB(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmQueryCDDB"));
    setWindowTitle(QStringLiteral("Query CD information"));
    setModal(true);

    txtServer = new QLineEdit(this);
    txtPort = new QLineEdit(this);
    txtEmail = new QLineEdit(this);
    cmdDefault = new QPushButton(QStringLiteral("Default Server"), this);
    cmdQuery = new QPushButton(kQueryCaption, this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    labelArtist = new QLabel(this);
    labelAlbum = new QLabel(this);
    labelGenre = new QLabel(this);
    labelTracks = new QLabel(this);
    labelLength = new QLabel(this);
    labelYear = new QLabel(this);
    gridTracks = new vbalGrid(this);
    gridTracks->AddColumn(QStringLiteral("No"), QStringLiteral("No"), 40);
    gridTracks->AddColumn(QStringLiteral("Title"), QStringLiteral("Title"), 260);
    gridTracks->AddColumn(QStringLiteral("Time"), QStringLiteral("Time"), 60);
    gridTracks->setMinimumSize(380, 200);

    auto* server = new QGridLayout;
    server->addWidget(new QLabel(QStringLiteral("CDDB server address:"), this), 0, 0);
    server->addWidget(txtServer, 0, 1);
    server->addWidget(new QLabel(QStringLiteral("Port:"), this), 0, 2);
    server->addWidget(txtPort, 0, 3);
    server->addWidget(new QLabel(QStringLiteral("Email:"), this), 1, 0);
    server->addWidget(txtEmail, 1, 1);
    server->addWidget(cmdDefault, 1, 2, 1, 2);
    txtPort->setMaximumWidth(60);
    auto* disc = new QFormLayout;
    disc->addRow(QStringLiteral("Artist:"), labelArtist);
    disc->addRow(QStringLiteral("Album:"), labelAlbum);
    disc->addRow(QStringLiteral("Genre:"), labelGenre);
    disc->addRow(QStringLiteral("Tracks:"), labelTracks);
    disc->addRow(QStringLiteral("Length:"), labelLength);
    disc->addRow(QStringLiteral("Year:"), labelYear);
    for (QLabel* l : {labelArtist, labelAlbum, labelGenre}) l->setTextFormat(Qt::PlainText);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdQuery);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(server);
    layout->addLayout(disc);
    layout->addWidget(gridTracks);
    layout->addLayout(buttons);

    // Load.
    ApplyDefaultFont(this);
    const CddbServerSettings s = LoadCddbServerSettings();
    txtServer->setText(s.address);
    txtPort->setText(s.port);
    txtEmail->setText(s.email);
    successfinish = false;
    cmdQuery->setText(kQueryCaption);
    cmdQuery->setDefault(true);

    // Every keystroke is saved, so the values stay stored even when the dialog is cancelled;
    // cmdDefault_Click's setText calls save the defaults the same way.
    connect(txtServer, &QLineEdit::textChanged, this, [](const QString& t) { SaveCddbServerValue(QStringLiteral("FreeDB_Address"), t); });
    connect(txtPort, &QLineEdit::textChanged, this, [](const QString& t) { SaveCddbServerValue(QStringLiteral("FreeDB_Port"), t); });
    connect(txtEmail, &QLineEdit::textChanged, this, [](const QString& t) { SaveCddbServerValue(QStringLiteral("FreeDB_Email"), t); });
    connect(cmdQuery, &QPushButton::clicked, this, &frmQueryCDDB::cmdQuery_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmQueryCDDB::cmdCancel_Click);
    connect(cmdDefault, &QPushButton::clicked, this, &frmQueryCDDB::cmdDefault_Click);
}

// "E:" becomes "E"; discIdentity adds ":\\" back when it opens the device.
void frmQueryCDDB::SetCDRomDriver(const QString& drive) { drive_ = QString(drive).remove(QLatin1Char(':')).trimmed(); }

void frmQueryCDDB::cmdDefault_Click() {
    txtServer->setText(kDefaultCddbServer);
    txtPort->setText(kDefaultCddbPort);
}

void frmQueryCDDB::cmdCancel_Click() { reject(); }

void frmQueryCDDB::reject() {
    // successfinish is cleared before the busy check, so a cancelled lookup never counts as a
    // success.
    successfinish = false;
    // During a lookup the query's loop sees the request, abandons the lookup and closes.
    if (busy_) {
        // The request is only noted here; QueryCddb's cancel callback sees it, the lookup ends as
        // Cancelled, and cmdQuery_Click then calls reject() again with busy_ false, which really
        // closes.
        cancelRequested_ = true;
        return;
    }
    QDialog::reject();
}

void frmQueryCDDB::setBusy(bool busy) {
    busy_ = busy;
    // The override cursor is a stack, so each setBusy(true) must be matched by one setBusy(false);
    // every return after the busy start in cmdQuery_Click does that.
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
    cmdQuery->setEnabled(!busy);
}

void frmQueryCDDB::cmdQuery_Click() {
    // After a match the query button is relabelled "OK", so a second click accepts instead of
    // querying again.
    if (cmdQuery->text() == QLatin1String("OK")) {
        successfinish = true;
        accept();
        return;
    }
    const QString email = txtEmail->text().trimmed();
    // The email is checked before anything is read from the drive, so an invalid address costs no
    // disc access.
    if (!IsValidCddbEmail(email)) {
        message(QStringLiteral("You must enter a valid email address for notification of the submission status."),
                PromptIcon::Critical, QString());
        return;
    }
    setBusy(true);
    cancelRequested_ = false;

    CdToc toc;
    auto device = CdDevice::open(drive_);
    const bool haveToc = device && device->readToc(&toc);
    // The device is released right after the table of contents is read, before the network query
    // starts.
    device.reset();
    if (!haveToc) message(QStringLiteral("CD-ROM ERROR: unable to read TOC..."), PromptIcon::Critical);

    CddbResult found;
    if (haveToc) {
        const CddbServerSettings settings{txtServer->text().trimmed(), txtPort->text().trimmed(), email};
        // The window keeps painting while the server is asked; Cancel abandons the lookup.
        found = QueryCddb(settings, toc, timeoutSeconds, [] { QCoreApplication::processEvents(); },
                          [this] { return cancelRequested_; });
    }
    // A cancelled lookup closes the dialog with no message.
    if (found.kind == CddbResult::Kind::Cancelled) {
        setBusy(false);
        reject();
        return;
    }
    if (found.kind == CddbResult::Kind::Error) {
        setBusy(false);
        message(found.error, PromptIcon::Critical);
        return;
    }
    // Any result that is neither an error, a cancel nor a match counts as no match and leaves the
    // button ready for another query.
    if (found.kind != CddbResult::Kind::Match) {
        cmdQuery->setText(kQueryCaption);
        setBusy(false);
        message(kCddbNoMatch, PromptIcon::Information);
        return;
    }

    // Results.
    const CdDbRecord& r = found.record;
    labelArtist->setText(r.artist);
    labelAlbum->setText(r.album);
    labelGenre->setText(r.genre);
    labelTracks->setText(QString::number(found.tracks.size()));
    labelLength->setText(r.lengthText);
    labelYear->setText(r.year);
    gridTracks->Clear();
    // The shared CD information keeps only the matched titles, in track order, replacing any
    // earlier ones.
    CdInformation& info = cdInformation();
    info.titles.clear();
    for (int i = 0; i < found.tracks.size(); ++i) {
        // Rows are keyed "track1", "track2" and so on; a 185-second track gets its time from
        // FormatCddbLength(185).
        gridTracks->AddRow(QStringLiteral("track%1").arg(i + 1),
                           {QString::number(i + 1), found.tracks[i].title, FormatCddbLength(found.tracks[i].seconds)});
        info.titles << found.tracks[i].title;
    }
    cmdQuery->setText(QStringLiteral("OK"));

    QString error;
    // The record is written under the disc's identity while the wait cursor still shows; the
    // cursor is restored before any error is shown.
    const bool stored = WriteLocalCdDb(discIdentity(drive_), r, &error);
    setBusy(false);
    if (!stored) message(error, PromptIcon::Critical);
}

}  // namespace sonivex
