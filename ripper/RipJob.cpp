/*
 * Rips disc tracks to WAV, MP3 or FLAC files as a row job. A TrackReader per track reads through a
 * SecureReader in chunks, feeding the AccurateRip sums and the peak, and readTrack loops over the
 * chunks with bars and the stop question, passing each to a format's consumer. Two process-wide
 * values tie the steps together: readSetup(), whose mode and offset RunRipJob sets for every
 * TrackReader and whose last check a TrackReader's destructor fills for RipRows::step to read
 * after the step returns, and lastLog(), which RunRipJob's wrapped callbacks fill track by track.
 */
#include "RipJob.h"

#include <QFileInfo>

#include <functional>
#include <vector>

#include "EncoderSettings.h"
#include "FlacFile.h"
#include "Mp3Encoder.h"
#include "cMP3Info.h"
#include "clsFileIo.h"
#include "mainbas.h"
#include "AccurateRip.h"
#include "MusicBrainz.h"
#include "SecureRead.h"
#include "modAKRip32.h"

#include <optional>

namespace sonivex {

QString ripFinishText(const RipJobResult& r) { return r.finishText(kFinishRipping, QStringLiteral("ripped")); }

// Default options name by TrackNumber, so the result is the folder, "trackNN" and the lower-cased
// extension.
QString RipOutputName(const QString& folder, int position, OutputFormat format) {
    RipOptions options;
    options.outputFolder = folder;
    options.format = format;
    return RipOutputName(options, position);
}

QString RipOutputName(const RipOptions& o, int position) {
    return AddBackslash(o.outputFolder) + RipBaseName(o.naming, o.cdInfo, position) + QLatin1Char('.') +
           OutputExtension(o.format).toLower();
}

QString ripReadyText(int trackCount) { return QStringLiteral("Total %1 CD Tracks, ready to rip...").arg(trackCount); }
QString stopQuestionRipping() { return QStringLiteral("Really want to stop ripping?"); }

namespace {

// How the running rip reads (set by RunRipJob; the step functions alone read as the
// defaults say) and how the last track's reads went.
struct ReadSetup {
    CdReadMode mode = CdReadMode::Secure;
    int offset = 0;
    // Left empty for a track that got no SecureReader, since the destructor writes a check only
    // when one was made.
    TrackReadCheck last;
};
ReadSetup& readSetup() {
    // One instance for the process: RunRipJob sets mode and offset and nothing resets them, so
    // later step calls read the same way.
    static ReadSetup s;
    return s;
}

// Reads a track chunk by chunk through the open drive's reader in the rip's read mode.
class TrackReader {
public:
    explicit TrackReader(int position) : buffer_(kCdChunkBytes, 0) {
        // Valid only with an open drive, a span found for the position and an end not before its
        // start; the previous track's check is cleared either way.
        valid_ = CdDriveOpen() && TrackSpan(TocBuffer(), position, &next_, &end_) && end_ >= next_;
        start_ = next_;
        readSetup().last = {};
        if (!valid_) return;
        secure_.emplace(*OpenCdReader(), readSetup().mode, readSetup().offset, OpenToc());
        // The sum gets the track's length in frames (588 per block) and whether this is the disc's
        // first or last track.
        accurateRip_.emplace(int64_t(end_ - start_) * 588, position == 1, position == OpenToc().trackCount());
    }
    ~TrackReader() {
        if (!secure_) return;
        // Runs when the step function returns, however the read ended, so a cancelled or failed
        // track still reports its check, AccurateRip sums and peak.
        TrackReadCheck check = secure_->check();
        check.accurateRipV1 = accurateRip_->v1();
        check.accurateRipV2 = accurateRip_->v2();
        check.peak = peak_;
        readSetup().last = check;
    }
    TrackReader(const TrackReader&) = delete;
    TrackReader& operator=(const TrackReader&) = delete;
    bool valid() const { return valid_; }
    int32_t blocks() const { return end_ - start_; }
    // The share of the track read so far, 0..1.
    double fraction() const { return end_ > start_ ? double(next_ - start_) / (end_ - start_) : 1.0; }
    bool finished() const { return next_ >= end_; }

