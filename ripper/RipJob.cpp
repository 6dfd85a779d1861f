#include "RipJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

#include "ConvertJob.h"
#include "DefaultTags.h"
#include "EncoderSettings.h"
#include "SafeOutput.h"
#include "cMP3Info.h"
#include "clsFileIo.h"
#include "mainbas.h"
#include "modAKRip32.h"
#include "modLAME.h"

namespace sonivex {

QString ripFinishText(const RipJobResult& r) { return r.finishText(kFinishRipping, QStringLiteral("ripped")); }

QString RipOutputName(const QString& folder, int position, RipFormat format) {
    RipOptions options;
    options.outputFolder = folder;
    options.format = format;
    return RipOutputName(options, position);
}

QString RipOutputName(const RipOptions& o, int position) {
    return AddBackslash(o.outputFolder) + RipBaseName(o.naming, o.cdInfo, position) +
           (o.format == RipFormat::Mp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav"));
}

QString ripReadyText(int trackCount) { return QStringLiteral("Total %1 CD Tracks, ready to rip...").arg(trackCount); }
QString stopQuestionRipping() { return QStringLiteral("Really want to stop ripping?"); }

namespace {

int nearest(double x) { return int(RoundHalfEven(x)); }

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

// A LAME stream from beInitStream to beCloseStream.
class LameStream {
public:
    explicit LameStream(HBE_STREAM s) : stream_(s) {}
    ~LameStream() { close(); }
    LameStream(const LameStream&) = delete;
    LameStream& operator=(const LameStream&) = delete;
    HBE_STREAM get() const { return stream_; }
    void close() {
        if (open_) beCloseStream(stream_);
        open_ = false;
    }

private:
    HBE_STREAM stream_;
    bool open_ = true;
};

// One track written through a temporary file: moved into place on success; a stop keeps what
// was written, as do unreadable blocks when that replaces nothing; otherwise the temporary
// file goes. Returns "", kStopped, kStoppedPartialKept or the failure text.
QString ripThroughSafeOutput(const QString& destination, bool mayReplace, JobHost& host,
                             const std::function<RipStepResult(const QString&)>& rip) {
    SafeOutput out(destination);
    QString result;
    if (!out.create(&result)) return result;
    RipStepResult step;
    result = guardedStep([&] {
        step = rip(out.temporaryPath());
        return step.error;
    });
    if (host.cancelRequested()) {
        if (QFileInfo(out.temporaryPath()).size() == 0) return kStopped;
        const QString kept = out.keepPartial(mayReplace);
        return kept.isEmpty() ? kStoppedPartialKept : kept;
    }
    if (result.isEmpty()) return out.commit(mayReplace);
    if (step.partialUsable) out.keepPartial(false);
    return result;
}

}  // namespace

RipStepResult RipTrackToWav(JobHost& host, const JobPosition& at, int position, const QString& outputPath,
                            const QString& destination) {
    TrackReader reader(position);
    if (!reader.valid()) return {CdDriveOpen() ? invalidTrackText(position) : AspiErrorText(kCdErrInvalidHandle)};
    clsFileIo file;
    const uint32_t fullLength = uint32_t(reader.blocks()) * kCdBlockBytes;
    if (!file.OpenFile(outputPath) || !file.writeWavHeader(fullLength)) return {destination + QStringLiteral(": ") + file.errorText()};

    StepBars bars(host, BarMap::forRow(at));
    JobPump pump(host);
    QString result;
    bool readFailed = false;
    uint32_t written = 0;
    while (!reader.finished()) {
        if (!reader.readChunk()) {
            result = readErrorText();
            readFailed = true;
            break;
        }
        const uint32_t bytes = uint32_t(reader.count()) * kCdBlockBytes;
        if (!file.WriteBytes(reader.samples(), bytes)) {
            result = destination + QStringLiteral(": ") + file.errorText();
            return {result};
        }
        written += bytes;
        bars.show(reader.fraction());
        if (confirmStop(host, stopQuestionRipping())) break;
        pump();
    }
    // A short file states what it holds, not the whole track.
    bool fileFailed = false;
    if (written != fullLength && (!file.Seek(0) || !file.writeWavHeader(written))) fileFailed = true;
    file.FlushBuffers();
    if (!file.CloseFile()) fileFailed = true;
    if (fileFailed && result.isEmpty()) result = destination + QStringLiteral(": ") + file.errorText();
    // What was read before unreadable blocks is a valid, shorter WAV.
    return {result, readFailed && !fileFailed};
}

RipStepResult RipTrackToMp3(JobHost& host, const JobPosition& at, int position, const QString& outputPath,
                            const QString& destination) {
    TrackReader reader(position);
    if (!reader.valid()) return {CdDriveOpen() ? invalidTrackText(position) : AspiErrorText(kCdErrInvalidHandle)};
    LoadEncoderSettings();
    const LameConfig config = BuildLameConfig(44100);
    uint32_t samplesPerChunk = 0, outputSize = 0;
    HBE_STREAM handle = 0;
    const uint32_t init = beInitStream(config, &samplesPerChunk, &outputSize, &handle, 2);
    if (init != BE_ERR_SUCCESSFUL) return {LameErrorText(int(init))};
    LameStream stream(handle);

    clsFileIo file;
    if (!file.OpenFile(outputPath)) return {destination + QStringLiteral(": ") + file.errorText()};
    // Room for one block's frames by LAME's rule (1.25 × samples + 7200) and for the flush.
    std::vector<uint8_t> frames(std::max<uint32_t>(outputSize, kCdSamplesPerBlock / 2 * 5 / 4 + 7200 + 2048));

    StepBars bars(host, BarMap::forRow(at));
    JobPump pump(host);
    QString result;
    bool fileFailed = false;
    auto writeOut = [&](uint32_t bytes) {
        if (bytes && !file.WriteBytes(frames.data(), bytes)) {
            fileFailed = true;
            if (result.isEmpty()) result = destination + QStringLiteral(": ") + file.errorText();
        }
        return result.isEmpty();
    };
    bool readFailed = false;
    while (!reader.finished() && result.isEmpty()) {
        if (!reader.readChunk()) {
            result = readErrorText();
            readFailed = true;
            break;
        }
        const auto* pcm = reinterpret_cast<const int16_t*>(reader.samples());
        for (int b = 0; b < reader.count() && result.isEmpty(); ++b) {
            uint32_t bytes = 0;
            const uint32_t rc = beEncodeChunk(stream.get(), kCdSamplesPerBlock, pcm + b * kCdSamplesPerBlock, frames.data(), &bytes);
            if (rc != BE_ERR_SUCCESSFUL) result = LameErrorText(int(rc));
            else writeOut(bytes);
        }
        if (!result.isEmpty()) break;
        bars.show(reader.fraction());
        if (confirmStop(host, stopQuestionRipping())) break;
        pump();
    }
    // A cancelled MP3 is finished like a complete one: it is a valid, shorter file.
    uint32_t bytes = 0;
    if (beDeinitStream(stream.get(), frames.data(), &bytes) == BE_ERR_SUCCESSFUL) writeOut(bytes);
    file.FlushBuffers();
    if (!file.CloseFile()) {
        fileFailed = true;
        if (result.isEmpty()) result = destination + QStringLiteral(": ") + file.errorText();
    }
    if (encoderSettings().isVbr()) {
        stream.close();
        beWriteVBRHeader(QFile::encodeName(outputPath).constData());
    }
    // The frames encoded before unreadable blocks make a valid, shorter MP3.
    return {result, readFailed && !fileFailed};
}

void WriteCdInfoTag(const CdInformation& info, int position, const QString& mp3) {
    if (!info.loaded || !QFileInfo(mp3).isFile()) return;
    cMP3Info tag;
    tag.setTagPresent(true);
    tag.setArtist(info.artist);
    tag.setAlbum(info.album);
    tag.setGenre(info.genre);
    tag.setYear(info.year);
    tag.setTitle(info.title(position));
    tag.setTrack(position);
    tag.WriteTag(mp3);
}

void WriteTrackNumber(int position, const QString& mp3) {
    cMP3Info tag;
    tag.setFileName(mp3);
    tag.ReadTag();
    if (!tag.TagPresent()) return;
    tag.setTrack(position);
    tag.WriteTag(mp3);
}

RipJobResult RunRipJob(JobHost& host, const QList<int>& positions, const RipOptions& options) {
    RipJobResult outcome;
    outcome.rows.resize(positions.size());
    cMP3Info tagReader;  // the window's reader for the default tags
    std::function<void(const QString&)> defaultTagger = options.applyDefaultTags;
    if (!defaultTagger) defaultTagger = [&tagReader](const QString& mp3) { ApplyDefaultTags(tagReader, mp3); };

    host.setStatus(QString(), JobStatus::Working);
    const int n = int(positions.size());
    const bool mp3 = options.format == RipFormat::Mp3;
    for (int i = 1; i <= n; ++i) {
        const int p = positions[i - 1];
        RipTrackOutcome& done = outcome.rows[i - 1];
        const QString destination = RipOutputName(options, p);
        host.rowStarted(i, n);
        host.setFileProgress(0);
        host.setJobLine(mp3 ? kTypeCdToMp3 : kTypeCdToWav);
        host.setSource(QStringLiteral("CD Track %1").arg(p));
        host.setDestination(destination);

        bool mayReplace = options.overwrite;
        if (FileExists(destination) && !options.overwrite) {
            const PromptAnswer a = askOverwrite(host, destination);
            if (a == PromptAnswer::Cancel) {
                host.setCancelRequested(true);
                break;
            }
            if (a == PromptAnswer::No) {
                done.state = RipTrackOutcome::State::Skipped;
                host.rowFinished(i, JobHost::RowEnd::Skipped, kSkippedExisting);
                host.setTotalProgress(nearest(double(i) / n * 100.0));
                continue;
            }
            mayReplace = true;
        }
        // The existing file stays until the new one replaces it.
        const JobPosition at{i, n};
        const QString result = ripThroughSafeOutput(destination, mayReplace, host, [&](const QString& output) {
            return mp3 ? RipTrackToMp3(host, at, p, output, destination) : RipTrackToWav(host, at, p, output, destination);
        });
        // A failed track gets no tag; a stopped one is a valid, shorter file and does.
        if (mp3 && (result.isEmpty() || result == kStoppedPartialKept)) {
            guardedStep([&] {
                if (options.tags == RipTags::DefaultTags) {
                    defaultTagger(destination);
                    WriteTrackNumber(p, destination);
                } else {
                    WriteCdInfoTag(options.cdInfo, p, destination);
                }
                return QString();
            });
        }
        done.state = RipTrackOutcome::State::Done;
        done.result = result;
        host.setStatus(result, JobStatus::Working);
        host.rowFinished(i, JobHost::RowEnd::Done, result);
        if (host.cancelRequested()) break;
        host.setTotalProgress(nearest(double(i) / n * 100.0));
    }
    outcome.cancelled = host.cancelRequested();
    if (outcome.cancelled) {
        host.setStatus(QStringLiteral("Stopped."), JobStatus::Cancelled);
    } else {
        const bool success = outcome.allSucceeded();
        host.setStatus(ripFinishText(outcome), success ? JobStatus::Finished : JobStatus::Failed);
        host.finished(success);
    }
    return outcome;
}

}  // namespace sonivex
