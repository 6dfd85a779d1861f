/*
 * Writes FLAC files through libFLAC and edits their Vorbis comments. FlacSink is a PcmSink whose
 * encoder is created only by the first take or takeBlock, from that data's rate, channels and
 * depth; later data must keep the same shape, and finish closes the file. The encoder reserves
 * padding that later comment writing can use. UpdateFlacComments merges new values with the stored
 * ones and rewrites a copy made through SafeOutput. ReadFlacComments lists the name=value pairs.
 * The compression level comes from the settings store unless one is given.
 */
#include "FlacFile.h"

#include <QFile>

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <vector>

#include "RegularFile.h"
#include "Registry.h"
#include "SafeOutput.h"

namespace sonivex {

namespace {

constexpr int kDefaultLevel = 5;
constexpr unsigned kTagRoom = 8192;  // padding kept for the comments the tag step writes
constexpr int64_t kChunkFrames = 4096;

// These deleters let unique_ptr release the libFLAC chain and iterator on every early return.
struct ChainDeleter {
    void operator()(FLAC__Metadata_Chain* c) const { FLAC__metadata_chain_delete(c); }
};
struct IteratorDeleter {
    void operator()(FLAC__Metadata_Iterator* i) const { FLAC__metadata_iterator_delete(i); }
};
using Chain = std::unique_ptr<FLAC__Metadata_Chain, ChainDeleter>;
using Iterator = std::unique_ptr<FLAC__Metadata_Iterator, IteratorDeleter>;

QString chainError(const QString& path, FLAC__Metadata_Chain* chain) {
    const FLAC__Metadata_ChainStatus status = FLAC__metadata_chain_status(chain);
    QString reason;
    switch (status) {
    case FLAC__METADATA_CHAIN_STATUS_NOT_A_FLAC_FILE: reason = QStringLiteral("not a FLAC file"); break;
    case FLAC__METADATA_CHAIN_STATUS_BAD_METADATA: reason = QStringLiteral("its metadata is damaged"); break;
    case FLAC__METADATA_CHAIN_STATUS_ERROR_OPENING_FILE: reason = QStringLiteral("the file cannot be opened"); break;
    case FLAC__METADATA_CHAIN_STATUS_READ_ERROR: reason = QStringLiteral("the file cannot be read"); break;
    // Other statuses use libFLAC's own status string; the four above get plain wording.
    default: reason = QString::fromLatin1(FLAC__Metadata_ChainStatusString[status]);
    }
    return QStringLiteral("cannot write the tags of %1: %2").arg(path, reason);
}

}  // namespace

int StoredFlacLevel() {
    bool ok = false;
    const int level = Registry::ReadText(kSettingsKey, QStringLiteral("FLAC_Level")).toInt(&ok);
    // A missing, non-numeric or out-of-range stored level (outside 0 to 8) gives level 5.
    return ok && level >= 0 && level <= 8 ? level : kDefaultLevel;
}

void StoreFlacLevel(int level) { Registry::WriteSetting(QStringLiteral("FLAC_Level"), QStringLiteral("FLAC_Level"), QString::number(level)); }

struct FlacSink::Encoder {
    // Both libFLAC objects are created with the struct and may be null if allocation fails; start
    // checks for that, and the destructor frees whichever exist.
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    FLAC__StreamMetadata* padding = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING);
    // This conversion buffer for 16-bit input is reused, holding one chunk of at most 4096 frames.
    std::vector<FLAC__int32> samples;
    ~Encoder() {
        if (encoder) FLAC__stream_encoder_delete(encoder);
        if (padding) FLAC__metadata_object_delete(padding);
    }
};

// A negative level means the stored level is read now, once per sink.
FlacSink::FlacSink(QString path, int level) : path_(std::move(path)), level_(level < 0 ? StoredFlacLevel() : level) {}
FlacSink::~FlacSink() = default;

// The file is made with the encoder, at the first sample (whose rate and channels it takes).
bool FlacSink::open() { return true; }

QString FlacSink::encoderError() const {
    const FLAC__StreamEncoderState state = FLAC__stream_encoder_get_state(encoder_->encoder);
    return QStringLiteral("cannot write %1: %2").arg(path_, QString::fromLatin1(FLAC__StreamEncoderStateString[state]));
}

