/*
 * Opens a FLAC file through libFLAC's stream decoder and hands out its audio one decoded frame at
 * a time. open() checks the stream marker with a raw read, then gives the file to the decoder and
 * reads the metadata, whose callbacks fill the owner's info_ and comments_. next() steps the
 * decoder through processOne() until the write callback has left a frame in Decoder::samples. A
 * stream error recorded by the error callback leads to damaged(), and the end of the stream leads
 * to endOfStream(), which checks the sample count and the MD5 signature. Every failure goes
 * through fail(), which keeps the first reason and marks the source ended.
 */
#include "FlacSource.h"

#include <FLAC/stream_decoder.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "RegularFile.h"
#include "mainbas.h"

namespace sonivex {

namespace {

// Turns a decoder error status into the reason text; every status reads as damage, with the kind
// in brackets where the status names one.
QString errorReason(FLAC__StreamDecoderErrorStatus status) {
    switch (status) {
    case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC: return QStringLiteral("the stream is damaged (the frame sync was lost)");
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER: return QStringLiteral("the stream is damaged (a frame header is not valid)");
    case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH:
        return QStringLiteral("the stream is damaged (a frame's CRC does not match its data)");
    case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM:
        // Reserved values in a stream that began as FLAC: damage, as far as the user can tell.
        return QStringLiteral("the stream is damaged (it uses reserved values the decoder cannot parse)");
    default: return QStringLiteral("the stream is damaged");
    }
}

// True when the file begins with the FLAC stream marker, after an ID3v2 tag if it has one.
bool startsAsFlac(int fd) {
    // Ten bytes cover an ID3v2 header, so a file shorter than that is not taken as FLAC.
    unsigned char head[10] = {};
    if (::pread(fd, head, sizeof head, 0) != ssize_t(sizeof head)) return false;
    off_t at = 0;
    // An ID3v2 tag size is four bytes of seven bits each, counted after the 10-byte header: bytes
    // 00 00 02 01 give 2<<7 | 1 = 257, so the marker is looked for at offset 267.
    if (std::memcmp(head, "ID3", 3) == 0)
        at = 10 + (off_t(head[6] & 0x7F) << 21 | off_t(head[7] & 0x7F) << 14 | off_t(head[8] & 0x7F) << 7 | off_t(head[9] & 0x7F));
    char marker[4] = {};
    // Without a tag, the marker must sit at offset 0.
    return ::pread(fd, marker, 4, at) == 4 && std::memcmp(marker, "fLaC", 4) == 0;
}

}  // namespace

QString FlacInputError(const QString& path, const QString& reason) {
    return QStringLiteral("FLAC input error: cannot read %1: %2").arg(path, reason);
}

// Opens a full source just to read the stream information; a failed open, a rate of 0 or a header
// with no sample count gives 0.
double FlacSeconds(const QString& path) {
    FlacSource in(path);
    return in.open() && in.info().rate > 0 ? double(in.info().totalFrames) / in.info().rate : 0.0;
}

bool IsFlacPath(const QString& path) { return GetExtension(path) == QLatin1String("FLAC"); }

// The decoder and what its callbacks hand over: the metadata, the samples of the last frame
// (interleaved) and the first error the stream raised.
struct FlacSource::Decoder {
    // Made together with the struct; open() reports out of memory when this is null.
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    FlacSource* owner = nullptr;
    std::vector<int32_t> samples;
    int64_t frames = 0;  // in `samples`, per channel
    bool haveInfo = false;
    bool stuck = false;  // steps without audio and without reading on
    QString streamError;
    ~Decoder() {
        if (decoder) FLAC__stream_decoder_delete(decoder);  // closes the file
    }

