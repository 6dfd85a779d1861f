#include "DecodeStep.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <unistd.h>
#include <functional>

#include "DecoderSession.h"
#include "RegularFile.h"
#include "cMP3Info.h"
#include "clsFileIo.h"
#include "mainbas.h"
#include "../decoder/src/StreamTables.h"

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
    if (openRegularFileDescriptor(source, &reason)) reason = QStringLiteral("not an MPEG audio file");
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

// Why the segment [startSeconds, endSeconds] of `source` cannot be written, or "". The
// stream's length is known (streamSeconds >= 0) once a decoding ended before the segment's
// end. The segment must start inside the stream and hold at least one sample; its end may
// pass the stream's end by less than a second, as the lists give lengths in whole seconds.
QString segmentError(const QString& source, float startSeconds, float endSeconds, const SampleSpan& span,
                     double streamSeconds = -1.0) {
    const auto segment = [&] { return FormatTimeMsc(startSeconds) + QLatin1Char('-') + FormatTimeMsc(endSeconds); };
    if (!std::isfinite(startSeconds) || !std::isfinite(endSeconds) || startSeconds < 0 || endSeconds < 0)
        return QStringLiteral("%1: the segment times are not times in the file.").arg(source);
    if (endSeconds < startSeconds) return QStringLiteral("%1: the segment %2 ends before it starts.").arg(source, segment());
    if (span.end <= span.start) return QStringLiteral("%1: the segment %2 is empty.").arg(source, segment());
    if (streamSeconds < 0) return QString();
    const QString length = FormatTimeMsc(streamSeconds);
    if (startSeconds >= streamSeconds)
        return QStringLiteral("%1: the segment %2 starts after the end of the file (%3).").arg(source, segment(), length);
    if (endSeconds >= streamSeconds + 1.0)
        return QStringLiteral("%1: the segment %2 ends after the end of the file (%3).").arg(source, segment(), length);
    return QString();
}

// Where a segment's decoding starts: frame `frame` of the stream (0 = its first frame) at byte
// `offset`, with every frame the segment needs in the bytes [offset, end).
struct DecodeStart {
    long long frame = 0;
    qint64 offset = 0;
    qint64 end = 0;
};

// The first frame's offset as the decoder finds it: right after a leading ID3v2 tag whose
// declared size is sync-safe and ends on a frame header, else after the tag's 10-byte
// header; at 0 without a tag.
qint64 firstFrameOffset(const uchar* p, qint64 size, const std::function<bool(qint64)>& headerAt) {
    if (size < 10 || std::memcmp(p, "ID3", 3) != 0) return 0;
    const bool syncSafe = ((p[6] | p[7] | p[8] | p[9]) & 0x80) == 0;
    const qint64 end = 10 + (qint64(p[6] & 0x7F) << 21 | qint64(p[7] & 0x7F) << 14 | qint64(p[8] & 0x7F) << 7 |
                             qint64(p[9] & 0x7F));
    return syncSafe && headerAt(end) ? end : 10;
}

// Finds, from the frame headers alone (no decoding), a frame a few frames before `first` from
// which decoding gives the same samples as a whole decoding from frame `first` on: a Layer
// III frame reaches up to 511 bytes back into earlier frames' main data, and the filters'
// memory spans the two frames before. The frames first - 4 back to k0 + 1 hold at least that
// many bytes of main data, so frames first - 3 on fetch exactly their own bytes and leave the
// filters as a whole decoding does by frame `first`.
// The walk needs an unbroken run of frames of one version, layer, rate and channel count from
// the stream's start to `first`; otherwise (and when `first` is too near the start to gain
// anything) the start is frame 0 and the caller decodes the whole stream's head.
DecodeStart findDecodeStart(const QString& source, long long first, long long last) {
    QFile file;
    if (!openRegularFile(file, source)) return {};
    const qint64 size = file.size();
    const uchar* p = size > 0 ? file.map(0, size) : nullptr;
    if (!p) return {};
    const auto headerAt = [&](qint64 at, quavex::FrameHeader& h) {
        if (at < 0 || at + 4 > size) return false;
        const uint32_t word = uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
        h = quavex::FrameHeader::fromWord(word);
        return quavex::isSyncWord(word) && quavex::headerAcceptable(h);
    };
    quavex::FrameHeader h;
    const qint64 start = firstFrameOffset(p, size, [&](qint64 at) { return headerAt(at, h); });
    if (!headerAt(start, h)) return {};
    const quavex::FrameHeader shape = h;
    const auto sameShape = [&shape](const quavex::FrameHeader& f) {
        return f.version == shape.version && f.layerCode == shape.layerCode &&
               f.sampleRateIndex == shape.sampleRateIndex && f.channels() == shape.channels();
    };

    struct Frame {
        qint64 offset;
        int mainBytes;  // bytes that reach the Layer III reservoir (the whole body for Layers I, II)
    };
    // The last frames up to `first`: enough to hold the reservoir's reach even for the
    // smallest frames, so a long stream costs no more memory than a short one.
    constexpr size_t kWindow = 1024;
    std::deque<Frame> window;
    long long count = 0;     // frames walked
    qint64 at = start;       // where frame `count` begins
    qint64 lastStart = 0;    // where frame `count - 1` begins
    // Walks to two frames past `last`, or as far as the run goes.
    while (count < last + 2 && headerAt(at, h) && sameShape(h) && at + quavex::frameBytes(h) <= size) {
        const int length = quavex::frameBytes(h);
        const int side = h.layer() == 3 ? quavex::sideInfoBytes(h) + (h.protection ? 0 : 2) : 0;
        if (count <= first) {
            window.push_back({at, std::max(0, length - 4 - side)});
            if (window.size() > kWindow) window.pop_front();
        }
        lastStart = at;
        at += length;
        ++count;
    }
    if (count <= first) return {};
    // window.back() is frame `first`; before(i) is frame first - i (null when out of the window).
    const auto before = [&](long long back) -> const Frame* {
        return back < static_cast<long long>(window.size()) ? &window[window.size() - 1 - size_t(back)] : nullptr;
    };
    long long back = 3;  // one frame more than the filters need
    for (int reach = 0; reach < 511; ++back) {
        const Frame* f = before(back + 1);
        if (!f) return {};
        reach += f->mainBytes;
    }
    // Frames first - back .. first - 4 hold the reach; decoding starts one frame before them.
    const long long k0 = first - back - 1;
    if (k0 < 1 || !before(back + 1)) return {};
    const qint64 end = count >= last + 2 ? lastStart : size;
    return {k0, before(back + 1)->offset, end};
}

