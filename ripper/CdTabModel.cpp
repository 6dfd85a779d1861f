/*
 * Keeps the CD tab's fields by asking the media-control service about the device opened under the
 * alias "cd". openSelected() closes whatever was open, opens the selected drive, sets the tmsf
 * time format and calls refresh(), which reads the track count, lengths, identity and names.
 * poll() rebuilds the fields when a disc appears or changes, empties them when it is gone, and
 * while playing reads the position to update playTimer and tell the list which row to select.
 * Names come from setFoundNames()'s record when its identity matches the disc, otherwise from the
 * local CD database.
 */
#include "CdTabModel.h"

#include "MciCommand.h"
#include "Prompt.h"

namespace sonivex {

namespace {

// A reply-read query: sent without an error box; false when the command failed.
bool query(const QString& command, QString* reply) { return SendMciCommand(command, false, reply); }

// "mm:ss" of a "mm:ss:ff" reply: the frames are dropped.
QString minutesSeconds(const QString& reply) {
    // "04:12:30" gives "04:12"; a reply without exactly two colons comes back only trimmed.
    const QString t = reply.trimmed();
    return t.count(QLatin1Char(':')) == 2 ? t.left(t.lastIndexOf(QLatin1Char(':'))) : t;
}

// Replies may carry a NUL; everything from the first one on is dropped.
QString cutAtNul(QString s) {
    const int nul = s.indexOf(QChar(0));
    return nul < 0 ? s : s.left(nul);
}

}  // namespace

void CdTabModel::listDrives() {
    drives = ListCdDrives();
    // The first drive is selected by default; -1 when there is none.
    selectedDrive = drives.isEmpty() ? -1 : 0;
}

QString CdTabModel::selectedPath() const {
    return selectedDrive >= 0 && selectedDrive < drives.size() ? drives[selectedDrive].path : QString();
}

void CdTabModel::clear() {
    totalTrack.clear();
    length.clear();
    currentTrack.clear();
    time.clear();
    playTimer.clear();
    // Empties the record that cdInformation() returns by reference, the same one refresh() fills.
    cdInformation().clear();
    trackItems.clear();
    trackLengths.clear();
    identity.clear();
    autoSelect = false;
}

void CdTabModel::setFoundNames(const QString& disc, const CdInformation& info) {
    foundIdentity_ = disc;
    found_ = info;
}

void CdTabModel::forgetFoundNames() {
    foundIdentity_.clear();
    found_.clear();
}

bool CdTabModel::openSelected(int selectedRow) {
    // Nothing may be open yet: a failed "close all" says nothing.
    (void)SendMciCommand(QStringLiteral("close all"), false);
    const bool opened = SendMciCommand(QStringLiteral("open ") + selectedPath() + QStringLiteral(" type cdaudio alias cd wait shareable"), true);
    if (!opened) Prompt::instance().ask(PromptRequest{QStringLiteral("mci fail"), PromptIcon::None, PromptButtons::Ok, {}});
    (void)SendMciCommand(QStringLiteral("set cd time format tmsf wait"), true);  // a failure is shown
    refresh(selectedRow);
    return opened;
}

void CdTabModel::refresh(int selectedRow) {
    clear();
    if (drives.isEmpty()) return;
    QString reply;
    // Without a disc the fields stay empty, as clear() left them.
    if (!query(QStringLiteral("status cd media present"), &reply) || reply != QLatin1String("true")) return;
    if (!query(QStringLiteral("status cd number of tracks wait"), &reply)) return;
    // Only the first two characters are read, so "12" gives 12 tracks.
    const int n = reply.left(2).trimmed().toInt();
    totalTrack = QString::number(n);
    if (!query(QStringLiteral("status cd length wait"), &reply)) return;
    length = minutesSeconds(reply);
    if (!query(QStringLiteral("info cd identity"), &reply)) return;
    CdInformation& info = cdInformation();
    identity = cutAtNul(reply).left(64).trimmed();
    // Found names are used only for a non-empty identity equal to the one they were set for.
    if (!identity.isEmpty() && identity == foundIdentity_) info = found_;
    else info.loaded = ReadLocalCdDb(identity, info);
    for (int t = 1; t <= n; ++t) {
        if (!query(QStringLiteral("status cd length track %1").arg(t), &reply)) return;
        // Stored without NULs, because poll() compares track 1's stored length with a fresh reply.
        const QString len = QString(reply).remove(QChar(0));
        trackLengths << len;
        // Track 3 with "04:12:30" gives "Track 03  -  [ 04:12 ]".
        QString item = QStringLiteral("Track %1  -  [ %2 ]").arg(t, 2, 10, QLatin1Char('0')).arg(minutesSeconds(len));
        if (info.loaded) item += QStringLiteral("  -  [ ") + info.title(t) + QStringLiteral(" ]");
        trackItems << item;
    }
    // A row out of range leaves the current track and time empty.
    if (selectedRow >= 0 && selectedRow < trackItems.size()) showSelection(selectedRow);
}

void CdTabModel::showSelection(int row) {
    if (row < 0 || row >= trackLengths.size()) return;
    currentTrack = QString::number(row + 1);
    time = minutesSeconds(trackLengths[row]);
}

CdTabModel::PollResult CdTabModel::poll(int selectedRow) {
    PollResult r;
    if (drives.isEmpty()) return r;
    QString reply;
    if (!query(QStringLiteral("status cd media present"), &reply)) return r;
    if (reply != QLatin1String("true")) {
        // Reports a change only when there was a disc's data to clear.
        const bool hadDisc = !trackItems.isEmpty() || !totalTrack.isEmpty();
        clear();
        playing = false;
        r.changed = hadDisc;
        return r;
    }
    if (trackItems.isEmpty()) {
        refresh(selectedRow);
        r.changed = true;
        return r;
    }
    if (!query(QStringLiteral("status cd length track 1"), &reply)) return r;
    // Comparing track 1's "mm:ss:ff" notices a swapped disc that media present alone would not
    // show.
    if (reply.left(8) != trackLengths.value(0).left(8)) {
        refresh(selectedRow);
        r.changed = true;
        return r;
    }
    if (!query(QStringLiteral("status cd mode"), &reply)) return r;
    playing = reply.left(7) == QLatin1String("playing");
    if (!playing) {
        playTimer.clear();
        return r;
    }
    if (!query(QStringLiteral("status cd position"), &reply)) return r;
    // A tmsf position such as "03:01:25:40" gives track 3 and playTimer "01:25".
    const int track = reply.mid(0, 2).toInt();
    // When the playing track differs from the selected row, the list is told to follow it and
    // autoSelect is raised.
    if (track != selectedRow + 1 && track >= 1 && track <= trackItems.size()) {
        autoSelect = true;
        r.selectRow = track - 1;
    }
    playTimer = reply.mid(3, 2) + QLatin1Char(':') + reply.mid(6, 2);
    return r;
}

bool CdTabModel::play(int row) {
    if (row < 0) {
        Prompt::instance().ask(PromptRequest{QStringLiteral("Please select a CD track to play!"), PromptIcon::Critical,
                                             PromptButtons::Ok, QStringLiteral("Sonivex")});
        return false;
    }
    // Set before the commands so the tab shows playback at once; undone when either command fails.
    playing = true;
    playTimer = QStringLiteral("00:00");
    // In tmsf the seek target is a track number, hence row + 1.
    if (!SendMciCommand(QStringLiteral("seek cd to %1").arg(row + 1), true) ||
        !SendMciCommand(QStringLiteral("play cd"), true)) {
        playing = false;
        playTimer.clear();
        return false;
    }
    return true;
}

void CdTabModel::stop() {
    if (!playing) return;
    playing = false;
    (void)SendMciCommand(QStringLiteral("stop cd"), true);  // a failure is shown
}

bool CdTabModel::eject() {
    playing = false;
    // A failed eject leaves the fields as they are, though playing is already false.
    if (!SendMciCommand(QStringLiteral("set cd door open"), true)) return false;  // a failure is shown
    // The disc is out: the fields empty at once, not at the next poll.
    clear();
    playTimer.clear();
    return true;
}

}  // namespace sonivex
