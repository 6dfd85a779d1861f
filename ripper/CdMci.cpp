/*
 * Interprets media-control command strings for CD drives and CD images. execute normalises a
 * command, handles open and close, finds the device by its alias and then handles set, status,
 * info, seek, stop or play. It returns 0 or a kMci code that errorText turns into a message. Each
 * alias owns a Device holding the drive handle, its table of contents, door and disc flags, the
 * track play starts from, and the playback. A device must be opened under an alias before another
 * command can name it. installForProgram registers one program-wide interpreter.
 */
#include "CdMci.h"

#include <QRegularExpression>

#include "CdInformation.h"
#include "CdPlayback.h"

namespace sonivex {

struct CdMciInterpreter::Device {
    QString path;
    // Reopened by refreshDisc for a drive, kept for an image.
    std::unique_ptr<CdDevice> cd;
    CdToc toc;
    // True only when the last table-of-contents read succeeded; status, info, seek and play check
    // it.
    bool hasDisc = false;
    bool doorOpen = false;
    bool imageEjected = false;  // an image "taken out": no disc until it is opened again
    int selectedTrack = 1;  // where "play" starts: the last seek
    CdPlayback playback;

    // The track holding `block` (1-based), and the block's offset into it.
    int trackAt(int32_t block, int32_t* offset) const {
        // Linear scan: t moves on while the next track starts at or before `block`. With starts
        // {0, 15000, 30000}, block 20000 gives track 2, offset 5000.
        int t = 1;
        while (t < toc.trackCount() && toc.starts[t] <= block) ++t;
        *offset = block - toc.starts[t - 1];
        return t;
    }
};

QString MciLengthText(int32_t blocks) {
    if (blocks < 0) blocks = 0;
    // 75 blocks a second: 4575 blocks are 61 s, so "01:01:00". Negative counts show as zero.
    const int32_t frames = blocks % 75, seconds = blocks / 75;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(frames, 2, 10, QLatin1Char('0'));
}

int MciEjectError(CdEjectResult result) {
    switch (result) {
    case CdEjectResult::Ejected: return 0;
    case CdEjectResult::Unsupported: return kMciEjectUnsupported;
    case CdEjectResult::NotPermitted: return kMciEjectNotPermitted;
    case CdEjectResult::Busy: return kMciEjectBusy;
    case CdEjectResult::Failed: break;
    }
    // Failed and any value outside the listed ones give kMciEjectFailed.
    return kMciEjectFailed;
}

CdMciInterpreter::CdMciInterpreter() = default;
CdMciInterpreter::~CdMciInterpreter() = default;

void CdMciInterpreter::installForProgram() {
    // Built on the first call and kept until exit, so the address handed to install stays valid.
    static CdMciInterpreter interpreter;
    MciInterpreter::install(&interpreter);
}

bool CdMciInterpreter::refreshDisc(Device& d) {
    // A drive is asked afresh each time (the disc may have changed); an image never changes.
    if (d.imageEjected) return d.hasDisc = false;
    if (!d.cd || !d.cd->isImage()) {
        d.cd = CdDevice::open(d.path);
        // The previous drive handle is replaced on each query; a failed open leaves hasDisc false.
        d.hasDisc = d.cd && d.cd->readToc(&d.toc);
    }
    return d.hasDisc;
}

int CdMciInterpreter::open(const QString& path, const QString& alias) {
    auto d = std::make_shared<Device>();
    d->path = path;
    // On failure, openFailure_ gets the reason, which errorText quotes for kMciCannotOpen.
    d->cd = CdDevice::open(path, &openFailure_);
    if (!d->cd) return kMciCannotOpen;
    // The alias is registered even without a readable disc, with hasDisc false.
    d->hasDisc = d->cd->readToc(&d->toc);
    devices_.insert(alias, d);
    return 0;
}

int CdMciInterpreter::status(Device& d, const QString& what, QString* reply) {
    // Writes the text only when a reply buffer was given, and reports success.
    auto answer = [reply](const QString& text) {
        if (reply) *reply = text;
        return 0;
    };
    // Only this query asks the drive again; the others use the table of contents from the last
    // refresh or open.
    if (what == QLatin1String("media present")) return answer(refreshDisc(d) ? QStringLiteral("true") : QStringLiteral("false"));
    if (what == QLatin1String("mode")) {
        // An open door wins over playback, and playback wins over disc state.
        if (d.doorOpen) return answer(QStringLiteral("open"));
        if (d.playback.playing()) return answer(QStringLiteral("playing"));
        return answer(d.hasDisc ? QStringLiteral("stopped") : QStringLiteral("not ready"));
    }
    if (!d.hasDisc) return kMciNotReady;
    const CdToc& t = d.toc;
    if (what == QLatin1String("number of tracks")) return answer(QString::number(t.trackCount()));
    // Measured from track 1's start, so any blocks before it are not counted.
    if (what == QLatin1String("length")) return answer(MciLengthText(t.leadOut - t.starts.first()));
    static const QRegularExpression trackLength(QStringLiteral("^length track (\\d+)$"));
    if (const auto m = trackLength.match(what); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        if (n < 1 || n > t.trackCount()) return kMciOutOfRange;
        return answer(MciLengthText(t.trackBlocks(n)));
    }
    if (what == QLatin1String("position")) {
        // Stopped, the position is the start of the selected track, such as "03:00:00:00".
        if (!d.playback.playing()) return answer(QStringLiteral("%1:00:00:00").arg(d.selectedTrack, 2, 10, QLatin1Char('0')));
        int32_t offset = 0;
        const int track = d.trackAt(d.playback.currentBlock(), &offset);
        // Track 2 at offset 5000 gives "02:01:06:50".
        return answer(QStringLiteral("%1:%2").arg(track, 2, 10, QLatin1Char('0')).arg(MciLengthText(offset)));
    }
    // This stays the last seek target even after playback moves into later tracks.
    if (what == QLatin1String("current track")) return answer(QString::number(d.selectedTrack));
    return kMciUnrecognizedCommand;
}

int CdMciInterpreter::execute(const QString& command, QString* reply) {
    if (reply) reply->clear();
    // simplified() collapses whitespace so a single-space split works below. Verbs and aliases are
    // matched in lower case, while the open pattern runs on `c` so the drive path keeps its case.
    const QString c = command.simplified();
    const QString lower = c.toLower();
    if (lower.isEmpty()) return kMciUnrecognizedCommand;

    // open <drive> type cdaudio alias <name> [wait] [shareable]; the drive may carry the
    // classic ":" or ":\" suffix of a drive letter.
    static const QRegularExpression openRe(
        QStringLiteral("^open (.+?) type cdaudio alias (\\w+)((?: wait| shareable)*)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = openRe.match(c); m.hasMatch()) {
        QString path = m.captured(1);
        // "d:\" and "d:" both become "d".
        if (path.endsWith(QLatin1String(":\\"))) path.chop(2);
        else if (path.endsWith(QLatin1Char(':'))) path.chop(1);
        const QString alias = m.captured(2).toLower();
        // Aliases are stored lower-cased, matching the lower-cased words used to look them up.
        if (devices_.contains(alias)) return kMciAliasInUse;  // alias already in use
        return open(path, alias);
    }

    QStringList words = lower.split(QLatin1Char(' '));
    // A trailing "wait" is dropped only from three words or more: "stop cd wait" becomes "stop
    // cd", but "close wait" is kept as it is.
    if (words.last() == QLatin1String("wait") && words.size() > 2) words.removeLast();
    const QString verb = words.first();
    if (verb == QLatin1String("close") && words.size() == 2) {
        if (words[1] == QLatin1String("all")) {
            devices_.clear();
            return 0;
        }
        // Closing an unknown alias is an error; "close all" always succeeds.
        return devices_.remove(words[1]) ? 0 : kMciInvalidDevice;
    }
    // Every remaining verb needs an alias as its second word.
    if (words.size() < 2) return kMciUnrecognizedCommand;
    const auto found = devices_.find(words[1]);
    if (found == devices_.end()) return kMciInvalidDevice;
    Device& d = **found;
    const QString rest = words.mid(2).join(QLatin1Char(' '));

    if (verb == QLatin1String("set")) {
        // Both formats are accepted without effect: the replies have one fixed format.
        if (rest == QLatin1String("time format tmsf") || rest == QLatin1String("time format msf")) return 0;
        if (rest == QLatin1String("door open")) {
            if (!d.cd) return kMciNotReady;
            // Playback stops before the eject is tried, even if the eject then fails.
            d.playback.stop();
            if (d.cd->isImage()) {
                // An image has no tray: ejecting takes the disc out of the device.
                d.imageEjected = true;
                d.hasDisc = false;
                return 0;
            }
            // On a failed eject the door flag is left closed.
            if (const int error = MciEjectError(d.cd->eject())) return error;
            d.doorOpen = true;
            return 0;
        }
        if (rest == QLatin1String("door closed")) {
            d.doorOpen = false;
            // hasDisc is not set again here.
            d.imageEjected = false;
            return 0;
        }
        return kMciUnrecognizedCommand;
    }
    if (verb == QLatin1String("status")) return status(d, rest, reply);
    if (verb == QLatin1String("info")) {
        if (rest != QLatin1String("identity")) return kMciUnrecognizedCommand;
        if (!d.hasDisc) return kMciNotReady;
        if (reply) *reply = DiscIdentity(d.toc);
        return 0;
    }
    // Only the form "seek <alias> to <track>" is accepted.
    if (verb == QLatin1String("seek") && words.size() == 4 && words[2] == QLatin1String("to")) {
        if (!d.hasDisc) return kMciNotReady;
        bool ok = false;
        const int n = words[3].toInt(&ok);
        if (!ok || n < 1 || n > d.toc.trackCount()) return kMciOutOfRange;
        d.playback.stop();  // a seek ends playback, as on a player
        d.selectedTrack = n;
        return 0;
    }
    if (verb == QLatin1String("stop") && rest.isEmpty()) {
        d.playback.stop();
        return 0;
    }
    if (verb == QLatin1String("play") && rest.isEmpty()) {
        if (!d.hasDisc) return kMciNotReady;
        // A selected track outside the table falls back to the first track's start.
        const int32_t from = d.toc.starts.value(d.selectedTrack - 1, d.toc.starts.first());
        // Plays from the selected start to the lead-out; a failed start reports no audio output.
        return d.playback.start(d.path, from, d.toc.leadOut) ? 0 : kMciNoAudioOutput;
    }
    return kMciUnrecognizedCommand;
}

QString CdMciInterpreter::errorText(int code) const {
    switch (code) {
    case kMciUnrecognizedCommand: return QStringLiteral("The driver cannot recognize the specified command.");
    case kMciInvalidDevice: return QStringLiteral("The specified device is not open or is not recognized by the driver.");
    case kMciAliasInUse: return QStringLiteral("The specified alias is already being used in this application. Use a unique alias.");
    case kMciCannotOpen:
        // The reason comes from the last failed open.
        return openFailure_.isEmpty() ? QStringLiteral("The CD drive or CD image cannot be opened.")
                                      : QStringLiteral("The CD drive or CD image cannot be opened: %1.").arg(openFailure_);
    case kMciNotReady: return QStringLiteral("The device is not ready.");
    case kMciOutOfRange: return QStringLiteral("The specified parameter is out of range for the specified command.");
    case kMciNoAudioOutput: return QStringLiteral("There is no audio output to play the CD through.");
    case kMciEjectUnsupported:
        return QStringLiteral("This CD drive cannot open its tray on command. Press the eject button on the drive.");
    case kMciEjectNotPermitted:
        return QStringLiteral("You may not eject this CD drive. Make sure that your user may use the drive (on most "
                              "systems: membership of the group cdrom).");
    case kMciEjectBusy:
        return QStringLiteral("The CD drive did not open because the disc is in use: it is mounted or another program "
                              "reads it. Unmount the disc or close that program, then try again.");
    case kMciEjectFailed:
        return QStringLiteral("The CD drive did not open its tray. The tray may be locked or the drive disconnected; "
                              "press the eject button on the drive.");
    // Unknown codes are shown with their number.
    default: return QStringLiteral("Unknown media-control error %1.").arg(code);
    }
}

}  // namespace sonivex
