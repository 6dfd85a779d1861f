#include "DecodeStep.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <deque>
#include <unistd.h>
#include <functional>

#include "PcmSink.h"
#include "PrivateDecoder.h"
#include "RegularFile.h"
#include "Settings.h"
#include "UniqueFd.h"
#include "cMP3Info.h"
#include "clsFileIo.h"
#include "mainbas.h"
#include "StreamTables.h"

namespace sonivex {

namespace {

const QString kCreateError = QStringLiteral("Create decoder error!");
const QString kInputError = QStringLiteral("mp3 input error");
const QString kOutputError = QStringLiteral("wave output open error");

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

using quavex::PrivateDecoder;
using Step = PrivateDecoder::Step;

bool openDecoder(PrivateDecoder& decoder, const QString& path, bool gapless = false) {
    decoder.setGapless(gapless);
    return decoder.open(QFile::encodeName(path).constData());
}

// What the source's information frame records, when gapless decoding is on.
quavex::StreamTrim sourceTrim(const QString& source) {
    PrivateDecoder decoder;
    if (!programValues().gaplessDecoding || !openDecoder(decoder, source)) return {};
    return decoder.trim();
}

QString sinkOpenError(const PcmSink& sink) { return kOutputError + QStringLiteral(": ") + sink.error(); }

// Decodes frame by frame until the stream ends or fails, `pcm` refuses a frame's samples (the
// sink failed) or `afterStep` (called after every step) says stop. The good frames decoded.
long long decodeFrames(PrivateDecoder& decoder, const std::function<bool(const quavex::PcmView&)>& pcm,
                       const std::function<bool()>& afterStep) {
    long long frames = 0;
    for (;;) {
        quavex::PcmView view;
        const Step step = decoder.decode(view);
        if (step == Step::Pcm) {
            ++frames;
            if (!pcm(view)) break;
        }
        const bool goOn = afterStep();
        if (step == Step::End || step == Step::Failed || !goOn) break;
    }
    return frames;
}

// The whole stream into `sink`, with the bars of row `at` and the stop question asked on a
// cancel. The good frames decoded; `sinkFailed` when the sink refused samples.
long long decodeWhole(JobHost& host, const JobPosition& at, PrivateDecoder& decoder, PcmSink& sink, const QString& stopQuestion,
                      bool& sinkFailed) {
    StepBars bars(host, BarMap::forRow(at));
    JobPump pump(host);
    sinkFailed = false;
    return decodeFrames(
        decoder, [&](const quavex::PcmView& v) { return !(sinkFailed = !sink.take(v.data, v.bytes, v.sampleRate, v.channels)); },
        [&] {
            bars.show(decoder.position());
            pump();
            return !confirmStop(host, stopQuestion);
        });
}

// What a stream's frames are: the sample rate, channels and samples per frame of its first
// frame header (samplesPerFrame 0 when it has none).
struct StreamShape {
    int rate = 0;
    int channels = 0;
    int samplesPerFrame = 0;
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
    static SampleSpan of(double startSeconds, double endSeconds, int rate) {
        const auto sample = [rate](double seconds) {
            // Negative times and NaN are 0; no time reaches past a day.
            return seconds > 0 ? std::llround(std::min(double(seconds), 86400.0) * rate) : 0LL;
        };
        const long long start = sample(startSeconds);
        return {start, std::max(start, sample(endSeconds))};
    }
};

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

// Bytes of a source copied into a file without a name: it goes with its descriptor, even
// after a kill, and no name beside the output is ever taken. The decoder reads it through
// the process's own descriptor path.
class UnnamedCopy {
public:
    // Copies the bytes [from, to) of `source`, into a file on the disk of `folder` when it
    // takes unnamed files, else in the system's temporary folder; "" or the failure text.
    QString fill(const QString& source, qint64 from, qint64 to, const QString& folder) {
        for (const QString& place : {folder, QDir::tempPath()}) {
            fd_.reset(::open(QFile::encodeName(place).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
            if (fd_) break;
        }
        if (!fd_) {
            // A file system without unnamed files: a fresh unique name, removed at once.
            QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tarnwick-XXXXXX"));
            fd_.reset(::mkostemp(pattern.data(), O_CLOEXEC));
            if (!fd_) return outputError(QDir::tempPath(), errno);
            ::unlink(pattern.constData());
        }
        QFile in;
        if (!openRegularFile(in, source) || !in.seek(from)) return inputError(source);
        QByteArray chunk;
        for (qint64 left = to - from; left > 0; left -= chunk.size()) {
            chunk = in.read(std::min<qint64>(left, 1 << 20));
            if (chunk.isEmpty()) return inputError(source);
            for (qsizetype done = 0; done < chunk.size();) {
                const ssize_t n = ::write(fd_.get(), chunk.constData() + done, size_t(chunk.size() - done));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return outputError(QDir::tempPath(), errno);
                done += n;
            }
        }
        return QString();
    }
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_.get()); }

private:
    UniqueFd fd_;
};

// The samples of a segment, taken from the frames of a decoding as they come: frame k of the
// stream holds the samples [k * n, (k + 1) * n), of which those in the segment go on. A frame
// of another shape than the stream's first ends the counting: from there on whole frames go on.
class SegmentCut {
public:
    SegmentCut(const StreamShape& shape, const SampleSpan& span, long long firstFrame)
        : shape_(shape), span_(span), frames_(firstFrame) {}

