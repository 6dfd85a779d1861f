/*
 * Gives the rip job and the CD tab one process-wide open CD source, reading either a libcdio drive
 * (paths under /dev/) or a CUE image (any other path) through the CdBlockReader interface.
 * OpenCdDrivePath closes the previous source, opens the new one and reads its table of contents.
 * It then keeps the device, the CdToc and its byte form together in a function-local static.
 * ReadCDAudioLBA reads through the outermost reader that WrapCdReader stacked on the device. Opens
 * and reads store their outcome in a shared error number and text, which are cleared on success
 * and returned by GetAspiLibError and CdErrorText.
 */
#include "modAKRip32.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <vector>

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>

#include "CdInformation.h"
#include "CueImage.h"
#include "Prompt.h"
#include "mainbas.h"

namespace sonivex {

namespace {

// Log handler installed by quietCdio; it discards every libcdio message.
void dropCdioMessage(cdio_log_level_t, const char*) {}

CdIo_t* asCdio(void* p) { return static_cast<CdIo_t*>(p); }

// Joins vendor, model and revision, and returns empty when libcdio gives no hardware info;
// simplified() also closes the gaps left by blank fields, so an empty vendor gives "model rev"
// rather than " model rev".
QString hardwareName(CdIo_t* cdio) {
    cdio_hwinfo_t hw{};
    if (!cdio_get_hwinfo(cdio, &hw)) return {};
    const QString text = QStringLiteral("%1 %2 %3")
                             .arg(QString::fromLatin1(hw.psz_vendor).trimmed(),
                                  QString::fromLatin1(hw.psz_model).trimmed(),
                                  QString::fromLatin1(hw.psz_revision).trimmed());
    return text.simplified();
}

// Anything not under /dev/ is handled as a CUE image, both by CdDevice::open and by ListCdDrives.
bool isDeviceNode(const QString& path) { return path.startsWith(QLatin1String("/dev/")); }

// The one open source; device is null while nothing is open, and toc and tocBuffer are then empty.
struct OpenDrive {
    std::unique_ptr<CdDevice> device;
    // Readers put around the device, each around the one before (the last is in use).
    std::vector<std::unique_ptr<CdBlockReader>> wrappers;
    CdToc toc;
    QByteArray tocBuffer;
};

// Built on first use and shared by every function below.
OpenDrive& openDrive() {
    static OpenDrive d;
    return d;
}
// Last error number and text, always set together through setError; a success resets them to
// kCdErrNone and "".
int g_lastError = 0;
QString g_lastErrorText;

void setError(int number, const QString& text) {
    g_lastError = number;
    g_lastErrorText = text;
}

void showError(const QString& text) {
    Prompt::instance().ask(PromptRequest{text, PromptIcon::Critical, PromptButtons::Ok, {}});
}

}  // namespace

void quietCdio() {
    // The static's initialiser runs once per process, so the handler is installed once however
    // many entry points call this.
    static const bool done = [] {
        cdio_log_set_handler(dropCdioMessage);
        return true;
    }();
    (void)done;
}

// --- table of contents ---

int32_t CdToc::trackBlocks(int p) const {
    // With starts {0, 15000} and leadOut 30000: p=1 ends at starts[1], giving 15000 blocks; p=2 is
    // the last track and ends at the lead-out, also giving 15000.
    if (p < 1 || p > trackCount()) return 0;
    const int32_t end = p < trackCount() ? starts[p] : leadOut;
    return end - starts[p - 1];
}

QByteArray CdToc::toBytes() const {
    const int n = trackCount();
    // A 4-byte header plus one 8-byte entry per track and one for the lead-out; for 2 tracks that
    // is 28 bytes, with 26 stored big-endian in bytes 0 and 1.
    QByteArray b(4 + 8 * (n + 1), '\0');
    const int length = 2 + 8 * (n + 1);  // the header's length field excludes itself
    b[0] = char((length >> 8) & 0xFF);
    b[1] = char(length & 0xFF);
    b[2] = char(firstTrack);
    b[3] = char(firstTrack + n - 1);
    // The entry after the last track (k == n) carries the lead-out address and 0xAA as its track
    // number.
    for (int k = 0; k <= n; ++k) {
        const int32_t address = k < n ? starts[k] : leadOut;
        char* e = b.data() + 4 + 8 * k;
        e[1] = 0x10;  // audio track, position data
        e[2] = char(k < n ? firstTrack + k : 0xAA);
        // The address goes most significant byte first into entry bytes 4 to 7, where TrackSpan
        // reads it.
        for (int i = 0; i < 4; ++i) e[4 + i] = char((uint32_t(address) >> (24 - 8 * i)) & 0xFF);
    }
    return b;
}

bool TrackSpan(const QByteArray& tocBuffer, int p, int32_t* start, int32_t* end) {
    auto be32 = [&tocBuffer](int offset) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | uint8_t(tocBuffer[offset + i]);
        return int32_t(v);
    };
    // Entry p starts at offset 8p−4, so its address is at 8p and the next entry's address (the
    // end) spans 8p+8 to 8p+11, which needs at least 8p+12 bytes; a one-track buffer from toBytes
    // has 20 bytes, enough for p=1 only.
    if (p < 1 || tocBuffer.size() < 8 * p + 12) return false;
    *start = be32(8 * p);
    *end = be32(8 * p + 8);
    return true;
}

