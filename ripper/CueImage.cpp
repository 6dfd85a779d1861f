/*
 * Opens a CUE sheet's disc image and reads raw 2352-byte blocks from it by disc address. open
 * reads and parses the sheet, then opens each file it names, in order, as one part. Parts are laid
 * end to end: each part's first address is where the previous part ended. A part's extent is its
 * count of whole blocks, or its last track's start if that is larger. read maps an address range
 * onto these parts and fills the buffer with pread, returning an error text rather than padding
 * short data.
 */
#include "CueImage.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "RegularFile.h"

namespace sonivex {

namespace {

constexpr int kBlockBytes = 2352;

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

}  // namespace

std::unique_ptr<CueImage> CueImage::open(const QString& cuePath, QString* error) {
    const QString cueName = QFileInfo(cuePath).fileName();
    QString reason;
    // The size limit applies before parsing; the reason from readRegularFile is passed on as it
    // stands.
    const std::optional<QByteArray> text = readRegularFile(cuePath, kMaxCueSheetBytes, &reason);
    if (!text) {
        *error = reason;
        return nullptr;
    }
    std::optional<CueSheet> sheet = ParseCueSheet(*text, &reason);
    if (!sheet) {
        *error = cueName + QStringLiteral(": ") + reason;
        return nullptr;
    }
    std::unique_ptr<CueImage> image(new CueImage);
    image->cueName_ = cueName;
    image->sheet_ = *sheet;
    const QDir folder = QFileInfo(cuePath).absoluteDir();
    int32_t address = 0;
    for (const CueTrack& t : image->sheet_.tracks) {
        // Consecutive tracks in one file share a part; a file named again after another file
        // starts a new part.
        if (image->parts_.empty() || image->parts_.back().name != t.file) {
            if (!image->parts_.empty()) address = image->parts_.back().first + image->parts_.back().extent;
            Part part;
            part.name = t.file;
            part.first = address;
            const QString path = folder.absoluteFilePath(t.file);
            if (!PathEntryExists(path)) {
                *error = QStringLiteral("%1: the file %2 it names does not exist").arg(cueName, quoted(t.file));
                return nullptr;
            }
            part.fd = openRegularFileDescriptor(path, &reason);
            struct stat st {};
            if (!part.fd || ::fstat(part.fd.get(), &st) != 0) {
                *error = QStringLiteral("%1: the file %2 it names cannot be read: %3").arg(cueName, quoted(t.file), reason);
                return nullptr;
            }
            part.bytes = st.st_size;
            // Bytes short of a whole block are dropped: a 10,000,000-byte file gives 4251 blocks.
            // The extent is also capped at INT32_MAX/4.
            part.extent = int32_t(std::min<int64_t>(part.bytes / kBlockBytes, INT32_MAX / 4));
            image->parts_.push_back(std::move(part));
        }
        Part& part = image->parts_.back();
        // A track that starts past the end of its file keeps its place; reading it fails.
        part.extent = std::max<int32_t>(part.extent, int32_t(t.start));
        // Disc address of the track: where its part begins plus its start within that file.
        image->starts_ << part.first + int32_t(t.start);
    }
    image->leadOut_ = image->parts_.back().first + image->parts_.back().extent;
    return image;
}

QList<int32_t> CueImage::trackStarts() const { return starts_; }

// Each pass finds the part that holds `at`, reads what that part has left of the range, and moves
// on. With parts [0,1000) and [1000,3000), start 990 and count 20 read 10 blocks from the first
// file at byte 990*2352, then 10 from the second at byte 0.
QString CueImage::read(int32_t start, int count, uint8_t* buffer) const {
    int32_t at = start;
    const int32_t end = start + count;
    while (at < end) {
        const Part* part = nullptr;
        for (const Part& p : parts_)
            if (at >= p.first && at < p.first + p.extent) part = &p;
        if (!part) return QStringLiteral("%1: block %2 lies outside the image").arg(cueName_).arg(at);
        const int32_t take = std::min(end, part->first + part->extent) - at;
        const int64_t offset = int64_t(at - part->first) * kBlockBytes;
        const int64_t want = int64_t(take) * kBlockBytes;
        uint8_t* to = buffer + int64_t(at - start) * kBlockBytes;
        int64_t got = 0;
        while (got < want) {
            const ssize_t n = ::pread(part->fd.get(), to + got, size_t(want - got), off_t(offset + got));
            // An interrupted read is retried at the same position.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return QStringLiteral("%1: %2").arg(part->name, QString::fromLocal8Bit(std::strerror(errno)));
            // pread returns 0 at end of file; the shortfall is reported below.
            if (n == 0) break;
            got += n;
        }
        if (got < want) {
            // A partly read block counts as missing.
            const int32_t missing = at + int32_t(got / kBlockBytes);
            return QStringLiteral("%1 ends before block %2 of the disc: the image is shorter than its CUE sheet says")
                .arg(part->name)
                .arg(missing);
        }
        at += take;
    }
    return {};
}

}  // namespace sonivex