    [[nodiscard]] bool take(const quavex::PcmView& v, PcmSink& sink) {
        const long long n = shape_.samplesPerFrame;
        const long long k = frames_++;
        if ((k + 1) * n <= span_.start) return true;  // before the segment
        const int blockAlign = 2 * v.channels;
        counted_ = counted_ && v.channels == shape_.channels && v.sampleRate == shape_.rate && v.bytes == n * blockAlign;
        if (!counted_) return sink.take(v.data, v.bytes, v.sampleRate, v.channels);
        const long long from = std::max(span_.start, k * n) - k * n;
        const long long to = std::min(span_.end, (k + 1) * n) - k * n;
        return to <= from || sink.take(v.data + from * blockAlign, (to - from) * blockAlign, v.sampleRate, v.channels);
    }
    // Good frames counted from the stream's start, and the samples they hold.
    long long frames() const { return frames_; }
    long long decoded() const { return frames_ * shape_.samplesPerFrame; }

private:
    StreamShape shape_;
    SampleSpan span_;
    long long frames_;
    bool counted_ = true;
};

// A segment's times checked against each other and, once known, the stream's length: the
// stream's length is known (streamSeconds >= 0) once a decoding ended before the segment's
// end. The segment must start inside the stream and hold at least one sample; its end may
// pass the stream's end by less than a second, as the lists give lengths in whole seconds.
QString segmentError(const QString& source, double startSeconds, double endSeconds, const SampleSpan& span,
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

}  // namespace

QString DecodeWhole(JobHost& host, const JobPosition& at, const QString& source, PcmSink& sink, const QString& destination) {
    PrivateDecoder decoder;
    if (!openDecoder(decoder, source, programValues().gaplessDecoding)) return inputError(source);
    if (!sink.open()) return sinkOpenError(sink);

    bool sinkFailed = false;
    const long long frames = decodeWhole(host, at, decoder, sink, stopQuestionConverting(), sinkFailed);
    QString error;
    // Not one frame of audio: an empty output would pass for a result.
    if (sinkFailed) error = sink.error();
    else if (frames == 0) error = kInputError + QStringLiteral(": no MPEG audio frame found in %1").arg(source);
    else if (!sink.finish()) error = sink.error();
    if (!error.isEmpty()) RemovePartialFile(destination);
    return error;
}

QString DecodeToWav(JobHost& host, const JobPosition& at, const QString& source, const QString& destination) {
    WavSink sink(destination);
    return DecodeWhole(host, at, source, sink, destination);
}

QString DecodeSegment(JobHost& host, const JobPosition& at, const QString& source, PcmSink& sink,
                      const QString& destination, double startSeconds, double endSeconds) {
    // Decoding runs over counted frames rather than from a seek, so that every frame decodes
    // exactly as in a whole decoding (the bit reservoir and the filters' memory reach back
    // into earlier frames) and frames can be counted. It starts a few priming frames before
    // the segment, from a copy of the stream's bytes from there on, where the frame headers
    // allow (see findDecodeStart), else at the stream's start. The frames are decoded whole
    // (no trimming); with gapless decoding the segment's times count from the first encoded
    // sample, after the information frame and the delays, and end at the last one.
    const StreamShape shape = streamShape(source);
    if (shape.samplesPerFrame == 0) return inputError(source);
    const SampleSpan span = SampleSpan::of(startSeconds, endSeconds, shape.rate);
    if (QString error = segmentError(source, startSeconds, endSeconds, span); !error.isEmpty()) return error;
    const long long n = shape.samplesPerFrame;
    const quavex::StreamTrim trim = sourceTrim(source);
    const long long lead = (trim.infoFrame ? n : 0) + trim.leadingSamples;
    const bool lengthKnown = trim.exactSamples >= 0;
    const bool pastEnd = lengthKnown && span.end > trim.exactSamples;
    const SampleSpan raw{span.start + lead, lead + (pastEnd ? trim.exactSamples : span.end)};
    const DecodeStart from = findDecodeStart(source, raw.start / n, std::max(0LL, raw.end - 1) / n);

    UnnamedCopy head;
    QString input = source;
    if (from.frame > 0) {
        if (QString error = head.fill(source, from.offset, from.end, GetFolder(destination)); !error.isEmpty()) return error;
        input = head.path();
    }
    PrivateDecoder decoder;
    if (!openDecoder(decoder, input)) return inputError(source);
    if (!sink.open()) return sinkOpenError(sink);

    SegmentCut cut(shape, raw, from.frame);
    StepBars bars(host, BarMap::forRow(at));
    JobPump pump(host);
    bool sinkFailed = false;
    decodeFrames(
        decoder, [&](const quavex::PcmView& v) { return !(sinkFailed = !cut.take(v, sink)); },
        [&] {
            const long long origin = from.frame * n;
            bars.show(raw.end > origin ? double(cut.decoded() - origin) / double(raw.end - origin) : 1.0);
            pump();
            if (confirmStop(host, stopQuestionCutting())) return false;
            return cut.decoded() < raw.end;
        });
    if (sinkFailed) return sink.error();
    if (cut.frames() == from.frame) return kInputError + QStringLiteral(": no MPEG audio frame found in %1").arg(source);
    // A stream that ended before the segment's end tells its length: the segment must lie in it.
    if (!host.cancelRequested() && (pastEnd || cut.decoded() < raw.end)) {
        const long long length = pastEnd ? trim.exactSamples : std::max(0LL, cut.decoded() - lead);
        const QString outside = segmentError(source, startSeconds, endSeconds, span, double(length) / shape.rate);
        if (!outside.isEmpty()) return outside;
    }
    if (!sink.finish()) return sink.error();
    // A segment whose end lies past the stream's end is whole at the stream's end.
    if (!host.cancelRequested()) bars.show(1.0);
    return QString();
}

QString SegmentError(const QString& source, double startSeconds, double endSeconds, int rate, double streamSeconds) {
    return segmentError(source, startSeconds, endSeconds, SampleSpan::of(startSeconds, endSeconds, rate), streamSeconds);
}

QString DecodeSegmentToWav(JobHost& host, const JobPosition& at, const QString& source, const QString& destination,
                           double startSeconds, double endSeconds) {
    const StreamShape shape = streamShape(source);
    WavSink sink(destination, shape.rate, shape.channels);  // the format of a segment without samples
    const QString error = DecodeSegment(host, at, source, sink, destination, startSeconds, endSeconds);
    if (!error.isEmpty()) RemovePartialFile(destination);
    return error;
}

JoinDecoder::JoinDecoder(PcmSink& sink) : sink_(sink) {}

QString JoinDecoder::open() { return sink_.open() ? QString() : sinkOpenError(sink_); }

QString JoinDecoder::append(JobHost& host, const JobPosition& at, const QString& source) {
    PrivateDecoder decoder;
    if (!openDecoder(decoder, source, programValues().gaplessDecoding)) return kInputError;
    bool sinkFailed = false;
    const long long frames = decodeWhole(host, at, decoder, sink_, stopQuestionCombining(), sinkFailed);
    if (sinkFailed) return sink_.error();
    return frames == 0 ? kInputError : QString();
}

QString JoinDecoder::finish() { return sink_.finish() ? QString() : sink_.error(); }

}  // namespace sonivex