// --- device ---

CdDevice::~CdDevice() {
    // cdio_ is null for an image or after a failed reopen following eject, so only a live handle
    // is destroyed.
    if (cdio_) cdio_destroy(asCdio(cdio_));
}

std::unique_ptr<CdDevice> CdDevice::open(const QString& path, QString* reason) {
    quietCdio();
    QString why;
    std::unique_ptr<CdDevice> d(new CdDevice);
    d->path_ = path;
    if (isDeviceNode(path)) {
        const QByteArray name = QFile::encodeName(path);
        d->cdio_ = cdio_open(name.constData(), DRIVER_DEVICE);
        if (!d->cdio_) why = QStringLiteral("%1: no CD drive that can be read (no disc, or no permission)").arg(path);
    } else {
        // Images are outside input: the sheet and the files it names are regular files.
        d->image_ = true;
        d->cue_ = CueImage::open(path, &why);
    }
    // reason is written on success too, as an empty string; a non-empty why is what marks failure.
    if (reason) *reason = why;
    if (!why.isEmpty()) return nullptr;
    return d;
}

bool CdDevice::readToc(CdToc* toc) const {
    // For an image firstTrack keeps its default of 1; the starts and the lead-out come from the
    // sheet.
    if (cue_) {
        CdToc t;
        t.starts = cue_->trackStarts();
        t.leadOut = cue_->leadOut();
        *toc = t;
        return true;
    }
    CdIo_t* cdio = asCdio(cdio_);
    if (!cdio) return false;  // a drive that did not come back after an eject
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return false;
    CdToc t;
    t.firstTrack = first;
    // One track without a valid address fails the whole table, so no partial table reaches the
    // caller.
    for (int i = 0; i < count; ++i) {
        const lsn_t lsn = cdio_get_track_lsn(cdio, track_t(first + i));
        if (lsn == CDIO_INVALID_LSN) return false;
        t.starts << lsn;
    }
    t.leadOut = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    if (t.leadOut == CDIO_INVALID_LSN) return false;
    *toc = t;
    return true;
}

QString CdDevice::read(int32_t start, int count, uint8_t* buffer) {
    // A zero or negative count succeeds without touching the buffer or the source.
    if (count <= 0) return {};
    if (cue_) return cue_->read(start, count, buffer);
    if (!cdio_) return QStringLiteral("%1: the drive is not open").arg(path_);
    if (cdio_read_audio_sectors(asCdio(cdio_), buffer, start, uint32_t(count)) != DRIVER_OP_SUCCESS)
        return QStringLiteral("%1: the drive could not read blocks %2 to %3").arg(path_).arg(start).arg(start + count - 1);
    return {};
}