bool FlacSink::start(int rate, int channels, int bits) {
    // The channels and depth are recorded here, so take and takeBlock compare later data against
    // them.
    encoder_ = std::make_unique<Encoder>();
    channels_ = channels;
    bits_ = bits;
    FLAC__StreamEncoder* e = encoder_->encoder;
    if (!e || !encoder_->padding || channels < 1 || channels > 8 || rate <= 0) {
        error_ = QStringLiteral("cannot write %1: FLAC takes 1 to 8 channels").arg(path_);
        return false;
    }
    if (bits < 4 || bits > 24) {
        error_ = QStringLiteral("cannot write %1: the FLAC writer takes 4 to 24-bit samples, not %2-bit").arg(path_).arg(bits);
        return false;
    }
    // The padding block is the only metadata handed to the encoder, reserving room in the new file
    // for the comments written afterwards.
    encoder_->padding->length = kTagRoom;
    FLAC__StreamMetadata* blocks[] = {encoder_->padding};
    // The setters run before init, and the && chain stops at the first one that fails.
    const bool set = FLAC__stream_encoder_set_channels(e, unsigned(channels)) && FLAC__stream_encoder_set_bits_per_sample(e, unsigned(bits)) &&
                     FLAC__stream_encoder_set_sample_rate(e, unsigned(rate)) &&
                     FLAC__stream_encoder_set_compression_level(e, unsigned(level_)) &&
                     FLAC__stream_encoder_set_metadata(e, blocks, 1);
    if (!set) {
        error_ = encoderError();
        return false;
    }
    const QByteArray name = QFile::encodeName(path_);
    // libFLAC creates the file here, at the path in local 8-bit encoding, with no progress
    // callback.
    const FLAC__StreamEncoderInitStatus init = FLAC__stream_encoder_init_file(e, name.constData(), nullptr, nullptr);
    if (init != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
        // An encoder error has a more specific state text, so that text is used; other init
        // statuses use their own string.
        error_ = init == FLAC__STREAM_ENCODER_INIT_STATUS_ENCODER_ERROR
                     ? encoderError()
                     : QStringLiteral("cannot write %1: %2").arg(path_, QString::fromLatin1(FLAC__StreamEncoderInitStatusString[init]));
        return false;
    }
    return true;
}

bool FlacSink::take(const char* pcm, int64_t bytes, int rate, int channels) {
    // Raw PCM through take is always treated as 16-bit; the first call fixes the rate and the
    // channels.
    if (!encoder_ && !start(rate, channels, 16)) return false;
    if (bits_ != 16) {
        error_ = QStringLiteral("cannot write %1: the samples change their depth part-way").arg(path_);
        return false;
    }
    taken_ += bytes;
    const auto* s = reinterpret_cast<const int16_t*>(pcm);
    // Bytes become frames this way: 65536 bytes of 16-bit stereo are 65536 / 2 / 2 = 16384 frames,
    // sent as four chunks of 4096.
    int64_t frames = bytes / 2 / channels_;
    while (frames > 0) {
        const int64_t n = std::min(frames, kChunkFrames);
        encoder_->samples.resize(size_t(n * channels_));
        // libFLAC takes interleaved FLAC__int32 values, so each 16-bit sample is widened into the
        // buffer with its sign kept.
        for (size_t i = 0; i < encoder_->samples.size(); ++i) encoder_->samples[i] = s[i];
        if (!FLAC__stream_encoder_process_interleaved(encoder_->encoder, encoder_->samples.data(), unsigned(n))) {
            error_ = encoderError();
            return false;
        }
        s += n * channels_;
        frames -= n;
    }
    return true;
}

bool FlacSink::takeBlock(const PcmBlock& block) {
    if (!encoder_ && !start(block.rate, block.channels, block.bits)) return false;
    if (block.bits != bits_ || block.channels != channels_) {
        error_ = QStringLiteral("cannot write %1: the samples change their format part-way").arg(path_);
        return false;
    }
    // Bytes are counted at whole bytes per sample: 1000 frames of 24-bit stereo add 1000 × 2 × 3 =
    // 6000.
    taken_ += block.frames * block.channels * ((block.bits + 7) / 8);
    // The block's samples are passed straight to libFLAC, with no conversion buffer.
    if (FLAC__stream_encoder_process_interleaved(encoder_->encoder, block.samples, unsigned(block.frames))) return true;
    error_ = encoderError();
    return false;
}

bool FlacSink::finish() {
    // No encoder means no sample ever arrived, so there is no file to finish.
    if (!encoder_) {
        error_ = QStringLiteral("no audio to encode into %1").arg(path_);
        return false;
    }
    if (FLAC__stream_encoder_finish(encoder_->encoder)) return true;
    error_ = encoderError();
    return false;
}

