/*
 * Checks whether a FLAC stream's channels, depth and rate suit the chosen output writer. It then
 * pulls decoded blocks from a FlacSource into a PcmSink made for that format, moving the row's bar
 * and polling for a stop after each block. Tags are carried over only after a complete,
 * uncancelled decode, and any failure removes the partial output.
 */
#include "FlacDecodeStep.h"

#include "CarriedTags.h"
#include "PcmSink.h"
#include "clsFileIo.h"

namespace sonivex {

QString FlacOutputRefusal(const QString& source, const FlacStreamInfo& info, OutputFormat format) {
    const QString shape = QStringLiteral("%1 has %2 channel(s) of %3-bit samples at %4 Hz")
                              .arg(source)
                              .arg(info.channels)
                              .arg(info.bits)
                              .arg(info.rate);
    switch (format) {
    case OutputFormat::Mp3:
        // MP3 is refused on channel count and rate only; the depth is not checked here.
        if (info.channels > 2 || info.rate < int(kMinWavRate) || info.rate > int(kMaxWavRate))
            return QStringLiteral("cannot convert to MP3: %1; the MP3 encoder takes 1 or 2 channels at %2 to %3 Hz")
                .arg(shape)
                .arg(kMinWavRate)
                .arg(kMaxWavRate);
        break;
    case OutputFormat::Wave:
        if (info.bits != 8 && info.bits != 16 && info.bits != 24 && info.bits != 32)
            return QStringLiteral("cannot convert to WAV: %1; the WAV writer takes 8, 16, 24 or 32-bit samples").arg(shape);
        break;
    case OutputFormat::Flac:
        if (info.bits > 24) return QStringLiteral("cannot convert to FLAC: %1; the FLAC writer takes 4 to 24-bit samples").arg(shape);
        break;
    }
    return QString();
}

namespace {

QString decodeInto(JobHost& host, const JobPosition& at, const QString& source, FlacSource& in, PcmSink& sink) {
    if (!sink.open()) return sink.error();
    StepBars bars(host, BarMap::forRow(at));
    JobPump pump(host);
    // The total is at least 1, so a stream whose header gives 0 total frames divides safely; the
    // ratio is also capped at 1 below.
    const double total = double(std::max<int64_t>(1, in.info().totalFrames));
    PcmBlock block;
    while (in.next(block)) {
        if (!sink.takeBlock(block)) return sink.error();
        bars.show(std::min(1.0, double(in.decodedFrames()) / total));
        pump();
        // A confirmed stop leaves the loop early but still reaches sink.finish(), so what was
        // written gets closed.
        if (confirmStop(host, stopQuestionConverting())) break;
    }
    if (!in.error().isEmpty()) return in.error();
    // An empty stream is an input error, except after a stop, where having no samples is expected.
    if (sink.taken() == 0 && !host.cancelRequested()) return FlacInputError(source, QStringLiteral("the stream holds no samples"));
    return sink.finish() ? QString() : sink.error();
}

}  // namespace

QString DecodeFlacTo(JobHost& host, const JobPosition& at, const QString& source, OutputFormat format, const QString& output) {
    FlacSource in(source);
    if (!in.open()) return in.error();
    if (QString refusal = FlacOutputRefusal(source, in.info(), format); !refusal.isEmpty()) return refusal;
    const std::unique_ptr<PcmSink> sink = MakePcmSink(format, output);
    QString error = decodeInto(host, at, source, in, *sink);
    // Tags go into the finished file, so they are written only after the sink succeeded and no
    // stop was requested.
    if (error.isEmpty() && !host.cancelRequested()) error = WriteCarriedTags(output, format, TagsOfVorbisComments(in.comments()));
    if (!error.isEmpty()) RemovePartialFile(output);
    return error;
}

}  // namespace sonivex
