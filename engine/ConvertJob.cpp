#include "ConvertJob.h"

#include "CarriedTags.h"
#include "DecodeStep.h"
#include "EncodeStep.h"
#include "FlacDecodeStep.h"
#include "PcmSink.h"
#include "OutputChecks.h"
#include "clsFileIo.h"
#include "mainbas.h"

#include "cMP3Info.h"

namespace sonivex {

QString conversionText(ConversionType type) {
    const QString from = type.from == SourceKind::Wav    ? QStringLiteral("WAV")
                         : type.from == SourceKind::Flac ? QStringLiteral("FLAC")
                                                         : QStringLiteral("MP3");
    return from + QStringLiteral("->") + OutputExtension(type.to).toUpper();
}

QString convertFinishText(const ConvertJobResult& r) {
    return r.finishText(kFinishConverting, QStringLiteral("converted"));
}

QString convertStoppedText(const ConvertJobResult& r) { return jobStoppedText(r.keptPartialFile); }

QString ConvertOptions::tagNewMp3(const QString& mp3) const {
    if (!writeTags) return QString();
    return defaultTagStep(applyDefaultTags, mp3);
}

bool MakeConvertRow(const QString& path, const QString& outputFolder, OutputFormat mp3Output, ConvertRow& row,
                    OutputFormat wavOutput) {
    const QString ext = GetExtension(path);
    if (ext == QLatin1String("MP3")) row.type = {SourceKind::Mp3, mp3Output};
    else if (ext == QLatin1String("WAV"))
        row.type = {SourceKind::Wav, wavOutput == OutputFormat::Wave ? OutputFormat::Mp3 : wavOutput};
    else if (ext == QLatin1String("FLAC")) row.type = {SourceKind::Flac, wavOutput};
    else return false;
    row.source = path;
    row.startSeconds = row.endSeconds = row.lengthSeconds = 0.0;
    row.destination = AddBackslash(outputFolder) + GetBaseName(path) + QLatin1Char('.') + OutputExtension(row.type.to);
    return true;
}

QString convertReadyText(int rowCount) {
    return QStringLiteral("Total %1 files,ready for converting...").arg(rowCount);
}

QString PrepareOutputFolder(const QString& folder) { return MakeOutputFolder(folder); }

QString JobRowsJob::tag(int index, const QString& file) {
    return rows_[index].type.to == OutputFormat::Mp3 ? options_.tagNewMp3(file) : QString();
}


QString CheckConvertBatch(const QList<ConvertRow>& rows) {
    // Every row writes a file, a re-encoded MP3 too: its destination may be its own source.
    QList<PlannedOutput> planned;
    for (qsizetype i = 0; i < rows.size(); ++i) planned.append({rows[i].source, rows[i].destination, int(i + 1)});
    return CheckBatchOutputs(planned);
}

namespace {

// MP3 rows are decoded into their format's writer (a WAV file, or the MP3 encoder for a
// re-encode); WAV rows are encoded from the source. Rows writing an MP3 take the default tags
// when asked.
class ConvertRows final : public JobRowsJob {
public:
    using JobRowsJob::JobRowsJob;

    RowPlan plan(int i) const override {
        const ConvertRow& r = rows_[i];
        return {conversionText(r.type), r.source, r.source, r.destination};
    }
    QString refusal() const override { return CheckConvertBatch(rows_); }
    RowStepResult step(int i, const JobPosition& at, const QString& output) override {
        const ConvertRow& r = rows_[i];
        if (r.type.from == SourceKind::Wav)
            return {guardedStep([&] { return EncodeWavTo(r.type.to, host_, at, EncodeKind::Convert, r.source, output); })};
        if (r.type.from == SourceKind::Flac)
            return {guardedStep([&] { return DecodeFlacTo(host_, at, r.source, r.type.to, output); })};
        const std::unique_ptr<PcmSink> sink = MakePcmSink(r.type.to, output);
        return {guardedStep([&] {
            QString error = DecodeWhole(host_, at, r.source, *sink, output);
            // A FLAC made from an MP3 takes the MP3's tags (its ReplayGain values too).
            if (error.isEmpty() && r.type.to == OutputFormat::Flac && !host_.cancelRequested())
                error = WriteCarriedTags(output, OutputFormat::Flac, TagsOfMp3(r.source));
            return error;
        })};
    }
};

}  // namespace

ConvertJobResult RunConvertJob(JobHost& host, const QList<ConvertRow>& rows, const ConvertOptions& options) {
    ConvertRows job(host, rows, options, {QStringLiteral("converted"), kFinishConverting, QStringLiteral("converted")});
    return RunRowJob(host, job, options.overwrite);
}

double SourceSeconds(const JobRow& row) {
    if (row.lengthSeconds > 0.0) return row.lengthSeconds;
    if (row.type.from == SourceKind::Wav) {
        const WavFormat f = ReadWavFormat(row.source);
        if (!f.error.isEmpty() || f.sampleRate == 0 || f.channels == 0) return 0.0;
        return double(f.dataLength) / (double(f.sampleRate) * f.channels * 2);
    }
    if (row.type.from == SourceKind::Flac) return FlacSeconds(row.source);
    cMP3Info info;
    info.setFileName(row.source);
    info.ReadMP3Header();
    if (info.ValidHeader() && info.Bitrate() > 0) return double(info.FileLength()) * 8.0 / (info.Bitrate() * 1000.0);
    return 0.0;
}

}  // namespace sonivex