    // Reads the next chunk. The samples then lie at samples(), count() blocks; error() says
    // why a read failed.
    bool readChunk() {
        // The last chunk takes only the remaining blocks; next_ moves only after a successful
        // read, so a failed chunk does not count in fraction().
        count_ = std::min<int32_t>(kCdChunkBlocks, end_ - next_);
        error_ = secure_->read(start_, next_, count_, samples());
        if (!error_.isEmpty()) return false;
        next_ += count_;
        const size_t bytes = size_t(count_) * kCdBlockBytes;
        accurateRip_->add(samples(), bytes);
        const auto* s = reinterpret_cast<const int16_t*>(samples());
        // Widening to int before std::abs lets -32768 give 32768 without overflow; peak_ is the
        // largest absolute sample so far.
        for (size_t i = 0; i < bytes / 2; ++i) peak_ = std::max(peak_, std::abs(int(s[i])));
        return true;
    }
    uint8_t* samples() { return buffer_.data(); }
    int count() const { return count_; }
    const QString& error() const { return error_; }

private:
    std::vector<uint8_t> buffer_;
    std::optional<SecureReader> secure_;
    std::optional<AccurateRipSum> accurateRip_;
    int peak_ = 0;
    QString error_;
    int32_t start_ = 0, next_ = 0, end_ = 0;
    int count_ = 0;
    bool valid_ = false;
};

// Why a track cannot be read at all: no drive, not on the disc, or no audio in it.
QString unreadableTrackText(const TrackReader& reader, int position) {
    // A closed drive is named first; a valid reader reaching the last line has zero blocks.
    if (!CdDriveOpen()) return QStringLiteral("no CD drive is open");
    if (!reader.valid()) return QStringLiteral("CD Track %1 is not on the disc.").arg(position);
    return QStringLiteral("CD Track %1 holds no audio.").arg(position);
}

// How reading a track ended: whole (or stopped), at unreadable blocks, or at a failure of the
// consumer.
struct TrackRead {
    QString error;
    // readFailed is true only when the reader failed; a consumer failure sets only the error, and
    // a whole or stopped read leaves both empty.
    bool readFailed = false;
};

// Reads the whole track chunk by chunk into `take` (its error text stops the read), with the
// bars and the stop question.
TrackRead readTrack(JobHost& host, const JobPosition& at, TrackReader& reader,
                    const std::function<QString(const uint8_t* samples, int blocks)>& take) {
    StepBars bars(host, BarMap::forRow(at));
    JobPump pump(host);
    while (!reader.finished()) {
        // A reader error returns before the chunk reaches the consumer, so only fully read chunks
        // are taken.
        if (!reader.readChunk()) return {reader.error(), true};
        if (QString error = take(reader.samples(), reader.count()); !error.isEmpty()) return {error, false};
        bars.show(reader.fraction());
        // A confirmed stop ends the loop with no error, so the caller finishes what was taken as a
        // shorter result.
        if (confirmStop(host, stopQuestionRipping())) break;
        pump();
    }
    return {};
}

}  // namespace

// A CD track stays far below 4 GB: the plain 44-byte header.
RipStepResult RipTrackToWav(JobHost& host, const JobPosition& at, int position, const QString& outputPath,
                            const QString& destination) {
    WavSink sink(outputPath, 44100, 2);
    sink.usePlainHeader();
    return RipTrackToSink(host, at, position, sink, destination);
}

RipStepResult RipTrackToSink(JobHost& host, const JobPosition& at, int position, PcmSink& sink, const QString& destination) {
    TrackReader reader(position);
    // The track is checked before the sink is opened.
    if (!reader.valid() || reader.blocks() == 0) return {unreadableTrackText(reader, position)};
    if (!sink.open()) return {destination + QStringLiteral(": ") + sink.error()};
    const TrackRead read = readTrack(host, at, reader, [&](const uint8_t* samples, int blocks) {
        if (sink.take(reinterpret_cast<const char*>(samples), int64_t(blocks) * kCdBlockBytes, 44100, 2)) return QString();
        return sink.error();
    });
    QString result = read.error;
    // finish runs even after an error or a stop; its error counts only when nothing failed before.
    if (!sink.finish() && result.isEmpty()) result = sink.error();
    return {result};
}

VorbisComments CdInfoComments(const CdInformation& info, int position, int trackCount) {
    if (!info.loaded) return {{QStringLiteral("TRACKNUMBER"), QString::number(position)}};
    return {{QStringLiteral("TITLE"), info.title(position)},
            {QStringLiteral("ARTIST"), info.artist},
            {QStringLiteral("ALBUM"), info.album},
            {QStringLiteral("DATE"), info.year},
            {QStringLiteral("GENRE"), info.genre},
            {QStringLiteral("TRACKNUMBER"), QString::number(position)},
            {QStringLiteral("TRACKTOTAL"), trackCount > 0 ? QString::number(trackCount) : QString()}};
}

RipStepResult RipTrackToMp3(JobHost& host, const JobPosition& at, int position, const QString& outputPath,
                            const QString& destination) {
    TrackReader reader(position);
    if (!reader.valid() || reader.blocks() == 0) return {unreadableTrackText(reader, position)};
    Mp3Encoder encoder;
    // A nonzero code from open is a LAME error and becomes its text.
    if (const uint32_t init = encoder.open(44100, 2)) return {LameErrorText(int(init))};
    const auto fileFailure = [&] { return destination + QStringLiteral(": ") + encoder.fileError(); };
    if (!encoder.create(outputPath)) return {fileFailure()};

    bool fileFailed = false;
    const TrackRead read = readTrack(host, at, reader, [&](const uint8_t* samples, int blocks) {
        // Each block carries kCdSamplesPerBlock samples, so blocks times that is the count handed
        // to the encoder.
        if (encoder.encode(reinterpret_cast<const int16_t*>(samples), uint32_t(blocks) * kCdSamplesPerBlock)) return QString();
        // When LAME itself reports success the failure was writing the file, so the file error is
        // reported; otherwise LAME's code is.
        fileFailed = encoder.lameCode() == BE_ERR_SUCCESSFUL;
        return fileFailed ? fileFailure() : LameErrorText(int(encoder.lameCode()));
    });
    QString result = read.error;
    // A cancelled MP3 is finished like a complete one: it is a valid, shorter file.
    if (!encoder.finish()) {
        if (result.isEmpty()) result = fileFailure();
        fileFailed = true;
    }
    return {result};
}

QString WriteCdInfoTag(const CdInformation& info, int position, const QString& mp3) {
    if (!info.loaded) return QString();
    cMP3Info tag;
    tag.setTagPresent(true);
    tag.setArtist(info.artist);
    tag.setAlbum(info.album);
    tag.setGenre(info.genre);
    tag.setYear(info.year);
    tag.setTitle(info.title(position));
    tag.setTrack(position);
    if (!tag.WriteTags(mp3, Id3v2Write::Always)) return QStringLiteral("CD information tag not written: cannot write %1: %2").arg(mp3, tag.WriteError());
    return QString();
}

QString WriteTrackNumber(int position, const QString& mp3) {
    cMP3Info tag;
    tag.setFileName(mp3);
    tag.ReadTag();
    // A file with no tag is left as it is and counts as success.
    if (!tag.AnyTagPresent()) return QString();
    tag.setTrack(position);
    if (!tag.WriteTags(mp3, Id3v2Write::WhenPresent)) return QStringLiteral("Track number not written: cannot write %1: %2").arg(mp3, tag.WriteError());
    return QString();
}

namespace {

// Each position (1-based, on the disc) becomes "trackNN" in the output folder, as WAV or as MP3
// with its tag.
class RipRows final : public ListRowJob<int, RipOptions> {
public:
    using ListRowJob::ListRowJob;

