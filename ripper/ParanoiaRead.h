// The paranoia read mode: libcdio-paranoia's full correction (overlapped reads that are
// verified against each other, fixes of jitter, dropped and duplicated samples, re-reads of
// failed stretches) over our own block reader, so that drives, CD images and the tests'
// readers are read the same way.
//
// libcdio-paranoia asks its drive structure (cdrom_drive_t) for the table of contents through
// a libcdio handle and reads through the structure's read_audio function. The handle here is a
// table-of-contents-only image: a CUE sheet in a temporary folder built from the disc's table
// of contents, naming a sparse file of the disc's size that is never read; read_audio is
// routed to the block reader.
#pragma once
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <map>
#include <set>
#include <vector>

#include "SecureRead.h"
#include "modAKRip32.h"

namespace sonivex {

class ParanoiaSession {
public:
    // Re-reads of a stretch libcdio-paranoia makes before it gives up on it.
    static constexpr int kRetries = 20;
    // Reads of the block reader for one block handed out. Beyond it each block answers what two
    // reads of it gave when the budget ran out (silence where they failed or differed, and
    // then it counts as suspicious), so that libcdio-paranoia's comparisons agree and a drive
    // that never answers, or never answers the same twice, still comes to an end.
    static constexpr int kReadBudget = 200;

    ~ParanoiaSession();
    ParanoiaSession(const ParanoiaSession&) = delete;
    ParanoiaSession& operator=(const ParanoiaSession&) = delete;

    // A session over `reader` (whose blocks lie as `toc` says); nullptr with `error` set when
    // libcdio-paranoia cannot be set up.
    static std::unique_ptr<ParanoiaSession> open(CdBlockReader& reader, const CdToc& toc, QString* error);

    // Reads `count` blocks from `start` (the track starts at `trackStart`) into `out` and
    // records in `check` what was corrected and which samples are suspicious: "" or why not.
    [[nodiscard]] QString read(int32_t trackStart, int32_t start, int count, uint8_t* out, TrackReadCheck& check);

    const ParanoiaEvents& events() const { return events_; }

private:
    struct Handles;
    struct Hooks;  // libcdio-paranoia's read and event functions
    friend struct Hooks;
    ParanoiaSession() = default;
    [[nodiscard]] QString writeTocImage(const CdToc& toc, QString* cue);
    long readFor(void* buffer, int32_t begin, long blocks);
    void answerFrozen(int32_t block, uint8_t* out);
    void note(long position, int kind);
    [[nodiscard]] bool blockSettled(int32_t block, const uint8_t* samples);
    static void markSuspicious(TrackReadCheck& check, int64_t first, int64_t last);

    CdBlockReader* reader_ = nullptr;
    std::unique_ptr<Handles> handles_;
    QTemporaryDir folder_;
    ParanoiaEvents events_;
    int32_t next_ = -1;        // the block libcdio-paranoia hands out next (-1: not placed)
    int readsForBlock_ = 0;    // reader reads since the last block was handed out
    std::map<int32_t, std::vector<uint8_t>> frozen_;  // answers after the budget ran out
    std::set<int32_t> unsettled_;  // frozen blocks whose two reads failed or differed
    int32_t skippedFrom_ = -1;     // a stretch given up on starts at this block (-1: none)
    std::vector<uint8_t> scratch_;
};

}  // namespace sonivex
