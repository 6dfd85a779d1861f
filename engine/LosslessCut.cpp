#include "LosslessCut.h"

#include <QFile>

#include <algorithm>
#include <cmath>

#include "DecodeStep.h"
#include "Mp3Frames.h"
#include "RegularFile.h"

namespace sonivex {

namespace {

CutOutcome notPossible(const QString& why) { return {CutOutcome::Kind::NotPossible, why}; }
CutOutcome failed(const QString& why) { return {CutOutcome::Kind::Failed, why}; }

// The first frame to copy so that frames first - 1 on decode as in the whole stream: every
// frame from first - 1 to `last` finds the main data it reaches back to in the copied frames
// (the frame before `first` sets the filters' memory, which a frame's second half fills anew).
size_t primingStart(const std::vector<Mp3FrameRef>& frames, size_t first, size_t last) {
    if (first == 0) return 0;
    size_t a = first - 1;
    long long held = 0;  // main data bytes of the frames [a, j)
    long long since = 0;  // main data bytes of the frames [first - 1, j)
    for (size_t j = first - 1; j <= last && since < 512; ++j) {
        while (a > 0 && frames[j].mainDataBegin > held) held += frames[--a].mainBytes;
        held += frames[j].mainBytes;
        since += frames[j].mainBytes;
    }
    return a;
}

struct CutPlan {
    size_t first = 0, last = 0;  // frames copied
    bool silentFrame = false;    // a silent frame goes before them
    int delay = 0, padding = 0;
    long long samples = 0;
};

// The plan for the gapless samples [s, e) of `stream`, or why there is none.
QString planCut(const Mp3Stream& stream, long long s, long long e, CutPlan& plan) {
    const long long n = stream.samplesPerFrame;
    const long long lead = stream.leadingSamples();
    const long long rs = s + lead, re = e + lead;
    const size_t t = size_t(rs / n), b = size_t((re - 1) / n);
    if (b >= stream.frames.size()) return QStringLiteral("the segment reaches past the stream's frames");
    plan.first = primingStart(stream.frames, t, b);
    plan.last = b;
    long long delay = rs - (long long)plan.first * n - quavex::kLayer3DecoderDelay;
    if (delay < 0) {
        // Too near the start for the decoder delay: a silent frame before gives room.
        plan.silentFrame = true;
        delay += n;
    }
    const long long frames = (long long)(plan.last - plan.first + 1) + (plan.silentFrame ? 1 : 0);
    const long long padding = frames * n - delay - (e - s);
    if (delay > 4095 || padding < 0 || padding > 4095)
        return QStringLiteral("the frames before the segment reach too far back for a sample-exact cut");
    plan.delay = int(delay);
    plan.padding = int(padding);
    plan.samples = e - s;
    return QString();
}

}  // namespace

CutOutcome CutMp3Losslessly(JobHost& host, const JobPosition& at, const QString& source, const QString& output,
                            double startSeconds, double endSeconds) {
    QFile in;
    QString reason;
    if (!openRegularFile(in, source, &reason)) return failed(QStringLiteral("mp3 input error: cannot read %1: %2").arg(source, reason));
    const qint64 size = in.size();
    const uchar* mapped = MapWholeFile(in, size);
    if (!mapped) return failed(QStringLiteral("mp3 input error: cannot read %1: %2").arg(source, in.errorString()));
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size));
    Mp3Stream stream;
    if (const QString why = ReadMp3Stream(data, stream); !why.isEmpty()) return notPossible(why);

    const long long total = stream.decodedSamples();
    if (QString error = SegmentError(source, startSeconds, endSeconds, stream.rate); !error.isEmpty()) return failed(error);
    const auto sample = [&](double seconds) {
        return seconds > 0 ? std::llround(std::min(double(seconds), 86400.0) * stream.rate) : 0LL;
    };
    const long long s = sample(startSeconds);
    long long e = sample(endSeconds);
    if (e > total) {
        const QString outside = SegmentError(source, startSeconds, endSeconds, stream.rate, double(total) / stream.rate);
        if (!outside.isEmpty()) return failed(outside);
        e = total;  // an end less than a second past the end is the end
    }

    CutPlan plan;
    if (const QString why = planCut(stream, s, e, plan); !why.isEmpty()) return notPossible(why);

    // The copied frames' places in the new file, for its seek table.
    const QByteArray silent = plan.silentFrame ? MakeSilentFrame(stream.shape) : QByteArray();
    InfoFrameFields fields;
    const qint64 infoBytes = MakeInfoFrame(stream.shape, fields).size();
    const qint64 from = stream.frames[plan.first].offset;
    const qint64 to = stream.frames[plan.last].offset + stream.frames[plan.last].length;
    std::vector<qint64> offsets, lengths;
    if (plan.silentFrame) {
        offsets.push_back(infoBytes);
        lengths.push_back(silent.size());
    }
    bool constant = true;
    for (size_t k = plan.first; k <= plan.last; ++k) {
        offsets.push_back(infoBytes + silent.size() + stream.frames[k].offset - from);
        lengths.push_back(stream.frames[k].length);
        constant = constant && stream.frames[k].bitrateIndex == stream.frames[plan.first].bitrateIndex;
    }
    fields.frames = uint32_t(offsets.size());
    fields.bytes = uint32_t(infoBytes + silent.size() + (to - from));
    FillSeekTable(offsets, fields.bytes, fields.seekTable);
    fields.encoderDelay = plan.delay;
    fields.padding = plan.padding;
    fields.constantRate = constant;
    if (stream.info.hasEncoderDelay) std::copy_n(stream.info.encoder, 10, fields.encoder);

    QFile out(output);
    const auto writeError = [&] {
        return failed(QStringLiteral("wave output open error: cannot write %1: %2").arg(output, out.errorString()));
    };
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return writeError();
    if (out.write(MakeInfoFrame(stream.shape, fields)) != infoBytes || out.write(silent) != silent.size()) return writeError();
    StepBars bars(host, BarMap::forRow(at));
    qint64 copied = 0;
    const CopyEnd end = CopyWithProgress(host, out, data.constData() + from, to - from, bars, stopQuestionCutting(), copied);
    if (end == CopyEnd::WriteFailed) return writeError();
    if (end == CopyEnd::Stopped) {
        // The whole frames written so far stay, under an information frame of their own
        // that keeps every sample after the delay.
        const qint64 written = infoBytes + silent.size() + copied;
        size_t whole = 0;
        while (whole < offsets.size() && offsets[whole] + lengths[whole] <= written) ++whole;
        const qint64 kept = whole ? offsets[whole - 1] + lengths[whole - 1] : 0;
        offsets.resize(whole);
        const long long samples = (long long)whole * stream.samplesPerFrame - plan.delay - quavex::kLayer3DecoderDelay;
        if (samples <= 0 || !out.resize(kept)) {
            out.resize(0);
            return failed(QString());
        }
        fields.frames = uint32_t(whole);
        fields.bytes = uint32_t(kept);
        fields.padding = quavex::kLayer3DecoderDelay;
        FillSeekTable(offsets, kept, fields.seekTable);
        if (!out.seek(0) || out.write(MakeInfoFrame(stream.shape, fields)) != infoBytes) out.resize(0);
        return failed(QString());
    }
    if (!out.flush()) return writeError();
    return {};
}

}  // namespace sonivex
