#include "EncodeStep.h"

#include <vector>

#include "CrashGuard.h"
#include "EncoderSettings.h"
#include "Mp3Encoder.h"
#include "clsFileIo.h"
#include "mainbas.h"

namespace sonivex {

namespace {

int nearest(double x) { return int(RoundHalfEven(x)); }

ProgramError lameError(uint32_t code) {
    return ProgramError(int(code), QStringLiteral("Lame"), LameErrorText(int(code)));
}

// Our own failures (files, formats) carry number 0: they go to the status line only.
ProgramError fileError(const QString& text) { return ProgramError(0, QStringLiteral("Sonivex"), text); }

// Where the encode lands on the bars: a convert row's whole file bar, the second half of a
// split row, or the second half of the join's total bar.
BarMap encodeBars(const JobPosition& at, EncodeKind kind) {
    switch (kind) {
    case EncodeKind::Split:
    case EncodeKind::ConvertSecondHalf: return BarMap::forRow(at).secondHalf();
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

void encode(JobHost& host, const JobPosition& at, EncodeKind kind, const QString& wav, const QString& mp3,
            bool& outputCreated) {
    // The file's own chunks decide the format, the rate and the channel count.
    const WavFormat format = ReadWavFormat(wav);
    if (!format.error.isEmpty()) throw fileError(format.error);
    // An empty data chunk would encode to one frame of silence and pass for a result.
    if (format.dataLength == 0) throw fileError(QStringLiteral("no audio in the WAV: %1").arg(wav));

    Mp3Encoder encoder;
    if (const uint32_t rc = encoder.open(int(format.sampleRate), format.channels)) throw lameError(rc);
    const auto cannotWrite = [&] { return fileError(QStringLiteral("cannot write %1: %2").arg(mp3, encoder.fileError())); };
    clsFileIo in;
    if (!in.OpenFile(wav, clsFileIo::Access::ReadOnly))
        throw fileError(QStringLiteral("cannot read %1: %2").arg(wav, in.errorText()));
    if (!encoder.create(mp3)) throw cannotWrite();
    outputCreated = true;

    // A sample frame is 2 bytes per channel; a chunk is what LAME asks for.
    const uint32_t chunkBytes = 2 * encoder.samplesPerChunk();
    std::vector<uint8_t> input(chunkBytes, 0);
    if (!in.Seek(format.dataOffset)) throw fileError(QStringLiteral("cannot read %1: %2").arg(wav, in.errorText()));

    const int64_t total = format.dataLength;
    StepBars bars(host, encodeBars(at, kind));
    JobPump pump(host);
    int64_t consumed = 0;
    while (consumed < total) {
        const uint32_t n = uint32_t(std::min<int64_t>(chunkBytes, total - consumed));
        if (!in.ReadBytes(input.data(), n))
            throw fileError(QStringLiteral("cannot read %1: %2").arg(wav, in.errorText()));
        if (in.bytesTransferred() < n)
            throw fileError(QStringLiteral("cannot read %1: the file ended early").arg(wav));
        const uint32_t samples = uint32_t(nearest(n / 2.0));
        if (!encoder.encode(reinterpret_cast<const int16_t*>(input.data()), samples)) {
            if (encoder.lameCode()) throw lameError(encoder.lameCode());
            throw cannotWrite();
        }
        consumed += n;
        bars.show(double(consumed) / double(total));
        if (confirmStop(host, stopQuestion(kind))) break;
        pump();
    }
    (void)in.CloseFile();
    if (!encoder.finish()) throw cannotWrite();
}

}  // namespace

QString EncodeWavToMp3(JobHost& host, const JobPosition& at, EncodeKind kind, const QString& wav, const QString& mp3) {
    bool outputCreated = false;
    try {
        encode(host, at, kind, wav, mp3, outputCreated);
        return QString();
    } catch (const ProgramError& e) {
        // A failed encode leaves nothing that could pass for a result.
        if (outputCreated) RemovePartialFile(mp3);
        if ((kind == EncodeKind::Convert || kind == EncodeKind::ConvertSecondHalf) && e.number != 0) {
            host.ask(PromptRequest{QStringLiteral("Error#%1,%2").arg(e.number).arg(e.description), PromptIcon::Critical,
                                   PromptButtons::Ok, jobTitle()});
        }
        return e.description;
    }
}

QString EncodeWavTo(OutputFormat format, JobHost& host, const JobPosition& at, EncodeKind kind, const QString& wav,
                    const QString& output) {
    switch (format) {
    case OutputFormat::Mp3: return EncodeWavToMp3(host, at, kind, wav, output);
    case OutputFormat::Wave: break;
    }
    return QStringLiteral("cannot write %1: no step writes %2 from a WAV").arg(output, OutputExtension(format));
}

}  // namespace sonivex
