#include "DecodeStep.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

#include "DecoderSession.h"
#include "RegularFile.h"
#include "cMP3Info.h"
#include "clsFileIo.h"
#include "mainbas.h"

namespace sonivex {

namespace {

const QString kCreateError = QStringLiteral("Create decoder error!");
const QString kInputError = QStringLiteral("mp3 input error");
const QString kOutputError = QStringLiteral("wave output open error");

// The library does not report failed writes: a finished WAV must read back whole, with as
// much PCM as its header declares. Otherwise the partial file is removed.
QString checkWrittenWav(const QString& destination, bool mayBeEmpty = false) {
    const WavFormat w = ReadWavFormat(destination);
    if (w.error.isEmpty() && (w.dataLength > 0 || mayBeEmpty) && w.dataLength == w.declaredLength) return QString();
    RemovePartialFile(destination);
    return QStringLiteral("cannot write %1: the file is incomplete (disk full?)").arg(destination);
}

// The step's error text with the file and the system's reason: "mp3 input error: cannot read
// /x/a.mp3: No such file or directory".
QString inputError(const QString& source) {
    QString reason;
    const int fd = openRegularFileDescriptor(source, &reason);
    if (fd >= 0) {
        ::close(fd);
        reason = QStringLiteral("not an MPEG audio file");
    }
    return kInputError + QStringLiteral(": cannot read %1: %2").arg(source, reason);
}

QString outputError(const QString& destination, int code) {
    return kOutputError + QStringLiteral(": cannot write %1: %2")
                              .arg(destination, QString::fromLocal8Bit(std::strerror(code ? code : EIO)));
}

// Opens the session's input and its WAV output; "" or the failure text.
QString openSession(DecoderSession& s, const QString& source, const QString& destination) {
    if (!s.created()) return kCreateError;
    if (!s.openInput(source)) return inputError(source);
    errno = 0;
    if (!s.openWavOutput(destination)) return outputError(destination, errno);
    return QString();
}


// What a stream's frames are: the sample rate, channels and samples per frame of its first
// frame header (samplesPerFrame 0 when it has none).
struct StreamShape {
    int rate = 0;
    int channels = 0;
    int samplesPerFrame = 0;
    static StreamShape of(const WavFormat& w) { return {int(w.sampleRate), int(w.channels), 0}; }
};

StreamShape streamShape(const QString& source) {
    cMP3Info info;
    info.setFileName(source);
    info.ReadMP3Header();
    StreamShape shape;
    if (!info.ValidHeader() || info.Frequency() <= 0) return shape;
    shape.rate = info.Frequency();
    shape.channels = info.Mode() == QLatin1String("Mono") ? 1 : 2;
    const QString layer = info.Layer();
    if (layer == QLatin1String("Layer 1")) shape.samplesPerFrame = 384;
    else if (layer == QLatin1String("Layer 2")) shape.samplesPerFrame = 1152;
    else if (layer == QLatin1String("Layer 3")) shape.samplesPerFrame = info.id() == QLatin1String("MPEG 1.0") ? 1152 : 576;
    return shape;
}

// A segment as sample numbers of the whole decoding: [start, end), each time taken to the
// nearest sample.
struct SampleSpan {
    long long start = 0;
    long long end = 0;
    static SampleSpan of(float startSeconds, float endSeconds, int rate) {
        const auto sample = [rate](float seconds) {
            // Negative times and NaN are 0; no time reaches past a day.
            return seconds > 0 ? std::llround(std::min(double(seconds), 86400.0) * rate) : 0LL;
        };
        const long long start = sample(startSeconds);
        return {start, std::max(start, sample(endSeconds))};
    }
};

// Writes `destination` as a WAV of `shape` holding `length` bytes of `pcmFile` from byte
// `offset` on; "" or the failure text.
QString writeWavSlice(const QString& pcmFile, qint64 offset, qint64 length, const QString& destination,
                      const StreamShape& shape) {
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return outputError(destination, errno);
    bool ok = out.write(makeWavHeader(uint32_t(length), uint16_t(shape.channels), uint32_t(shape.rate))) == 44;
    if (ok && length > 0) {
        QFile in(pcmFile);
        ok = in.open(QIODevice::ReadOnly) && in.seek(offset);
        QByteArray chunk;
        for (qint64 left = length; ok && left > 0; left -= chunk.size()) {
            chunk = in.read(std::min<qint64>(left, 1 << 20));
            ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
        }
    }
    if (!ok || !out.flush()) {
        const int code = errno;
        out.close();
        RemovePartialFile(destination);
        return outputError(destination, code);
    }
    out.close();
    return checkWrittenWav(destination, true);
}

}  // namespace

QString DecodeToWav(JobHost& host, const JobPosition& at, const QString& source, const QString& destination) {
    DecoderSession session;
    if (QString error = openSession(session, source, destination); !error.isEmpty()) return error;

    StepBars bars(host, BarMap::forRow(at));
    JobPump pump(host);
    const DecodeRun run = session.decode([&](int) {
        bars.show(session.position());
        pump();
        return !confirmStop(host, stopQuestionConverting());
    });
    session.closeAll();
    if (run.frames == 0) {
        // Not one frame of audio: an empty WAV would pass for a result.
        RemovePartialFile(destination);
        return kInputError + QStringLiteral(": no MPEG audio frame found in %1").arg(source);
    }
    return checkWrittenWav(destination);
}

QString DecodeSegmentToWav(JobHost& host, const JobPosition& at, const QString& source,
                           const QString& destination, float startSeconds, float endSeconds, bool halfScale) {
    // Decoding runs from the stream's start rather than from a seek, so that every frame
    // decodes exactly as in a whole decoding (the bit reservoir and the filters' memory reach
    // back into earlier frames) and frames can be counted: good frame k holds the samples
    // [k * n, (k + 1) * n). Frames before the segment go nowhere; the rest are written into a
    // scratch WAV, from which the segment's samples are cut.
    const StreamShape shape = streamShape(source);
    if (shape.samplesPerFrame == 0) return inputError(source);
    const SampleSpan span = SampleSpan::of(startSeconds, endSeconds, shape.rate);

    const QString scratch = destination + QStringLiteral(".frames");
    RemoveOnExit removeScratch(scratch);
    long long frames = 0;     // good frames decoded so far
    long long firstKept = 0;  // the first frame written into the scratch file
    bool keeping = false;
    QString error;
    {
        DecoderSession session;
        if (!session.created()) return kCreateError;
        if (!session.openInput(source)) return inputError(source);
        // Opens the scratch output when the next frame reaches the segment's first sample.
        auto keepFromHere = [&] {
            if (keeping || (frames + 1) * shape.samplesPerFrame <= span.start) return true;
            errno = 0;
            if (!session.openWavOutput(scratch)) {
                error = outputError(scratch, errno);
                return false;
            }
            keeping = true;
            firstKept = frames;
            return true;
        };
        if (!session.openOutput(QByteArrayLiteral("raw:/dev/null"))) return kCreateError;
        if (!keepFromHere()) return error;

        const BarMap row = BarMap::forRow(at);
        StepBars bars(host, halfScale ? row.firstHalf() : row);
        JobPump pump(host);
        session.decode([&](int rc) {
            if (rc == 0) ++frames;
            const long long decoded = frames * shape.samplesPerFrame;
            bars.show(span.end > 0 ? double(decoded) / double(span.end) : 1.0);
            pump();
            if (confirmStop(host, stopQuestionCutting())) return false;
            return decoded < span.end && keepFromHere();
        });
        session.closeAll();
    }
    if (!error.isEmpty()) return error;
    if (frames == 0) return kInputError + QStringLiteral(": no MPEG audio frame found in %1").arg(source);
    if (!keeping) return writeWavSlice(QString(), 0, 0, destination, shape);

    // The scratch file begins at sample firstKept * n. A stream whose frames changed their
    // shape on the way cannot be cut by counting: it is kept from its first kept frame on.
    const WavFormat w = ReadWavFormat(scratch);
    if (!w.error.isEmpty() || w.dataLength != w.declaredLength) return checkWrittenWav(scratch);
    const int blockAlign = 2 * shape.channels;
    const bool counted = w.channels == shape.channels && w.sampleRate == uint32_t(shape.rate) &&
                         w.dataLength == (frames - firstKept) * shape.samplesPerFrame * blockAlign;
    if (!counted) return writeWavSlice(scratch, w.dataOffset, w.dataLength, destination, StreamShape::of(w));
    const long long origin = firstKept * shape.samplesPerFrame;
    const long long from = std::max(0LL, span.start - origin) * blockAlign;
    const long long to = std::min<long long>(w.dataLength, (span.end - origin) * blockAlign);
    return writeWavSlice(scratch, w.dataOffset + from, std::max(0LL, to - from), destination, shape);
}

JoinDecoder::JoinDecoder() = default;
JoinDecoder::~JoinDecoder() = default;

QString JoinDecoder::open(const QString& destination) {
    session_ = std::make_unique<DecoderSession>();
    if (!session_->created()) return kCreateError;
    if (!session_->openWavOutput(destination)) return kOutputError;
    return QString();
}

QString JoinDecoder::AppendSourceToWav(JobHost& host, const JobPosition& at, const QString& source,
                                       const QString& type) {
    if (!session_ || !session_->created()) return kCreateError;
    if (!session_->openInput(source)) return kInputError;
    const bool toMp3 = type == QLatin1String("MP3->MP3");
    const bool toWav = type == QLatin1String("MP3->WAV");
    const BarMap row = BarMap::forRow(at, toMp3 ? 50 : 100);
    StepBars bars(host, toMp3 || toWav ? row : row.fileOnly());
    JobPump pump(host);
    const DecodeRun run = session_->decode([&](int) {
        bars.show(session_->position());
        pump();
        return !confirmStop(host, stopQuestionCombining());
    });
    session_->closeInput();
    return run.frames == 0 ? kInputError : QString();
}

}  // namespace sonivex