    RowPlan plan(int i) const override {
        const int p = rows_[i];
        // The type is "CD->" followed by the upper-cased extension.
        return {QStringLiteral("CD->") + OutputExtension(options_.format).toUpper(), QStringLiteral("CD Track %1").arg(p), QString(),
                RipOutputName(options_, p)};
    }
    RowStepResult step(int i, const JobPosition& at, const QString& output) override {
        const int p = rows_[i];
        // The step writes into `output`; `destination` only names the file in error texts.
        const QString destination = RipOutputName(options_, p);
        RowStepResult step;
        step.error = guardedStep([&] {
            switch (options_.format) {
            case OutputFormat::Mp3: step = RipTrackToMp3(host_, at, p, output, destination); break;
            case OutputFormat::Wave: step = RipTrackToWav(host_, at, p, output, destination); break;
            case OutputFormat::Flac: {
                FlacSink sink(output);
                step = RipTrackToSink(host_, at, p, sink, destination);
                break;
            }
            }
            return step.error;
        });
        // Read after guardedStep returns, when the track's TrackReader has been destroyed and
        // stored its check; a track that never got a reader leaves an empty check.
        const TrackReadCheck check = readSetup().last;
        if (options_.onTrackRead) options_.onTrackRead(p, check, step.error);
        // A suspicious track is kept (beside an older file of its name, never over it) and
        // counts as failed.
        if (step.error.isEmpty() && check.suspicious > 0) {
            step.error = QStringLiteral("CD Track %1 is %2: kept, but it may hold read errors").arg(p).arg(check.verdict());
            step.partialUsable = true;
        }
        return step;
    }
    QString tag(int i, const QString& file) override {
        // Told before any tag is written, so the log names the file even when tagging then fails.
        if (options_.onTrackPlaced) options_.onTrackPlaced(rows_[i], file);
        // FLAC gets Vorbis comments and WAV nothing; MP3 gets either the default tags followed by
        // the track number, or the CD-information tag.
        if (options_.format == OutputFormat::Flac)
            return WriteFlacComments(file, CdInfoComments(options_.cdInfo, rows_[i], OpenToc().trackCount()));
        if (!mp3()) return QString();
        if (options_.tags == RipTags::DefaultTags) {
            const QString error = defaultTagStep(options_.applyDefaultTags, file);
            // The track number is added only when the default tags went in.
            return error.isEmpty() ? WriteTrackNumber(rows_[i], file) : error;
        }
        return WriteCdInfoTag(options_.cdInfo, rows_[i], file);
    }

private:
    bool mp3() const { return options_.format == OutputFormat::Mp3; }
};

}  // namespace

RipLog& lastLog() {
    // One log for the process, replaced by each RunRipJob.
    static RipLog log;
    return log;
}

const RipLog& LastRipLog() { return lastLog(); }

RipJobResult RunRipJob(JobHost& host, const QList<int>& positions, const RipOptions& options) {
    readSetup().mode = options.mode;
    readSetup().offset = options.driveOffset;
    RipLog& log = lastLog();
    // The MusicBrainz id is computed from the open table of contents unless the options bring one.
    log = RipLog{options.drive, options.driveOffset, options.mode, OpenToc(), options.cdInfo,
                 options.musicBrainzId.isEmpty() ? MusicBrainzDiscId(OpenToc()) : options.musicBrainzId, {}};
    RipOptions withLog = options;
    // The wrappers capture `log` and `options` by reference, which holds because the job runs and
    // ends inside this call; each also forwards to the caller's own callback.
    withLog.onTrackRead = [&](int position, const TrackReadCheck& check, const QString& error) {
        const QString accurateRip =
            error.isEmpty() && options.accurateRipLookedUp ? AccurateRipResult(options.accurateRip, options.accurateRipFound, position, check.accurateRipV1, check.accurateRipV2)
                            : QString();
        // The file is named once it is in place.
        log.tracks << RipLogTrack{position, check, error, accurateRip, QString()};
        if (options.onTrackRead) options.onTrackRead(position, check, error);
    };
    withLog.onTrackPlaced = [&](int position, const QString& file) {
        // Every entry with this position gets the file's name without its folder.
        for (RipLogTrack& t : log.tracks)
            if (t.position == position) t.file = QFileInfo(file).fileName();
        if (options.onTrackPlaced) options.onTrackPlaced(position, file);
    };
    RipRows job(host, positions, withLog, {QStringLiteral("ripped"), kFinishRipping, QStringLiteral("ripped")});
    RipJobResult result = RunRowJob(host, job, options.overwrite);
    // Written only when asked for and when at least one track's step ran; a write failure becomes
    // a failed status and leaves the job's result unchanged.
    if (options.writeLog && !log.tracks.isEmpty()) {
        if (const QString error = WriteRipLog(log, options.outputFolder, RipAlbumName(options.cdInfo)); !error.isEmpty())
            host.setStatus(QStringLiteral("The rip log was not written: ") + error, JobStatus::Failed);
    }
    return result;
}

}  // namespace sonivex