    // Write callback: copies the per-channel planes of one frame into `samples` interleaved, so a
    // stereo frame of 4096 samples fills 8192 values as L0 R0 L1 R1 and so on. A frame whose
    // channel count or depth differs from STREAMINFO aborts decoding, because next() labels every
    // block with info_'s format.
    static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const buffer[], void* data) {
        auto* self = static_cast<Decoder*>(data);
        const FlacStreamInfo& info = self->owner->info_;
        const unsigned channels = frame->header.channels;
        if (int(channels) != info.channels || int(frame->header.bits_per_sample) != info.bits) {
            if (self->streamError.isEmpty()) self->streamError = QStringLiteral("the stream changes its format part-way");
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        const unsigned n = frame->header.blocksize;
        self->samples.resize(size_t(n) * channels);
        int32_t* out = self->samples.data();
        for (unsigned i = 0; i < n; ++i)
            for (unsigned c = 0; c < channels; ++c) *out++ = buffer[c][i];
        // next() and damaged() reset frames to 0 before stepping, so a nonzero value means this
        // step delivered a frame.
        self->frames = n;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    // Metadata callback: STREAMINFO always arrives here; open() asks the decoder to pass Vorbis
    // comments here as well.
    static void metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data) {
        auto* self = static_cast<Decoder*>(data);
        FlacSource& owner = *self->owner;
        if (block->type == FLAC__METADATA_TYPE_STREAMINFO) {
            const FLAC__StreamMetadata_StreamInfo& s = block->data.stream_info;
            // total_samples counts per channel and is 0 when the encoder did not know it.
            owner.info_ = {int(s.sample_rate), int(s.channels), int(s.bits_per_sample), int64_t(s.total_samples)};
            self->haveInfo = true;
        } else if (block->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
            const FLAC__StreamMetadata_VorbisComment& vc = block->data.vorbis_comment;
            for (FLAC__uint32 i = 0; i < vc.num_comments; ++i) {
                const QString entry =
                    QString::fromUtf8(reinterpret_cast<const char*>(vc.comments[i].entry), qsizetype(vc.comments[i].length));
                // Entries with no '=' or an empty name are dropped; the value keeps any further
                // '=', so "A=b=c" gives the name "A" and the value "b=c".
                const qsizetype eq = entry.indexOf(QLatin1Char('='));
                if (eq > 0) owner.comments_ << qMakePair(entry.left(eq), entry.mid(eq + 1));
            }
        }
    }

    // Keeps only the first error; next() checks streamError after every step and turns it into a
    // failure.
    static void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data) {
        auto* self = static_cast<Decoder*>(data);
        if (self->streamError.isEmpty()) self->streamError = errorReason(status);
    }
};

FlacSource::FlacSource(QString path) : path_(std::move(path)) {}
FlacSource::~FlacSource() = default;

// Keeps only the first reason, so a later failure cannot hide the cause, and sets ended_ so that
// next() returns false from then on.
bool FlacSource::fail(const QString& reason) {
    if (error_.isEmpty()) error_ = FlacInputError(path_, reason);
    ended_ = true;
    return false;
}

bool FlacSource::open() {
    QString reason;
    UniqueFd fd = openRegularFileDescriptor(path_, &reason);
    if (!fd) return fail(reason);
    // Checks the marker before handing the file to libFLAC, so a file of another kind fails with a
    // plain "not a FLAC file".
    if (!startsAsFlac(fd.get())) return fail(QStringLiteral("not a FLAC file"));
    struct stat st {};
    // The size bounds how many frameless steps processOne() allows; it stays 0 if fstat fails.
    if (::fstat(fd.get(), &st) == 0) fileBytes_ = st.st_size;
    decoder_ = std::make_unique<Decoder>();
    // The callbacks reach info_ and comments_ through this pointer.
    decoder_->owner = this;
    FLAC__StreamDecoder* d = decoder_->decoder;
    if (!d) return fail(QStringLiteral("out of memory"));
    // MD5 checking is switched on before init; its result comes from FLAC__stream_decoder_finish
    // in endOfStream().
    FLAC__stream_decoder_set_md5_checking(d, true);
    FLAC__stream_decoder_set_metadata_respond(d, FLAC__METADATA_TYPE_VORBIS_COMMENT);
    // fdopen wraps the same descriptor, so the UniqueFd gives it up once the FILE exists;
    // otherwise the descriptor would be closed twice.
    FILE* file = ::fdopen(fd.get(), "rb");
    if (!file) return fail(QStringLiteral("cannot open the file"));
    (void)fd.release();  // the decoder owns the file from here and closes it
    const FLAC__StreamDecoderInitStatus init =
        FLAC__stream_decoder_init_FILE(d, file, &Decoder::write, &Decoder::metadata, &Decoder::error, decoder_.get());
    if (init != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        std::fclose(file);
        return fail(QString::fromLatin1(FLAC__StreamDecoderInitStatusString[init]));
    }
    // The stream error text is used only when STREAMINFO never came and an error did; every other
    // failure here reads as not a FLAC file.
    if (!FLAC__stream_decoder_process_until_end_of_metadata(d) || !decoder_->haveInfo)
        return fail(decoder_->haveInfo || decoder_->streamError.isEmpty() ? QStringLiteral("not a FLAC file")
                                                                         : decoder_->streamError);
    // Rejects a STREAMINFO with no channels, no rate or a depth under 4 bits, since every block
    // that next() hands out carries these values.
    if (info_.channels < 1 || info_.rate <= 0 || info_.bits < 4) return fail(QStringLiteral("the stream information is not valid"));
    return true;
}

