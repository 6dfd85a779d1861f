#include "EncodeStep.h"

#include <vector>

#include "CrashGuard.h"
#include "EncoderSettings.h"
#include "FlacFile.h"
#include "PcmSink.h"
#include "clsFileIo.h"
#include "mainbas.h"

namespace sonivex {

namespace {

// Our own failures (files, formats) carry number 0: they go to the status line only.
ProgramError fileError(const QString& text) { return ProgramError(0, QStringLiteral("Sonivex"), text); }

// Where the encode lands on the bars: a convert row's whole file bar, the second half of a
// split row, or the second half of the join's total bar.
BarMap encodeBars(const JobPosition& at, EncodeKind kind) {
    switch (kind) {
    case EncodeKind::Split: return BarMap::forRow(at).secondHalf();
    case EncodeKind::Join: return BarMap{0, 100, 50, 50};
    case EncodeKind::Convert:
    default: return BarMap::forRow(at);
    }
}

QString stopQuestion(EncodeKind kind) {
    switch (kind) {
    case EncodeKind::Split: return stopQuestionCutting();
    case EncodeKind::Join: return stopQuestionCombining();
    default: return stopQuestionConverting();
    }
}

// Reads the WAV's PCM into an encoding sink; throws with the error.
void encode(JobHost& host, const JobPosition& at, EncodeKind kind, const QString& wav, PcmSink& sink) {
    // The file's own chunks decide the format, the rate and the channel count.
    const WavFormat format = ReadWavFormat(wav);
    if (!format.error.isEmpty()) throw fileError(format.error);
    // An empty data chunk would encode to one frame of silence and pass for a result.
    if (format.dataLength == 0) throw fileError(QStringLiteral("no audio in the WAV: %1").arg(wav));

    clsFileIo in;
    if (!in.OpenFile(wav, clsFileIo::Access::ReadOnly))
        throw fileError(QStringLiteral("cannot read %1: %2").arg(wav, in.errorText()));
    if (!in.Seek(format.dataOffset)) throw fileError(QStringLiteral("cannot read %1: %2").arg(wav, in.errorText()));
    const auto* mp3 = dynamic_cast<const Mp3Sink*>(&sink);
    const auto failed = [&] {
        return mp3 ? ProgramError(int(mp3->lameCode()), QStringLiteral("Lame"), sink.error()) : fileError(sink.error());
    };

    constexpr uint32_t kReadBytes = 64 * 1024;
    std::vector<uint8_t> input(kReadBytes, 0);
    const int64_t total = format.dataLength;
    StepBars bars(host, encodeBars(at, kind));
    JobPump pump(host);
    int64_t consumed = 0;
    while (consumed < total) {
        const uint32_t n = uint32_t(std::min<int64_t>(kReadBytes, total - consumed));
        if (!in.ReadBytes(input.data(), n))
            throw fileError(QStringLiteral("cannot read %1: %2").arg(wav, in.errorText()));
        if (in.bytesTransferred() < n)
            throw fileError(QStringLiteral("cannot read %1: the file ended early").arg(wav));
        if (!sink.take(reinterpret_cast<const char*>(input.data()), n, int(format.sampleRate), format.channels))
            throw failed();
        consumed += n;
        bars.show(double(consumed) / double(total));
        if (confirmStop(host, stopQuestion(kind))) break;
        pump();
    }
    (void)in.CloseFile();
    if (!sink.finish()) throw failed();
}

QString encodeInto(JobHost& host, const JobPosition& at, EncodeKind kind, const QString& wav, const QString& output, PcmSink& sink) {
    try {
        encode(host, at, kind, wav, sink);
        return QString();
    } catch (const ProgramError& e) {
        // A failed encode leaves nothing that could pass for a result.
        if (sink.taken() > 0) RemovePartialFile(output);
        if (kind == EncodeKind::Convert && e.number != 0) {
            host.ask(PromptRequest{QStringLiteral("Error#%1,%2").arg(e.number).arg(e.description), PromptIcon::Critical,
                                   PromptButtons::Ok, jobTitle()});
        }
        return e.description;
    }
}

}  // namespace

QString EncodeWavToMp3(JobHost& host, const JobPosition& at, EncodeKind kind, const QString& wav, const QString& mp3) {
    Mp3Sink sink(mp3);
    return encodeInto(host, at, kind, wav, mp3, sink);
}

QString EncodeWavTo(OutputFormat format, JobHost& host, const JobPosition& at, EncodeKind kind, const QString& wav,
                    const QString& output) {
    switch (format) {
    case OutputFormat::Mp3: return EncodeWavToMp3(host, at, kind, wav, output);
    case OutputFormat::Flac: {
        FlacSink sink(output);
        return encodeInto(host, at, kind, wav, output, sink);
    }
    case OutputFormat::Wave: break;
    }
    return QStringLiteral("cannot write %1: no step writes %2 from a WAV").arg(output, OutputExtension(format));
}

}  // namespace sonivex
