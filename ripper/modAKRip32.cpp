#include "modAKRip32.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include "Prompt.h"
#include "mainbas.h"

namespace sonivex {

namespace {

void dropCdioMessage(cdio_log_level_t, const char*) {}

CdIo_t* asCdio(void* p) { return static_cast<CdIo_t*>(p); }

QString hardwareName(CdIo_t* cdio) {
    cdio_hwinfo_t hw{};
    if (!cdio_get_hwinfo(cdio, &hw)) return {};
    const QString text = QStringLiteral("%1 %2 %3")
                             .arg(QString::fromLatin1(hw.psz_vendor).trimmed(),
                                  QString::fromLatin1(hw.psz_model).trimmed(),
                                  QString::fromLatin1(hw.psz_revision).trimmed());
    return text.simplified();
}

bool isDeviceNode(const QString& path) { return path.startsWith(QLatin1String("/dev/")); }

struct OpenDrive {
    std::unique_ptr<CdDevice> device;
    CdToc toc;
    QByteArray tocBuffer;
};

OpenDrive& openDrive() {
    static OpenDrive d;
    return d;
}
int g_lastError = 0;

void showError(const char* text) {
    Prompt::instance().ask(PromptRequest{QString::fromLatin1(text), PromptIcon::Critical, PromptButtons::Ok, {}});
}

}  // namespace

void quietCdio() {
    static const bool done = [] {
        cdio_log_set_handler(dropCdioMessage);
        return true;
    }();
    (void)done;
}

// --- table of contents ---

int32_t CdToc::trackBlocks(int p) const {
    if (p < 1 || p > trackCount()) return 0;
    const int32_t end = p < trackCount() ? starts[p] : leadOut;
    return end - starts[p - 1];
}

QByteArray CdToc::toBytes() const {
    const int n = trackCount();
    QByteArray b(4 + 8 * (n + 1), '\0');
    const int length = 2 + 8 * (n + 1);  // the header's length field excludes itself
    b[0] = char((length >> 8) & 0xFF);
    b[1] = char(length & 0xFF);
    b[2] = char(firstTrack);
    b[3] = char(firstTrack + n - 1);
    for (int k = 0; k <= n; ++k) {
        const int32_t address = k < n ? starts[k] : leadOut;
        char* e = b.data() + 4 + 8 * k;
        e[1] = 0x10;  // audio track, position data
        e[2] = char(k < n ? firstTrack + k : 0xAA);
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
    if (p < 1 || tocBuffer.size() < 8 * p + 12) return false;
    *start = be32(8 * p);
    *end = be32(8 * p + 8);
    return true;
}

// --- device ---

CdDevice::~CdDevice() {
    if (cdio_) cdio_destroy(asCdio(cdio_));
}

std::unique_ptr<CdDevice> CdDevice::open(const QString& path, int* error) {
    quietCdio();
    const bool node = isDeviceNode(path);
    // Images are outside input: only regular files are opened.
    if (!node && !QFileInfo(path).isFile()) {
        if (error) *error = kCdErrNotCdDevice;
        return nullptr;
    }
    const QByteArray name = QFile::encodeName(path);
    CdIo_t* cdio = cdio_open(name.constData(), node ? DRIVER_DEVICE : DRIVER_UNKNOWN);
    if (!cdio) {
        if (error) *error = kCdErrNotCdDevice;
        return nullptr;
    }
    std::unique_ptr<CdDevice> d(new CdDevice);
    d->cdio_ = cdio;
    d->path_ = path;
    d->image_ = !node;
    if (error) *error = kCdErrNone;
    return d;
}

bool CdDevice::readToc(CdToc* toc) const {
    CdIo_t* cdio = asCdio(cdio_);
    if (!cdio) return false;  // a drive that did not come back after an eject
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return false;
    CdToc t;
    t.firstTrack = first;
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

bool CdDevice::readBlocks(int32_t start, int count, uint8_t* buffer) const {
    if (count <= 0) return true;
    if (!cdio_) return false;
    return cdio_read_audio_sectors(asCdio(cdio_), buffer, start, uint32_t(count)) == DRIVER_OP_SUCCESS;
}

CdEjectResult EjectResultOf(int driverCode, int systemError) {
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
    cdio_ = nullptr;
    errno = 0;
    const int code = cdio_eject_media(&cdio);
    const int systemError = errno;
    if (cdio) cdio_destroy(cdio);
    const QByteArray name = QFile::encodeName(path_);
    cdio_ = cdio_open(name.constData(), DRIVER_DEVICE);
    return EjectResultOf(code, systemError);
}

// --- drive list ---

QList<CdDrive> ListCdDrives() {
    quietCdio();
    QList<CdDrive> drives;
    for (const QString& path : ListCdRomDrives().split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (isDeviceNode(path)) {
            const QByteArray name = QFile::encodeName(path);
            CdIo_t* cdio = cdio_open(name.constData(), DRIVER_DEVICE);
            if (!cdio) continue;
            QString ident = hardwareName(cdio);
            cdio_destroy(cdio);
            drives << CdDrive{ident.isEmpty() ? path : ident + QStringLiteral(" (") + path + QLatin1Char(')'), path};
        } else {
            drives << CdDrive{QFileInfo(path).fileName() + QStringLiteral(" (image)"), path};
        }
    }
    return drives;
}

// --- the process-wide handle ---

bool OpenCdDrivePath(const QString& path) {
    CloseCdDrive();
    int error = 0;
    auto device = CdDevice::open(path, &error);
    if (!device) {
        g_lastError = error;
        showError("Get CD handle Error!");
        return false;
    }
    CdToc toc;
    if (!device->readToc(&toc)) {
        g_lastError = kCdErrReadFailed;
        showError("ReadTOC error!");
        return false;
    }
    OpenDrive& d = openDrive();
    d.device = std::move(device);
    d.toc = toc;
    d.tocBuffer = toc.toBytes();
    g_lastError = kCdErrNone;
    return true;
}

bool OpenCdDrive(int listPosition, const QList<CdDrive>& drives) {
    if (listPosition < 0 || listPosition >= drives.size()) {
        CloseCdDrive();
        g_lastError = kCdErrNotCdDevice;
        showError("Get CD handle Error!");
        return false;
    }
    return OpenCdDrivePath(drives[listPosition].path);
}

void CloseCdDrive() {
    OpenDrive& d = openDrive();
    d.device.reset();
    d.toc = CdToc{};
    d.tocBuffer.clear();
}

bool CdDriveOpen() { return openDrive().device != nullptr; }
const QByteArray& TocBuffer() { return openDrive().tocBuffer; }
const CdToc& OpenToc() { return openDrive().toc; }

int ReadCDAudioLBA(ReadRequest& request) {
    request.returned = 0;
    OpenDrive& d = openDrive();
    if (!d.device) {
        g_lastError = kCdErrInvalidHandle;
        return 0;
    }
    if (uint64_t(request.blockCount) * kCdBlockBytes > request.capacity || !request.buffer) {
        g_lastError = kCdErrBufferTooSmall;
        return 0;
    }
    if (!d.device->readBlocks(int32_t(request.startBlock), int(request.blockCount), request.buffer)) {
        g_lastError = kCdErrReadFailed;
        request.status = 1;
        return 0;
    }
    request.returned = request.blockCount * kCdBlockBytes;
    request.status = 0;
    g_lastError = kCdErrNone;
    return 1;
}

int GetAspiLibError() { return g_lastError; }

QString AspiErrorText(int number) {
    static const char* const texts[] = {
        "No error...",
        "Unable to load WNASPI32.DLL (95/98/NT/2000) or use SCSI passthrough (NT/2000)",
        "Could not load ASPI function GetASPI32SupportInfo. Only occurs when an ASPI manager (WNASPI32.DLL) is "
        "found, but cannot be correctly loaded by the system. Most often indicates that ASPI is improperly installed.",
        "Could not load ASPI function SendASPI32Command. Only occurs when an ASPI manager (WNASPI32.DLL) is found, "
        "but cannot be correctly loaded by the system. Most often indicates that ASPI is improperly installed.",
        "An error was returned by the ASPI manager. Use GetAspiLibAspiError to retrieve the actual ASPI error.",
        "Unused in the current implementation",
        "The buffer passed to ReadCDAudioLBA or ReadCDAudioLBAEx is too small for the requested number of frames.",
        "The handle to the CD-ROM unit is invalid.",
        "All available slots for CD-ROM handles have been allocated.",
        "Results from passing a bad buf parameter to GetCDId (ie. a NULL pointer)",
        "The ha:tgt:lun values passed to GetCDHandle do not refer to a CD-ROM device.",
        "Unable to obtain an exclusive lock on a CD handle.",
        "Occurs when attempting to call GetCDHandle for a ha:tgt:lun value that has already been allocated.",
        "Invalid value for the LPGETCDHAND parameter to GetCDHandle",
        "Invalid version or size specified in LPGETCDHAND parameter to GetCDHandle",
        "An automatic jitter adjust failed during a call to ReadCDAudioLBAEx",
    };
    if (number > 0 || number < -15) return {};
    return QString::fromLatin1(texts[-number]);
}

QString noDriveNoticeText() {
    return QStringLiteral(
        "Sonivex found no CD drive that it can read. To rip CDs, connect a CD drive and make sure that your "
        "user may read it (on most systems: membership of the group cdrom).");
}

QString noDriveLinkCaption() { return QStringLiteral("Click here for more information"); }

}  // namespace sonivex