// Copies the bytes [from, to) of `source` into a new file `destination`; "" or the failure text.
QString copyBytes(const QString& source, qint64 from, qint64 to, const QString& destination) {
    QFile in;
    if (!openRegularFile(in, source) || !in.seek(from)) return inputError(source);
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return outputError(destination, errno);
    QByteArray chunk;
    for (qint64 left = to - from; left > 0; left -= chunk.size()) {
        chunk = in.read(std::min<qint64>(left, 1 << 20));
        if (chunk.isEmpty()) return inputError(source);
        if (out.write(chunk) != chunk.size()) return outputError(destination, errno);
    }
    if (!out.flush()) return outputError(destination, errno);
    return QString();
}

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
    // Decoding runs over counted frames rather than from a seek, so that every frame decodes
    // exactly as in a whole decoding (the bit reservoir and the filters' memory reach back
    // into earlier frames) and frames can be counted: good frame k holds the samples
    // [k * n, (k + 1) * n). It starts a few priming frames before the segment, from a copy of
    // the stream's bytes from there on, where the frame headers allow (see findDecodeStart),
    // else at the stream's start. Frames before the segment go nowhere; the rest are written
    // into a scratch WAV, from which the segment's samples are cut.
    const StreamShape shape = streamShape(source);
    if (shape.samplesPerFrame == 0) return inputError(source);
    const SampleSpan span = SampleSpan::of(startSeconds, endSeconds, shape.rate);
    if (QString error = segmentError(source, startSeconds, endSeconds, span); !error.isEmpty()) return error;
    const long long n = shape.samplesPerFrame;
    const DecodeStart from = findDecodeStart(source, span.start / n, std::max(0LL, span.end - 1) / n);

    const QString scratch = destination + QStringLiteral(".frames");
    RemoveOnExit removeScratch(scratch);
    const QString head = destination + QStringLiteral(".stream");
    RemoveOnExit removeHead(head);
    QString input = source;
    if (from.frame > 0) {
        if (QString error = copyBytes(source, from.offset, from.end, head); !error.isEmpty()) return error;
        input = head;
    }
    long long frames = from.frame;  // good frames decoded so far, counted from the stream's start
    long long firstKept = 0;  // the first frame written into the scratch file
    bool keeping = false;
    bool stopped = false;
    QString error;
    {
        DecoderSession session;
        if (!session.created()) return kCreateError;
        if (!session.openInput(input)) return inputError(source);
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
            const long long origin = from.frame * shape.samplesPerFrame;
            bars.show(span.end > origin ? double(decoded - origin) / double(span.end - origin) : 1.0);
            pump();
            stopped = confirmStop(host, stopQuestionCutting());
            return !stopped && decoded < span.end && keepFromHere();
        });
        session.closeAll();
    }
    if (!error.isEmpty()) return error;
    if (frames == from.frame) return kInputError + QStringLiteral(": no MPEG audio frame found in %1").arg(source);
    // A stream that ended before the segment's end tells its length: the segment must lie in it.
    if (!stopped && frames * n < span.end) {
        const QString outside = segmentError(source, startSeconds, endSeconds, span, double(frames * n) / shape.rate);
        if (!outside.isEmpty()) return outside;
    }
    if (!keeping) return stopped ? QString() : writeWavSlice(QString(), 0, 0, destination, shape);

    // The scratch file begins at sample firstKept * n. A stream whose frames changed their
    // shape on the way cannot be cut by counting: it is kept from its first kept frame on.
    const WavFormat w = ReadWavFormat(scratch);
    if (!w.error.isEmpty() || w.dataLength != w.declaredLength) return checkWrittenWav(scratch);
    const int blockAlign = 2 * shape.channels;
    const bool counted = w.channels == shape.channels && w.sampleRate == uint32_t(shape.rate) &&
                         w.dataLength == (frames - firstKept) * shape.samplesPerFrame * blockAlign;
    if (!counted) return writeWavSlice(scratch, w.dataOffset, w.dataLength, destination, StreamShape::of(w));
    const long long origin = firstKept * shape.samplesPerFrame;
    const long long cutFrom = std::max(0LL, span.start - origin) * blockAlign;
    const long long cutTo = std::min<long long>(w.dataLength, (span.end - origin) * blockAlign);
    return writeWavSlice(scratch, w.dataOffset + cutFrom, std::max(0LL, cutTo - cutFrom), destination, shape);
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
