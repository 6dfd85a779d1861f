// CD access for the rip job and the CD tab: the drive list, one process-wide drive handle,
// the table of contents in its byte layout (big-endian block addresses), reads of whole
// 2352-byte blocks through one reader interface, and the reasons of failures in words. Drives
// are the system's optical drives (libcdio) and the CD images named in SONIVEX_CD_IMAGES (CUE
// sheets and the files they name, CueImage.h).
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace sonivex {

inline constexpr int kCdBlockBytes = 2352;         // one CD frame: 588 stereo 16-bit samples
inline constexpr int kCdSamplesPerBlock = 1176;    // sample values (both channels) per block
inline constexpr int kCdChunkBlocks = 26;          // blocks per read
inline constexpr int kCdReadHeaderBytes = 24;      // read-request header before the samples
inline constexpr int kCdChunkBytes = kCdChunkBlocks * kCdBlockBytes;  // 61152

// One drive of the list: what the drive box shows and what is opened.
struct CdDrive {
    QString identification;  // vendor, model and revision, or the image's file name
    QString path;            // device node or image file
};

// The drives, in drive-box order. Every step ignores errors; a drive libcdio cannot open
// is left out.
QList<CdDrive> ListCdDrives();

// A disc's table of contents as addresses: track starts and the lead-out, in blocks.
struct CdToc {
    int firstTrack = 1;
    QList<int32_t> starts;  // one per track, in order
    int32_t leadOut = 0;

    int trackCount() const { return int(starts.size()); }
    // Blocks of the track at 1-based list position p (0 when out of range).
    int32_t trackBlocks(int p) const;
    // The layout of the table-of-contents buffer: 4-byte header (length, first, last),
    // 8 bytes per track and the lead-out entry, start address in bytes 4-7, MSB first.
    QByteArray toBytes() const;
};

// Start and end block (exclusive) of the track at list position p, read from a
// table-of-contents buffer. False when p is outside the table.
[[nodiscard]] bool TrackSpan(const QByteArray& tocBuffer, int p, int32_t* start, int32_t* end);

// How an eject ended.
enum class CdEjectResult {
    Ejected,
    Unsupported,   // the drive or its driver cannot eject on command
    NotPermitted,  // the user may not control the drive
    Busy,          // the disc is in use (mounted or read by another program)
    Failed,        // anything else: locked tray, drive gone
};
// The result of libcdio's answer `driverCode` to an eject, with the system's error number.
CdEjectResult EjectResultOf(int driverCode, int systemError);

// Whatever CD blocks are read from: a drive, an image, or a stand-in of the tests (one that
// injects read errors or jitter around another reader).
class CdBlockReader {
public:
    virtual ~CdBlockReader() = default;
    // Reads `count` whole blocks from block `start` into `buffer` (count × 2352 bytes,
    // little-endian samples): "" or why not, in words. A short read is a failure.
    [[nodiscard]] virtual QString read(int32_t start, int count, uint8_t* buffer) = 0;
};

class CueImage;

// A disc in a drive (libcdio) or a CUE image: table of contents, block reads, eject. Owns the
// handle.
class CdDevice final : public CdBlockReader {
public:
    ~CdDevice() override;
    CdDevice(const CdDevice&) = delete;
    CdDevice& operator=(const CdDevice&) = delete;

    // Opens a device node or an image; nullptr when it cannot be opened, with `reason` (in
    // words, naming the file) set.
    static std::unique_ptr<CdDevice> open(const QString& path, QString* reason = nullptr);

    const QString& path() const { return path_; }
    bool isImage() const { return image_; }
    // Reads the table of contents; false when the disc has none (no disc, not audio).
    [[nodiscard]] bool readToc(CdToc* toc) const;
    // Reads `count` whole blocks from block `start` into `buffer` (count × 2352 bytes,
    // little-endian samples). False on a read error.
    [[nodiscard]] bool readBlocks(int32_t start, int count, uint8_t* buffer) { return read(start, count, buffer).isEmpty(); }
    [[nodiscard]] QString read(int32_t start, int count, uint8_t* buffer) override;
    // The image's sheet, or nullptr for a drive.
    const CueImage* image() const { return cue_.get(); }
    // CD-Text of the disc (of a drive through libcdio, of an image from its sheet): album,
    // performer and titles; `found` false when the disc has none.
    struct CdText {
        bool found = false;
        QString album, performer;
        QStringList titles;
    };
    CdText cdText() const;
    // Opens the tray; images have none and report success.
    [[nodiscard]] CdEjectResult eject();

private:
    CdDevice() = default;
    void* cdio_ = nullptr;  // CdIo_t*
    std::unique_ptr<CueImage> cue_;
    QString path_;
    bool image_ = false;
};

// --- the process-wide handle of the rip job ---

// The read request: 24-byte header followed by the sample buffer.
struct ReadRequest {
    uint32_t startBlock = 0;
    uint32_t blockCount = 0;
    uint32_t capacity = 0;     // bytes of sample buffer
    uint32_t returned = 0;     // bytes read
    uint32_t status = 0;
    uint32_t startOffset = 0;
    uint8_t* buffer = nullptr;  // the samples behind the header
};

// Closes an earlier handle, opens drive `listPosition` (0-based) of ListCdDrives(), reads
// its table of contents into the process-wide buffer. On failure shows why (CdErrorText())
// and returns false.
[[nodiscard]] bool OpenCdDrive(int listPosition, const QList<CdDrive>& drives = ListCdDrives());
// The same for a drive given by path (a device node or image); `tell` false: the failure is
// not shown (the caller says it, as the command line does).
[[nodiscard]] bool OpenCdDrivePath(const QString& path, bool tell = true);
void CloseCdDrive();
bool CdDriveOpen();
// The process-wide table-of-contents buffer of the open drive.
const QByteArray& TocBuffer();
const CdToc& OpenToc();
// The CD-Text of the open disc (none without a drive).
CdDevice::CdText OpenCdText();
// The reader of the open drive: the drive itself, or what WrapCdReader put around it.
// nullptr without an open drive.
CdBlockReader* OpenCdReader();
// Puts a reader around the open drive's (until the drive is closed): the tests' read errors
// and jitter. `wrap` receives the reader in use.
void WrapCdReader(const std::function<std::unique_ptr<CdBlockReader>(CdBlockReader& inner)>& wrap);
// Reads the blocks the request describes into its buffer; 1 on success, 0 on failure
// (GetAspiLibError and CdErrorText then tell why).
[[nodiscard]] int ReadCDAudioLBA(ReadRequest& request);
// Number of the last error: 0 or one of the kCdErr values.
int GetAspiLibError();
// Why the last open or read failed, in words ("" after a success).
QString CdErrorText();

// Error numbers the layer sets.
enum : int {
    kCdErrNone = 0,
    kCdErrNoLayer = -1,
    kCdErrReadFailed = -4,
    kCdErrBufferTooSmall = -6,
    kCdErrInvalidHandle = -7,
    kCdErrNotCdDevice = -10,
};

// The notice shown once when no drive can be read.
QString noDriveNoticeText();
QString noDriveLinkCaption();

// Sends libcdio's diagnostics to nowhere (they would go to stderr). Called by every entry.
void quietCdio();

}  // namespace sonivex
