#include "EncodeStep.h"

#include <QFile>

#include <memory>
#include <vector>

#include "CrashGuard.h"
#include "EncoderSettings.h"
#include "clsFileIo.h"
#include "mainbas.h"
#include "modLAME.h"

namespace sonivex {

namespace {

int nearest(double x) { return int(RoundHalfEven(x)); }

ProgramError lameError(uint32_t code) {
    return ProgramError(int(code), QStringLiteral("Lame"), LameErrorText(int(code)));
}

// Our own failures (files, formats) carry number 0: they go to the status line only.
ProgramError fileError(const QString& text) { return ProgramError(0, QStringLiteral("Sonivex"), text); }

// A LAME stream from beInitStream to beCloseStream.
class LameStreamGuard {
public:
    explicit LameStreamGuard(HBE_STREAM s) : stream_(s) {}
    ~LameStreamGuard() { close(); }
    LameStreamGuard(const LameStreamGuard&) = delete;
    LameStreamGuard& operator=(const LameStreamGuard&) = delete;
    void close() {
        if (open_) beCloseStream(stream_);
        open_ = false;
    }
    HBE_STREAM get() const { return stream_; }

private:
    HBE_STREAM stream_;
    bool open_ = true;
};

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

void encode(JobHost& host, const JobPosition& at, EncodeKind kind, const QString& wav, const QString& mp3,
            bool& outputCreated) {
    LoadEncoderSettings();
    // The file's own chunks decide the format, the rate and the channel count.
    const WavFormat format = ReadWavFormat(wav);
    if (!format.error.isEmpty()) throw fileError(format.error);
    // An empty data chunk would encode to one frame of silence and pass for a result.
    if (format.dataLength == 0) throw fileError(QStringLiteral("no audio in the WAV: %1").arg(wav));
    const LameConfig config = BuildLameConfig(int32_t(format.sampleRate));

    uint32_t samplesPerChunk = 0, outputSize = 0;
    HBE_STREAM handle = 0;
    if (const uint32_t rc = beInitStream(config, &samplesPerChunk, &outputSize, &handle, format.channels))
        throw lameError(rc);
    LameStreamGuard stream(handle);

    clsFileIo in, out;
    if (!in.OpenFile(wav, clsFileIo::Access::ReadOnly))
        throw fileError(QStringLiteral("cannot read %1: %2").arg(wav, in.errorText()));
    if (!out.OpenFile(mp3)) throw fileError(QStringLiteral("cannot write %1: %2").arg(mp3, out.errorText()));
    outputCreated = true;
    // The frames of many chunks go out in one write (a chunk makes one frame of a few
    // hundred bytes).
    constexpr size_t kWriteBlock = 64 * 1024;
    std::vector<uint8_t> pending;
    pending.reserve(kWriteBlock + outputSize);
    auto writePending = [&] {
        if (!pending.empty() && !out.WriteBytes(pending.data(), uint32_t(pending.size())))
            throw fileError(QStringLiteral("cannot write %1: %2").arg(mp3, out.errorText()));
        pending.clear();
    };
    auto writeOut = [&](const std::vector<uint8_t>& buffer, uint32_t count) {
        pending.insert(pending.end(), buffer.begin(), buffer.begin() + count);
        if (pending.size() >= kWriteBlock) writePending();
    };

    // A sample frame is 2 bytes per channel; a chunk is what LAME asks for.
    const uint32_t chunkBytes = 2 * samplesPerChunk;
    std::vector<uint8_t> input(chunkBytes, 0);
    std::vector<uint8_t> output(outputSize, 0);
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
        uint32_t produced = 0;
        const uint32_t samples = uint32_t(nearest(n / 2.0));
        if (const uint32_t rc = beEncodeChunk(stream.get(), samples, reinterpret_cast<const int16_t*>(input.data()),
                                              output.data(), &produced)) {
            stream.close();
            throw lameError(rc);
        }
        writeOut(output, produced);
        consumed += n;
        bars.show(double(consumed) / double(total));
        if (confirmStop(host, stopQuestion(kind))) break;
        pump();
    }

    uint32_t produced = 0;
    if (beDeinitStream(stream.get(), output.data(), &produced) == BE_ERR_SUCCESSFUL) writeOut(output, produced);
    writePending();
    in.CloseFile();
    if (!out.FlushBuffers() || !out.CloseFile())
        throw fileError(QStringLiteral("cannot write %1: %2").arg(mp3, out.errorText()));
    stream.close();
    if (encoderSettings().isVbr()) beWriteVBRHeader(QFile::encodeName(mp3).constData());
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
        if (kind == EncodeKind::Convert && e.number != 0) {
            host.ask(PromptRequest{QStringLiteral("Error#%1,%2").arg(e.number).arg(e.description), PromptIcon::Critical,
                                   PromptButtons::Ok, jobTitle()});
        }
        return e.description;
    }
}

}  // namespace sonivex
