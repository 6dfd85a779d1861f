/*
 * Parses CUE sheet text with libcue into a CueSheet, then opens and reads the image files that the
 * sheet names. ParseCueSheet hands the text to libcue under a process-wide lock with stderr
 * silenced. It copies each track's file, start, mode and CD-Text and refuses sheets that image
 * reading could not handle. CD-Text fields are read through libcue's own cdtext_get, found by
 * dlsym, and decoded like other outside text. CueImage::open turns the checked sheet into parts
 * laid end to end by disc address, and read serves block ranges from them with pread.
 */
#include "CueSheet.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <libcue.h>

#include "CdInformation.h"
#include "RegularFile.h"

namespace sonivex {

namespace {

constexpr int kBlockBytes = 2352;

// Frees libcue's Cd with cd_delete whenever the unique_ptr lets it go, on every return path.
struct CdDeleter {
    void operator()(Cd* cd) const { cd_delete(cd); }
};

// libcue's parser keeps global state and reports syntax errors on stderr, where a hostile
// sheet's bytes would reach the terminal raw: one parse at a time, with stderr sent to
// /dev/null meanwhile.
class QuietStderr {
public:
    // Keeps a duplicate of the current stderr, then points descriptor 2 at /dev/null. If either
    // the duplicate or /dev/null cannot be had, stderr stays as it was.
    QuietStderr() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0 && saved_ >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        // Without a saved copy nothing was redirected, so there is nothing to restore.
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // A copy would restore and close the same saved descriptor twice.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

// A null pointer gives an empty text. Otherwise the text is UTF-8, or Latin-1 when invalid, with
// controls removed.
QString textOf(const char* s) {
    if (!s) return {};
    const QByteArray bytes(s);
    const QString utf8 = QString::fromUtf8(bytes);
    return WithoutControls(utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : utf8);
}

// libcdio, linked too, exports a function of the same name as libcue's cdtext_get: libcue's
// own is taken from libcue itself.
using CueTextGetter = const char* (*)(enum Pti, const Cdtext*);
CueTextGetter cueTextGetter() {
    // Looked up once and cached. RTLD_NOLOAD finds libcue only if it is already loaded; otherwise
    // the getter is null and every CD-Text field reads empty.
    static const CueTextGetter getter = [] {
        void* cue = ::dlopen("libcue.so.2", RTLD_NOW | RTLD_NOLOAD);
        return cue ? reinterpret_cast<CueTextGetter>(::dlsym(cue, "cdtext_get")) : nullptr;
    }();
    return getter;
}

QString cdText(const Cdtext* text, Pti field) {
    const CueTextGetter get = cueTextGetter();
    return text && get ? textOf(get(field, text)) : QString();
}

// Only modes whose sectors are stored as full 2352 bytes pass, the block size the image reader
// uses.
bool rawMode(TrackMode mode) { return mode == MODE_AUDIO || mode == MODE_MODE1_RAW || mode == MODE_MODE2_RAW; }

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

}  // namespace

std::optional<CueSheet> ParseCueSheet(const QByteArray& text, QString* error) {
    // The text goes to libcue as a C string, where a NUL would cut it short.
    if (text.contains('\0')) {
        *error = QStringLiteral("not a CUE sheet (it holds binary data)");
        return std::nullopt;
    }
    // Function-local static shared by every call, so parses from any thread never overlap.
    static std::mutex parser;
    std::unique_ptr<Cd, CdDeleter> cd;
    {
        std::lock_guard<std::mutex> lock(parser);
        QuietStderr quiet;
        // The lock and the redirect end before the result is examined.
        cd.reset(cue_parse_string(text.constData()));
    }
    if (!cd) {
        *error = QStringLiteral("not a valid CUE sheet");
        return std::nullopt;
    }
    CueSheet sheet;
    sheet.title = cdText(cd_get_cdtext(cd.get()), PTI_TITLE);
    sheet.performer = cdText(cd_get_cdtext(cd.get()), PTI_PERFORMER);
    const int count = cd_get_ntrack(cd.get());
    if (count <= 0) {
        *error = QStringLiteral("the CUE sheet lists no tracks");
        return std::nullopt;
    }
    // libcue numbers tracks from 1, and track numbers keep that numbering even when a track is
    // skipped.
    for (int i = 1; i <= count; ++i) {
        const Track* t = cd_get_track(cd.get(), i);
        if (!t) continue;
        CueTrack track;
        track.number = i;
        track.file = textOf(track_get_filename(t));
        // In blocks of 1/75 s; the bound 100*60*75 = 450,000 is 100 minutes.
        track.start = track_get_start(t);
        track.rawBlocks = rawMode(track_get_mode(t));
        track.title = cdText(track_get_cdtext(t), PTI_TITLE);
        track.performer = cdText(track_get_cdtext(t), PTI_PERFORMER);
        if (track.file.isEmpty()) {
            *error = QStringLiteral("track %1 has no FILE line before it").arg(i);
            return std::nullopt;
        }
        if (track.start < 0 || track.start > 100 * 60 * 75) {
            *error = QStringLiteral("track %1 has no valid INDEX 01").arg(i);
            return std::nullopt;
        }
        if (!track.rawBlocks) {
            *error = QStringLiteral("track %1 is a data track of short blocks; only 2352-byte blocks can be read").arg(i);
            return std::nullopt;
        }
        // Order is checked only within one file; a track in a new file starts again from that
        // file's own beginning.
        if (!sheet.tracks.isEmpty() && sheet.tracks.last().file == track.file && sheet.tracks.last().start > track.start) {
            *error = QStringLiteral("track %1 starts before track %2").arg(i).arg(i - 1);
            return std::nullopt;
        }
        sheet.tracks << track;
    }
    return sheet;
}

std::unique_ptr<CueImage> CueImage::open(const QString& cuePath, QString* error) {
    const QString cueName = QFileInfo(cuePath).fileName();
    QString reason;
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
        // Tracks that name the same file in a row share one part; a new name starts a part where
        // the last one ended.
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
            // Whole blocks only: a 10,000,000-byte file gives 4251 blocks, capped at INT32_MAX/4.
            part.extent = int32_t(std::min<int64_t>(part.bytes / kBlockBytes, INT32_MAX / 4));
            image->parts_.push_back(std::move(part));
        }
        Part& part = image->parts_.back();
        // A track that starts past the end of its file keeps its place; reading it fails.
        part.extent = std::max<int32_t>(part.extent, int32_t(t.start));
        image->starts_ << part.first + int32_t(t.start);
    }
    image->leadOut_ = image->parts_.back().first + image->parts_.back().extent;
    return image;
}

QList<int32_t> CueImage::trackStarts() const { return starts_; }

// Walks the range part by part, reading from each part as many blocks as it has left before moving
// to the next.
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
            // An interrupted pread is retried at the same position.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return QStringLiteral("%1: %2").arg(part->name, QString::fromLocal8Bit(std::strerror(errno)));
            if (n == 0) break;
            got += n;
        }
        if (got < want) {
            // The first block not read in full, counted from the disc address where this part's
            // read began.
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
