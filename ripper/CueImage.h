// Disc images of CUE sheets: the sheet's FILE lines name the files that hold the audio
// (relative to the sheet), and CueImage reads whole 2352-byte blocks from those files only.
// Every file is checked like any outside input: a regular file, read with pread, and a read
// that comes up short is an error, never padded.
#pragma once
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "CueSheet.h"
#include "UniqueFd.h"

namespace sonivex {

// A disc image of a CUE sheet and the files it names. Disc addresses run through the files in
// the order the sheet names them.
class CueImage {
public:
    // Opens `cuePath` and every file it names; nothing with `error` naming the file and the
    // reason ("disc.cue: the file \"x.bin\" it names does not exist").
    [[nodiscard]] static std::unique_ptr<CueImage> open(const QString& cuePath, QString* error);

    const CueSheet& sheet() const { return sheet_; }
    // Track starts (disc addresses) in sheet order.
    QList<int32_t> trackStarts() const;
    // The first address after the last track.
    int32_t leadOut() const { return leadOut_; }
    // Reads `count` blocks from `start` into `buffer`: "" or why not (the file and the blocks
    // that it lacks).
    [[nodiscard]] QString read(int32_t start, int count, uint8_t* buffer) const;

private:
    struct Part {
        QString name;  // as the sheet names it
        UniqueFd fd;
        int32_t first = 0;    // disc address of the file's first block
        int32_t extent = 0;   // addresses the file spans (at least to its last track's start)
        int64_t bytes = 0;
    };
    CueImage() = default;
    QString cueName_;
    CueSheet sheet_;
    std::vector<Part> parts_;
    QList<int32_t> starts_;
    int32_t leadOut_ = 0;
};

}  // namespace sonivex
