// FLAC output through libFLAC: a PcmSink that encodes PCM as it comes (with room
// reserved for the tags), the stored compression level, and the Vorbis comments written into
// a finished file.
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <memory>

#include "PcmSink.h"

namespace sonivex {

// The stored "FLAC_Level" (0 fastest .. 8 smallest), 5 when none is stored or it is out of range.
int StoredFlacLevel();
void StoreFlacLevel(int level);

class FlacSink final : public PcmSink {
public:
    // `level`: the compression level; -1 takes the stored one.
    explicit FlacSink(QString path, int level = -1);
    ~FlacSink() override;
    bool open() override;
    bool take(const char* pcm, int64_t bytes, int rate, int channels) override;
    // Encodes the block at its own depth (a 24-bit source stays 24-bit).
    bool takeBlock(const PcmBlock& block) override;
    bool finish() override;
    int64_t taken() const override { return taken_; }

private:
    [[nodiscard]] bool start(int rate, int channels, int bits);
    QString encoderError() const;

    struct Encoder;
    QString path_;
    int level_;
    std::unique_ptr<Encoder> encoder_;
    int channels_ = 0;
    int bits_ = 16;
    int64_t taken_ = 0;
};

// Vorbis comments as name and value ("TITLE", "TRACKNUMBER", ...).
using VorbisComments = QList<QPair<QString, QString>>;
// Replaces the Vorbis comments of the FLAC file `path` with `comments`: "" or why not.
[[nodiscard]] QString WriteFlacComments(const QString& path, const VorbisComments& comments);
// Sets the comments named in `values` (any letter case; an empty value removes the name) and
// keeps the others. The file is rewritten beside itself and moved into place, so a failed
// write leaves it as it was. "" or why not.
[[nodiscard]] QString UpdateFlacComments(const QString& path, const QList<QPair<QString, QString>>& values);
// The Vorbis comments of `path` (for checks); empty when it has none or is no FLAC file.
VorbisComments ReadFlacComments(const QString& path);

}  // namespace sonivex
