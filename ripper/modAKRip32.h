// CD access for the rip job and the CD tab: the drive list, one process-wide drive handle,
// the table of contents in its byte layout (big-endian block addresses), reads of whole
// 2352-byte blocks, and the error numbers with their texts. Drives are the system's optical
// drives and the CD images named in SONIVEX_CD_IMAGES; libcdio reads both.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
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

// A disc opened through libcdio: table of contents, block reads, eject. Owns the handle.
class CdDevice {
public:
    ~CdDevice();
    CdDevice(const CdDevice&) = delete;
    CdDevice& operator=(const CdDevice&) = delete;

    // Opens a device node or an image; nullptr when libcdio cannot open it. `error`
    // receives the error number (-10: not a CD device).
    static std::unique_ptr<CdDevice> open(const QString& path, int* error = nullptr);

    const QString& path() const { return path_; }
    bool isImage() const { return image_; }
    // Reads the table of contents; false when the disc has none (no disc, not audio).
    [[nodiscard]] bool readToc(CdToc* toc) const;
    // Reads `count` whole blocks from block `start` into `buffer` (count × 2352 bytes,
    // little-endian samples). False on a read error.
    [[nodiscard]] bool readBlocks(int32_t start, int count, uint8_t* buffer) const;
    // Opens the tray; images have none and report success.
    [[nodiscard]] CdEjectResult eject();

private:
    CdDevice() = default;
    void* cdio_ = nullptr;  // CdIo_t*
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
// its table of contents into the process-wide buffer. On failure shows "Get CD handle
// Error!" or "ReadTOC error!" and returns false.
[[nodiscard]] bool OpenCdDrive(int listPosition, const QList<CdDrive>& drives = ListCdDrives());
// The same for a drive given by path (a device node or image).
[[nodiscard]] bool OpenCdDrivePath(const QString& path);
void CloseCdDrive();
bool CdDriveOpen();
// The process-wide table-of-contents buffer of the open drive.
const QByteArray& TocBuffer();
const CdToc& OpenToc();
// Reads the blocks the request describes into its buffer; 1 on success, 0 on failure
// (GetAspiLibError then tells why).
[[nodiscard]] int ReadCDAudioLBA(ReadRequest& request);
// Number of the last error: 0, or -1 .. -15.
int GetAspiLibError();
// The text for an error number; "" for numbers outside 0 .. -15.
QString AspiErrorText(int number);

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