CdDevice::CdText CdDevice::cdText() const {
    CdText text;
    const auto clean = [](const QString& s) { return WithoutControls(s).trimmed(); };
    if (cue_) {
        const CueSheet& sheet = cue_->sheet();
        text.album = clean(sheet.title);
        text.performer = clean(sheet.performer);
        for (const CueTrack& t : sheet.tracks) text.titles << clean(t.title);
    } else if (cdio_) {
        const cdtext_t* cdtext = cdio_get_cdtext(asCdio(cdio_));
        if (!cdtext) return text;
        // A missing field comes back empty; a present one is decoded as UTF-8, with controls
        // removed and ends trimmed.
        const auto field = [&](cdtext_field_t key, track_t track) {
            const char* v = cdtext_get_const(cdtext, key, track);
            return v ? clean(QString::fromUtf8(v)) : QString();
        };
        text.album = field(CDTEXT_FIELD_TITLE, 0);
        text.performer = field(CDTEXT_FIELD_PERFORMER, 0);
        const track_t first = cdio_get_first_track_num(asCdio(cdio_));
        const track_t count = cdio_get_num_tracks(asCdio(cdio_));
        // The loop does not run when libcdio reports no valid first track, so titles then stays
        // empty.
        for (int i = 0; first != CDIO_INVALID_TRACK && i < count; ++i) text.titles << field(CDTEXT_FIELD_TITLE, track_t(first + i));
    }
    // found becomes true when any title or the album is non-empty; a performer alone does not
    // count.
    for (const QString& t : text.titles) text.found = text.found || !t.isEmpty();
    text.found = text.found || !text.album.isEmpty();
    return text;
}

CdEjectResult EjectResultOf(int driverCode, int systemError) {
    // The libcdio code decides first; errno is consulted only for other codes, where EBUSY gives
    // Busy, EACCES or EPERM gives NotPermitted, and anything else gives Failed.
    switch (driverCode) {
    case DRIVER_OP_SUCCESS: return CdEjectResult::Ejected;
    case DRIVER_OP_UNSUPPORTED:
    case DRIVER_OP_UNINIT: return CdEjectResult::Unsupported;
    case DRIVER_OP_NOT_PERMITTED: return CdEjectResult::NotPermitted;
    default: break;
    }
    if (systemError == EBUSY) return CdEjectResult::Busy;
    if (systemError == EACCES || systemError == EPERM) return CdEjectResult::NotPermitted;
    return CdEjectResult::Failed;
}

CdEjectResult CdDevice::eject() {
    if (image_) return CdEjectResult::Ejected;
    // cdio_eject_media closes the handle it is given; the drive is reopened afterwards.
    CdIo_t* cdio = asCdio(cdio_);
    // The member is cleared before the call, so the destructor never sees the handle that the
    // eject may already have released.
    cdio_ = nullptr;
    errno = 0;
    const int code = cdio_eject_media(&cdio);
    // errno is copied straight after the eject, before cdio_destroy and cdio_open can overwrite
    // it.
    const int systemError = errno;
    if (cdio) cdio_destroy(cdio);
    const QByteArray name = QFile::encodeName(path_);
    // If the reopen fails, cdio_ stays null; readToc then returns false and read reports the drive
    // as not open.
    cdio_ = cdio_open(name.constData(), DRIVER_DEVICE);
    return EjectResultOf(code, systemError);
}

// --- drive list ---

QList<CdDrive> ListCdDrives() {
    quietCdio();
    QList<CdDrive> drives;
    // ListCdRomDrives gives '|'-separated paths ending in '|'; SkipEmptyParts drops the empty
    // piece after that last separator.
    for (const QString& path : ListCdRomDrives().split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (isDeviceNode(path)) {
            const QByteArray name = QFile::encodeName(path);
            CdIo_t* cdio = cdio_open(name.constData(), DRIVER_DEVICE);
            // A drive that libcdio cannot open is left out; an opened handle is closed again at
            // once, since the list keeps only names and paths.
            if (!cdio) continue;
            QString ident = hardwareName(cdio);
            cdio_destroy(cdio);
            // Shown as "ident (path)", or as the bare path when the drive reports no hardware
            // name.
            drives << CdDrive{ident.isEmpty() ? path : ident + QStringLiteral(" (") + path + QLatin1Char(')'), path};
        } else {
            drives << CdDrive{QFileInfo(path).fileName() + QStringLiteral(" (image)"), path};
        }
    }
    return drives;
}

// --- the process-wide handle ---

