#include "RipJob.h"

#include <functional>
#include <vector>

#include "EncoderSettings.h"
#include "Mp3Encoder.h"
#include "cMP3Info.h"
#include "clsFileIo.h"
#include "mainbas.h"
#include "modAKRip32.h"

namespace sonivex {

QString ripFinishText(const RipJobResult& r) { return r.finishText(kFinishRipping, QStringLiteral("ripped")); }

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

// Reads a track chunk by chunk through the process-wide handle, with the read buffer of one
// 24-byte request header and 26 blocks.
class TrackReader {
public:
    explicit TrackReader(int position) : buffer_(kCdReadHeaderBytes + kCdChunkBytes, 0) {
        valid_ = CdDriveOpen() && TrackSpan(TocBuffer(), position, &next_, &end_) && end_ >= next_;
        start_ = next_;
    }
    bool valid() const { return valid_; }
    int32_t blocks() const { return end_ - start_; }
    // The share of the track read so far, 0..1.
    double fraction() const { return end_ > start_ ? double(next_ - start_) / (end_ - start_) : 1.0; }
    bool finished() const { return next_ >= end_; }

    // Reads the next chunk (three attempts). The samples then lie at samples(), count() blocks.
    bool readChunk() {
        count_ = std::min<int32_t>(kCdChunkBlocks, end_ - next_);
        ReadRequest request;
        request.startBlock = uint32_t(next_);
        request.blockCount = uint32_t(count_);
        request.capacity = kCdChunkBytes;
        request.buffer = samples();
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (ReadCDAudioLBA(request) == 1) {
                next_ += count_;
                return true;
            }
        }
        return false;
    }
    uint8_t* samples() { return buffer_.data() + kCdReadHeaderBytes; }
    int count() const { return count_; }

private:
    std::vector<uint8_t> buffer_;
    int32_t start_ = 0, next_ = 0, end_ = 0;
    int count_ = 0;
    bool valid_ = false;
};

QString readErrorText() {
    const QString t = AspiErrorText(GetAspiLibError());
    return t.isEmpty() ? QStringLiteral("CD read error %1").arg(GetAspiLibError()) : t;
}

QString invalidTrackText(int position) { return QStringLiteral("CD Track %1 is not on the disc.").arg(position); }

// How reading a track ended: whole (or stopped), at unreadable blocks, or at a failure of the
// consumer.
struct TrackRead {
    QString error;
    bool readFailed = false;
};

// Reads the whole track chunk by chunk into `take` (its error text stops the read), with the
// bars and the stop question.
TrackRead readTrack(JobHost& host, const JobPosition& at, TrackReader& reader,
                    const std::function<QString(const uint8_t* samples, int blocks)>& take) {
    StepBars bars(host, BarMap::forRow(at));
    JobPump pump(host);
    while (!reader.finished()) {
        if (!reader.readChunk()) return {readErrorText(), true};
        if (QString error = take(reader.samples(), reader.count()); !error.isEmpty()) return {error, false};
        bars.show(reader.fraction());
        if (confirmStop(host, stopQuestionRipping())) break;
        pump();
    }
    return {};
}

}  // namespace

RipStepResult RipTrackToWav(JobHost& host, const JobPosition& at, int position, const QString& outputPath,
                            const QString& destination) {
    TrackReader reader(position);
    if (!reader.valid()) return {CdDriveOpen() ? invalidTrackText(position) : AspiErrorText(kCdErrInvalidHandle)};
    clsFileIo file;
    const auto fileFailure = [&] { return destination + QStringLiteral(": ") + file.errorText(); };
    const uint32_t fullLength = uint32_t(reader.blocks()) * kCdBlockBytes;
    if (!file.OpenFile(outputPath) || !file.writeWavHeader(fullLength)) return {fileFailure()};

    uint32_t written = 0;
    bool fileFailed = false;
    const TrackRead read = readTrack(host, at, reader, [&](const uint8_t* samples, int blocks) {
        const uint32_t bytes = uint32_t(blocks) * kCdBlockBytes;
        fileFailed = !file.WriteBytes(samples, bytes);
        written += bytes;
        return fileFailed ? fileFailure() : QString();
    });
    if (fileFailed) return {read.error};
    // A short file states what it holds, not the whole track.
    if (written != fullLength && (!file.Seek(0) || !file.writeWavHeader(written))) fileFailed = true;
    if (!file.FlushBuffers() || !file.CloseFile()) fileFailed = true;
    QString result = read.error;
    if (fileFailed && result.isEmpty()) result = fileFailure();
    // What was read before unreadable blocks is a valid, shorter WAV.
    return {result, read.readFailed && !fileFailed};
}

RipStepResult RipTrackToMp3(JobHost& host, const JobPosition& at, int position, const QString& outputPath,
                            const QString& destination) {
    TrackReader reader(position);
    if (!reader.valid()) return {CdDriveOpen() ? invalidTrackText(position) : AspiErrorText(kCdErrInvalidHandle)};
    Mp3Encoder encoder;
    if (const uint32_t init = encoder.open(44100, 2)) return {LameErrorText(int(init))};
    const auto fileFailure = [&] { return destination + QStringLiteral(": ") + encoder.fileError(); };
    if (!encoder.create(outputPath)) return {fileFailure()};

    bool fileFailed = false;
    const TrackRead read = readTrack(host, at, reader, [&](const uint8_t* samples, int blocks) {
        if (encoder.encode(reinterpret_cast<const int16_t*>(samples), uint32_t(blocks) * kCdSamplesPerBlock)) return QString();
        fileFailed = encoder.lameCode() == BE_ERR_SUCCESSFUL;
        return fileFailed ? fileFailure() : LameErrorText(int(encoder.lameCode()));
    });
    QString result = read.error;
    // A cancelled MP3 is finished like a complete one: it is a valid, shorter file.
    if (!encoder.finish()) {
        if (result.isEmpty()) result = fileFailure();
        fileFailed = true;
    }
    // The frames encoded before unreadable blocks make a valid, shorter MP3.
    return {result, read.readFailed && !fileFailed};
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
        return {QStringLiteral("CD->") + OutputExtension(options_.format).toUpper(), QStringLiteral("CD Track %1").arg(p), QString(),
                RipOutputName(options_, p)};
    }
    RowStepResult step(int i, const JobPosition& at, const QString& output) override {
        const int p = rows_[i];
        const QString destination = RipOutputName(options_, p);
        RowStepResult step;
        step.error = guardedStep([&] {
            step = mp3() ? RipTrackToMp3(host_, at, p, output, destination) : RipTrackToWav(host_, at, p, output, destination);
            return step.error;
        });
        return step;
    }
    QString tag(int i, const QString& file) override {
        if (!mp3()) return QString();
        if (options_.tags == RipTags::DefaultTags) {
            const QString error = defaultTagStep(options_.applyDefaultTags, file);
            return error.isEmpty() ? WriteTrackNumber(rows_[i], file) : error;
        }
        return WriteCdInfoTag(options_.cdInfo, rows_[i], file);
    }

private:
    bool mp3() const { return options_.format == OutputFormat::Mp3; }
};

}  // namespace

RipJobResult RunRipJob(JobHost& host, const QList<int>& positions, const RipOptions& options) {
    RipRows job(host, positions, options, {QStringLiteral("ripped"), kFinishRipping, QStringLiteral("ripped")});
    return RunRowJob(host, job, options.overwrite);
}

}  // namespace sonivex