// Always returns false, even for a whole stream, and sets error_ only for a short stream or an MD5
// mismatch. For example, a header of 1000 samples with 900 decoded reports "ends after 900 of its
// 1000"; a header total of 0 skips the length check.
bool FlacSource::endOfStream() {
    ended_ = true;
    if (info_.totalFrames > 0 && decoded_ < info_.totalFrames)
        return fail(QStringLiteral("the stream ends after %1 of its %2 samples (the file is truncated)")
                        .arg(decoded_)
                        .arg(info_.totalFrames));
    // The MD5 check compares the whole stream's audio with the signature the encoder stored.
    if (!FLAC__stream_decoder_finish(decoder_->decoder))
        return fail(QStringLiteral("the decoded audio does not match the file's MD5 signature"));
    return false;
}

// One step of the decoder. Each step that yields no audio reads on, so steps in a row that
// stay at one position, or more such steps than the file has bytes, mean the decoder is going
// round in circles on damaged data.
bool FlacSource::processOne() {
    FLAC__StreamDecoder* d = decoder_->decoder;
    const bool ok = FLAC__stream_decoder_process_single(d);
    // A step that produced a frame counts as progress, so both counters start again.
    if (decoder_->frames > 0) {
        callsWithoutFrame_ = 0;
        stepsInPlace_ = 0;
        return ok;
    }
    FLAC__uint64 position = 0;
    // If the position cannot be read, it counts as moving on and resets stepsInPlace_.
    if (FLAC__stream_decoder_get_decode_position(d, &position) && position == lastPosition_)
        ++stepsInPlace_;
    else
        stepsInPlace_ = 0;
    lastPosition_ = position;
    // For a 1000-byte file, the 1065th frameless step since the last frame, or the 65th step in a
    // row at one position, marks the decoder stuck.
    if (++callsWithoutFrame_ > fileBytes_ + 64 || stepsInPlace_ > 64) {
        decoder_->stuck = true;
        return false;
    }
    return ok;
}

// A stream error: damage, or the end of a truncated file (the decoder then finds no further
// frame before the end of the file).
bool FlacSource::damaged() {
    const QString reason = decoder_->streamError;
    FLAC__StreamDecoder* d = decoder_->decoder;
    decoder_->frames = 0;
    // Decodes on until a frame arrives, a step fails or the stream ends; only an end with no frame
    // tells truncation apart from damage.
    while (decoder_->frames == 0 && processOne() &&
           FLAC__stream_decoder_get_state(d) != FLAC__STREAM_DECODER_END_OF_STREAM) {
    }
    const bool atEnd = decoder_->frames == 0 && FLAC__stream_decoder_get_state(d) == FLAC__STREAM_DECODER_END_OF_STREAM;
    // If the header promised 1000 samples and only 900 came before the error, the file was cut
    // short and is reported as truncated; otherwise the saved damage reason is reported.
    if (atEnd && info_.totalFrames > 0 && decoded_ < info_.totalFrames) return endOfStream();
    return fail(reason);
}

bool FlacSource::next(PcmBlock& block) {
    // ended_ is set by every failure and by the end, so later calls return false without touching
    // the decoder; a failed open may leave no decoder at all.
    if (ended_ || !decoder_) return false;
    FLAC__StreamDecoder* d = decoder_->decoder;
    decoder_->frames = 0;
    // Steps that read metadata or skip data yield no frame, so the loop runs until a frame, an
    // error or the end.
    while (decoder_->frames == 0) {
        const bool ok = processOne();
        // A recorded stream error takes precedence over the step's own result, so damage is named
        // by its kind rather than by the decoder state.
        if (!decoder_->streamError.isEmpty()) return damaged();
        if (!ok && decoder_->stuck) return fail(QStringLiteral("the stream is damaged (the decoder makes no progress)"));
        if (!ok) return fail(QString::fromLatin1(FLAC__StreamDecoderStateString[FLAC__stream_decoder_get_state(d)]));
        if (FLAC__stream_decoder_get_state(d) == FLAC__STREAM_DECODER_END_OF_STREAM && decoder_->frames == 0)
            return endOfStream();
    }
    // Counts samples per channel, matching totalFrames for the length check at the end.
    decoded_ += decoder_->frames;
    // The block points into Decoder::samples, which the next call overwrites; the samples keep the
    // stream's own depth.
    block = {decoder_->samples.data(), decoder_->frames, info_.rate, info_.channels, info_.bits};
    return true;
}

}  // namespace sonivex