bool OpenCdDrivePath(const QString& path, bool tell) {
    // Closing first means that a failed open leaves nothing open, not even the previous drive.
    CloseCdDrive();
    QString reason;
    auto device = CdDevice::open(path, &reason);
    CdToc toc;
    if (!device) {
        setError(kCdErrNotCdDevice, reason);
    } else if (!device->readToc(&toc)) {
        setError(kCdErrReadFailed, QStringLiteral("%1: the disc has no audio tracks, or its table of contents cannot be read").arg(path));
        // Dropping the device lets the shared check below treat an unreadable table like a failed
        // open.
        device.reset();
    }
    if (!device) {
        if (tell) showError(QStringLiteral("The CD could not be opened. ") + g_lastErrorText);
        return false;
    }
    OpenDrive& d = openDrive();
    d.device = std::move(device);
    d.toc = toc;
    // The byte form is built from the same CdToc, so TocBuffer and OpenToc describe the same disc.
    d.tocBuffer = toc.toBytes();
    setError(kCdErrNone, {});
    return true;
}

bool OpenCdDrive(int listPosition, const QList<CdDrive>& drives) {
    // An out-of-range position also closes the open drive, and the error is always shown here.
    if (listPosition < 0 || listPosition >= drives.size()) {
        CloseCdDrive();
        setError(kCdErrNotCdDevice, QStringLiteral("no CD drive or CD image is chosen"));
        showError(QStringLiteral("The CD could not be opened: ") + g_lastErrorText + QLatin1Char('.'));
        return false;
    }
    return OpenCdDrivePath(drives[listPosition].path);
}

void CloseCdDrive() {
    OpenDrive& d = openDrive();
    // Wrappers are dropped before the device they were stacked on, so none outlives the reader it
    // was handed.
    d.wrappers.clear();
    d.device.reset();
    d.toc = CdToc{};
    d.tocBuffer.clear();
}

bool CdDriveOpen() { return openDrive().device != nullptr; }
const QByteArray& TocBuffer() { return openDrive().tocBuffer; }
const CdToc& OpenToc() { return openDrive().toc; }
CdDevice::CdText OpenCdText() { return openDrive().device ? openDrive().device->cdText() : CdDevice::CdText{}; }

CdBlockReader* OpenCdReader() {
    OpenDrive& d = openDrive();
    // The last wrapper pushed is the outermost, and reads go through it.
    if (!d.wrappers.empty()) return d.wrappers.back().get();
    return d.device.get();
}

void WrapCdReader(const std::function<std::unique_ptr<CdBlockReader>(CdBlockReader& inner)>& wrap) {
    CdBlockReader* inner = OpenCdReader();
    if (!inner) return;
    // A wrap that returns null leaves the stack as it was.
    if (std::unique_ptr<CdBlockReader> outer = wrap(*inner)) openDrive().wrappers.push_back(std::move(outer));
}

int ReadCDAudioLBA(ReadRequest& request) {
    request.returned = 0;
    CdBlockReader* reader = OpenCdReader();
    if (!reader) {
        setError(kCdErrInvalidHandle, QStringLiteral("no CD drive is open"));
        return 0;
    }
    // The product is taken in 64 bits so a large blockCount cannot wrap round; 26 blocks, for
    // example, need 61152 bytes of capacity.
    if (uint64_t(request.blockCount) * kCdBlockBytes > request.capacity || !request.buffer) {
        setError(kCdErrBufferTooSmall, QStringLiteral("the read buffer is too small for %1 blocks").arg(request.blockCount));
        return 0;
    }
    if (const QString error = reader->read(int32_t(request.startBlock), int(request.blockCount), request.buffer);
        !error.isEmpty()) {
        setError(kCdErrReadFailed, error);
        // status is set only on a read error; handle and buffer failures leave it unchanged, with
        // returned at 0.
        request.status = 1;
        return 0;
    }
    // The check above ensured that this product fits in capacity, so it cannot overflow.
    request.returned = request.blockCount * kCdBlockBytes;
    request.status = 0;
    setError(kCdErrNone, {});
    return 1;
}

// Reflects only the most recent open or read, because each one overwrites the shared number.
int GetAspiLibError() { return g_lastError; }
QString CdErrorText() { return g_lastErrorText; }

QString noDriveNoticeText() {
    return QStringLiteral(
        "Sonivex found no CD drive that it can read. To rip CDs, connect a CD drive and make sure that your "
        "user may read it (on most systems: membership of the group cdrom).");
}

QString noDriveLinkCaption() { return QStringLiteral("Click here for more information"); }

}  // namespace sonivex
