/*
 * Runs libcdio-paranoia over a CdBlockReader. open writes a CUE sheet and a sized data file from
 * the table of contents, opens them as the library's drive, and swaps the drive's read_audio for
 * Hooks::readAudio. Each read() call hands paranoia one block at a time, and only during that call
 * a thread-local pointer routes the library's read and event callbacks into this session's readFor
 * and note. readFor spends a per-block read budget before answering from frozen_ copies, while
 * note gathers counters and the first skipped block; read() uses both to mark frames suspicious in
 * the caller's TrackReadCheck.
 */
#include "ParanoiaRead.h"

#include <QFile>

#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "SecureRead.h"

namespace sonivex {

namespace {

// A frame is one stereo pair of 16-bit samples (4 bytes), so a 2352-byte block holds 588 frames.
constexpr int kFramesPerBlock = kCdBlockBytes / 4;

// The session reading on this thread: libcdio-paranoia's hooks carry no context of their own.
thread_local ParanoiaSession* t_reading = nullptr;

// Sets t_reading for one scope and puts back the earlier value on exit, so a read nested on the
// same thread restores the outer session.
class ReadingGuard {
public:
    explicit ReadingGuard(ParanoiaSession* session) : previous_(t_reading) { t_reading = session; }
    ~ReadingGuard() { t_reading = previous_; }
    ReadingGuard(const ReadingGuard&) = delete;
    ReadingGuard& operator=(const ReadingGuard&) = delete;

private:
    ParanoiaSession* previous_;
};

// "mm:ss:ff" of a block address, as CUE sheets write it.
QString cueTime(int32_t block) {
    // At 75 blocks a second, block 4537 is 60 seconds and 37 blocks, giving "01:00:37".
    return QStringLiteral("%1:%2:%3")
        .arg(block / 75 / 60, 2, 10, QLatin1Char('0'))
        .arg(block / 75 % 60, 2, 10, QLatin1Char('0'))
        .arg(block % 75, 2, 10, QLatin1Char('0'));
}

}  // namespace

struct ParanoiaSession::Handles {
    CdIo_t* cdio = nullptr;
    cdrom_drive_t* drive = nullptr;
    cdrom_paranoia_t* paranoia = nullptr;
    // Frees in reverse order of creation and skips any handle a failed open left null; the drive
    // is closed without freeing the libcdio handle, which is destroyed on its own afterwards.
    ~Handles() {
        if (paranoia) cdio_paranoia_free(paranoia);
        if (drive) cdio_cddap_close_no_free_cdio(drive);
        if (cdio) cdio_destroy(cdio);
    }
};

struct ParanoiaSession::Hooks {
    static long readAudio(cdrom_drive_t*, void* buffer, lsn_t begin, long blocks) {
        // Outside read() no session is set, and the read reports failure with -1; events arriving
        // then are dropped.
        return t_reading ? t_reading->readFor(buffer, begin, blocks) : -1;
    }
    static void event(long position, paranoia_cb_mode_t kind) {
        if (t_reading) t_reading->note(position, int(kind));
    }
};

ParanoiaSession::~ParanoiaSession() = default;

QString ParanoiaSession::writeTocImage(const CdToc& toc, QString* cue) {
    if (!folder_.isValid()) return QStringLiteral("libcdio-paranoia: no temporary folder for the table of contents: %1").arg(folder_.errorString());
    const QString bin = folder_.filePath(QStringLiteral("disc.bin"));
    *cue = folder_.filePath(QStringLiteral("disc.cue"));
    QFile b(bin);
    // The data file is only given the disc's length (lead-out blocks times the block size) and is
    // never written, since read_audio is redirected away from it.
    if (!b.open(QIODevice::WriteOnly) || !b.resize(int64_t(toc.leadOut) * kCdBlockBytes))
        return QStringLiteral("%1: %2").arg(bin, b.errorString());
    QString text = QStringLiteral("FILE \"disc.bin\" BINARY\n");
    // One TRACK entry per track with INDEX 01 at its start block, numbered from firstTrack;
    // firstTrack 1 with starts[0] 150 gives "TRACK 01 AUDIO" and "INDEX 01 00:02:00".
    for (int i = 0; i < toc.trackCount(); ++i)
        text += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 %2\n").arg(toc.firstTrack + i, 2, 10, QLatin1Char('0')).arg(cueTime(toc.starts[i]));
    QFile c(*cue);
    if (!c.open(QIODevice::WriteOnly) || c.write(text.toUtf8()) < 0 || !c.flush()) return QStringLiteral("%1: %2").arg(*cue, c.errorString());
    return {};
}

std::unique_ptr<ParanoiaSession> ParanoiaSession::open(CdBlockReader& reader, const CdToc& toc, QString* error) {
    quietCdio();
    std::unique_ptr<ParanoiaSession> s(new ParanoiaSession);
    s->reader_ = &reader;
    s->handles_ = std::make_unique<Handles>();
    Handles& h = *s->handles_;
    QString cue;
    // An empty table of contents is refused before any file is written; otherwise the error is
    // whatever writeTocImage returned, empty on success.
    if (toc.trackCount() == 0 || toc.leadOut <= 0) *error = QStringLiteral("libcdio-paranoia: the disc has no tracks");
    else *error = s->writeTocImage(toc, &cue);
    if (!error->isEmpty()) return nullptr;
    const QByteArray name = QFile::encodeName(cue);
    h.cdio = cdio_open_cue(name.constData());
    if (h.cdio) h.drive = cdio_cddap_identify_cdio(h.cdio, CDDA_MESSAGE_FORGETIT, nullptr);
    if (!h.drive || cdio_cddap_open(h.drive) != 0) {
        *error = QStringLiteral("libcdio-paranoia could not take the disc's table of contents (%1)").arg(cue);
        return nullptr;
    }
    // Every read goes to our reader, whose samples are little-endian.
    h.drive->read_audio = &Hooks::readAudio;
    h.drive->bigendianp = 0;
    h.paranoia = cdio_paranoia_init(h.drive);
    if (!h.paranoia) {
        *error = QStringLiteral("libcdio-paranoia could not be set up");
        return nullptr;
    }
    // Full correction with the never-skip bit cleared, so cdio_paranoia_read_limited gives up on a
    // stretch after kRetries re-reads and reports a skip rather than retrying without end.
    cdio_paranoia_modeset(h.paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    return s;
}

long ParanoiaSession::readFor(void* buffer, int32_t begin, long blocks) {
    if (blocks <= 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    if (!out) {
        // A read to move the drive (and empty its cache): the samples are not wanted.
        scratch_.resize(size_t(blocks) * kCdBlockBytes);
        out = scratch_.data();
    }
    // readsForBlock_ counts calls, not blocks, and read() zeroes it for each handed-out block;
    // within kReadBudget a failed reader read fails the whole request with -1, past it every block
    // comes from its frozen copy and the call succeeds.
    if (++readsForBlock_ <= kReadBudget) return reader_->read(begin, int(blocks), out).isEmpty() ? blocks : -1;
    for (long b = 0; b < blocks; ++b) answerFrozen(begin + int32_t(b), out + size_t(b) * kCdBlockBytes);
    return blocks;
}

void ParanoiaSession::answerFrozen(int32_t block, uint8_t* out) {
    auto it = frozen_.find(block);
    if (it == frozen_.end()) {
        // The first answer comes from two single-block reads; the second is skipped when the first
        // fails, and the bytes are kept only when both succeeded and agree, otherwise silence is
        // stored and the block counts as unsettled.
        std::vector<uint8_t> first(kCdBlockBytes), second(kCdBlockBytes);
        const bool same = reader_->read(block, 1, first.data()).isEmpty() && reader_->read(block, 1, second.data()).isEmpty() &&
                          first == second;
        if (!same) {
            std::fill(first.begin(), first.end(), uint8_t(0));
            unsettled_.insert(block);
        }
        // Stored once, so every later request for the block gets the same bytes and the library's
        // overlap comparisons agree.
        it = frozen_.emplace(block, std::move(first)).first;
    }
    std::memcpy(out, it->second.data(), kCdBlockBytes);
}

void ParanoiaSession::note(long position, int kind) {
    switch (paranoia_cb_mode_t(kind)) {
    case PARANOIA_CB_VERIFY: ++events_.verified; break;
    case PARANOIA_CB_FIXUP_EDGE:
    case PARANOIA_CB_FIXUP_ATOM:
    case PARANOIA_CB_FIXUP_DROPPED:
    case PARANOIA_CB_FIXUP_DUPED:
    case PARANOIA_CB_DRIFT: ++events_.fixed; break;
    case PARANOIA_CB_READERR: ++events_.readErrors; break;
    case PARANOIA_CB_SKIP: {
        // The position counts 16-bit values from the disc's start.
        ++events_.skipped;
        // CD_FRAMEWORDS is the 16-bit values of one block, so position 2352000 gives block 2000.
        const auto block = int32_t(position / CD_FRAMEWORDS);
        if (skippedFrom_ < 0 || block < skippedFrom_) skippedFrom_ = block;
        break;
    }
    default: break;
    }
}

// After libcdio-paranoia gave up on a stretch, its blocks count as suspicious until one agrees
// with a fresh read of the same block.
bool ParanoiaSession::blockSettled(int32_t block, const uint8_t* samples) {
    scratch_.resize(kCdBlockBytes);
    return reader_->read(block, 1, scratch_.data()).isEmpty() && std::memcmp(scratch_.data(), samples, kCdBlockBytes) == 0;
}

void ParanoiaSession::markSuspicious(TrackReadCheck& check, int64_t first, int64_t last) {
    // Counts last - first + 1 frames; a stretch starting right after the last one extends it, so
    // {0,587} followed by 588..1175 becomes {0,1175}.
    check.suspicious += last - first + 1;
    if (!check.stretches.isEmpty() && check.stretches.last().second == first - 1) check.stretches.last().second = last;
    else check.stretches.append({first, last});
}

QString ParanoiaSession::read(int32_t trackStart, int32_t start, int count, uint8_t* out, TrackReadCheck& check) {
    for (int k = 0; k < count; ++k) {
        const int32_t block = start + k;
        if (next_ != block) {
            cdio_paranoia_seek(handles_->paranoia, block, SEEK_SET);
            next_ = block;
        }
        readsForBlock_ = 0;
        const int16_t* samples = nullptr;
        {
            // The guard covers the library call alone, so t_reading points at this session only
            // while paranoia may call the hooks.
            ReadingGuard reading(this);
            samples = cdio_paranoia_read_limited(handles_->paranoia, &Hooks::event, kRetries);
        }
        if (!samples) return QStringLiteral("libcdio-paranoia could not read block %1").arg(block);
        uint8_t* to = out + size_t(k) * kCdBlockBytes;
        std::memcpy(to, samples, kCdBlockBytes);
        ++next_;
        // Suspicious when the frozen answer was unsettled, or when the block lies at or after a
        // skipped stretch and a fresh read disagrees; the first block that agrees clears
        // skippedFrom_, and later blocks are no longer checked.
        bool suspicious = unsettled_.count(block) > 0;
        if (skippedFrom_ >= 0 && block >= skippedFrom_) {
            if (blockSettled(block, to)) skippedFrom_ = -1;
            else suspicious = true;
        }
        if (suspicious) {
            // Frames count from the track's start: block trackStart + 2 covers frames 1176..1763.
            const int64_t first = int64_t(block - trackStart) * kFramesPerBlock;
            markSuspicious(check, first, first + kFramesPerBlock - 1);
        }
    }
    // events_ totals the whole session since open, not this call, and corrected only ever turns
    // on.
    check.paranoia = events_;
    check.corrected = check.corrected || events_.fixed > 0 || events_.readErrors > 0 || events_.skipped > 0;
    return {};
}

}  // namespace sonivex