QString WriteFlacComments(const QString& path, const VorbisComments& comments) {
    Chain chain(FLAC__metadata_chain_new());
    const QByteArray name = QFile::encodeName(path);
    if (!chain) return QStringLiteral("cannot write the tags of %1: out of memory").arg(path);
    // All metadata blocks of the file are read into the chain.
    if (!FLAC__metadata_chain_read(chain.get(), name.constData())) return chainError(path, chain.get());
    Iterator it(FLAC__metadata_iterator_new());
    FLAC__metadata_iterator_init(it.get(), chain.get());
    // Earlier comments go; the new block follows the stream information.
    do {
        // The block is deleted with padding left in its place, and the iterator then stands on the
        // block before, so the loop still visits every block.
        if (FLAC__metadata_iterator_get_block_type(it.get()) == FLAC__METADATA_TYPE_VORBIS_COMMENT)
            FLAC__metadata_iterator_delete_block(it.get(), true);
    } while (FLAC__metadata_iterator_next(it.get()));
    FLAC__StreamMetadata* block = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    for (const auto& [field, value] : comments) {
        // Empty values are left out, so a field with an empty value is dropped.
        if (value.isEmpty()) continue;
        FLAC__StreamMetadata_VorbisComment_Entry entry;
        const QByteArray f = field.toUtf8(), v = value.toUtf8();
        if (!FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, f.constData(), v.constData()) ||
            !FLAC__metadata_object_vorbiscomment_append_comment(block, entry, false)) {
            FLAC__metadata_object_delete(block);
            return QStringLiteral("cannot write the tags of %1: the field %2 is not valid").arg(path, field);
        }
    }
    // Re-initialised, the iterator stands on the first block, the stream information, so the
    // comments go right after it.
    FLAC__metadata_iterator_init(it.get(), chain.get());
    // On success the chain owns the block; only on failure must it be freed here.
    if (!FLAC__metadata_iterator_insert_block_after(it.get(), block)) {
        FLAC__metadata_object_delete(block);
        return chainError(path, chain.get());
    }
    // Gathers the padding, including what the deleted comments left, into one block at the end,
    // where the write can use it.
    FLAC__metadata_chain_sort_padding(chain.get());
    // With use_padding true, libFLAC may fit the metadata into the padding instead of rewriting
    // the whole file; file times are not preserved.
    if (!FLAC__metadata_chain_write(chain.get(), true, false)) return chainError(path, chain.get());
    return QString();
}

QString UpdateFlacComments(const QString& path, const VorbisComments& values) {
    QFile in;
    QString error;
    // The source is opened first, both as a check and as the stream the copy reads from.
    if (!openRegularFile(in, path, &error)) return error;
    VorbisComments comments = ReadFlacComments(path);
    const auto named = [&values](const QString& name) {
        for (const auto& [n, v] : values)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    // Every stored field named in values is removed, compared without case, even when its new
    // value is empty; an empty value is how a field is deleted.
    comments.removeIf([&](const QPair<QString, QString>& c) { return named(c.first); });
    for (const auto& [n, v] : values)
        if (!v.isEmpty()) comments << qMakePair(n.toUpper(), v);

    SafeOutput out(path);
    if (!out.create(&error)) return error;
    QFile copy(out.temporaryPath());
    if (!copy.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write %1: %2").arg(out.temporaryPath(), copy.errorString());
    while (!in.atEnd()) {
        // The file is copied in 1 MiB pieces; an empty read before the end counts as a failure.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || copy.write(chunk) != chunk.size())
            return QStringLiteral("cannot write %1: %2").arg(out.temporaryPath(), copy.errorString());
    }
    // The copy takes the source's permissions, since it is the file that commit puts in the
    // source's place.
    copy.setPermissions(in.permissions());
    if (!copy.flush()) return QStringLiteral("cannot write %1: %2").arg(out.temporaryPath(), copy.errorString());
    copy.close();
    // Errors name the temporary file, so its path is swapped for the real one; returning here
    // leaves the SafeOutput uncommitted.
    if (QString failed = WriteFlacComments(out.temporaryPath(), comments); !failed.isEmpty()) return failed.replace(out.temporaryPath(), path);
    return out.commit(true);
}

VorbisComments ReadFlacComments(const QString& path) {
    VorbisComments out;
    FLAC__StreamMetadata* tags = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // A file that cannot be read, or that has no comment block, gives an empty list.
    if (!FLAC__metadata_get_tags(name.constData(), &tags) || !tags) return out;
    const FLAC__StreamMetadata_VorbisComment& vc = tags->data.vorbis_comment;
    for (FLAC__uint32 i = 0; i < vc.num_comments; ++i) {
        const QString entry = QString::fromUtf8(reinterpret_cast<const char*>(vc.comments[i].entry), int(vc.comments[i].length));
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // Entries split at the first "=": "TITLE=a=b" gives ("TITLE", "a=b"). Entries without "="
        // or with an empty name are skipped.
        if (eq > 0) out << qMakePair(entry.left(eq), entry.mid(eq + 1));
    }
    // FLAC__metadata_get_tags hands over a copy that the caller must free.
    FLAC__metadata_object_delete(tags);
    return out;
}

}  // namespace sonivex
