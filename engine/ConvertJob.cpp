#include "ConvertJob.h"

#include "DecodeStep.h"
#include "EncodeStep.h"
#include "OutputChecks.h"
#include "clsFileIo.h"
#include "mainbas.h"

#include "cMP3Info.h"

namespace sonivex {

QString conversionText(ConversionType type) {
    switch (type) {
    case ConversionType::Mp3ToWav: return QStringLiteral("MP3->WAV");
    case ConversionType::WavToMp3: return QStringLiteral("WAV->MP3");
    case ConversionType::Mp3ToMp3: return QStringLiteral("MP3->MP3");
    }
    return QString();
}

QString convertFinishText(const ConvertJobResult& r) {
    return r.finishText(kFinishConverting, QStringLiteral("converted"));
}

QString convertStoppedText(const ConvertJobResult& r) { return jobStoppedText(r.keptPartialFile); }

QString ConvertOptions::tagNewMp3(const QString& mp3) const {
    if (!writeTags) return QString();
    return defaultTagStep(applyDefaultTags, mp3);
}

bool MakeConvertRow(const QString& path, const QString& outputFolder, ConvertRow& row) {
    const QString ext = GetExtension(path);
    QString outExt;
    if (ext == QLatin1String("MP3")) {
        outExt = QStringLiteral("wav");
        row.type = ConversionType::Mp3ToWav;
    } else if (ext == QLatin1String("WAV")) {
        outExt = QStringLiteral("mp3");
        row.type = ConversionType::WavToMp3;
    } else {
        return false;
    }
    row.source = path;
    row.startSeconds = row.endSeconds = row.lengthSeconds = 0.0;
    row.destination = AddBackslash(outputFolder) + GetBaseName(path) + QLatin1Char('.') + outExt;
    return true;
}

QString convertReadyText(int rowCount) {
    return QStringLiteral("Total %1 files,ready for converting...").arg(rowCount);
}

QString PrepareOutputFolder(const QString& folder) { return MakeOutputFolder(folder); }

QString JobRowsJob::tag(int index, const QString& file) {
    return rows_[index].type == ConversionType::Mp3ToWav ? QString() : options_.tagNewMp3(file);
}

QString CheckConvertBatch(const QList<ConvertRow>& rows) {
    // MP3->MP3 rows write nothing; the others keep the numbers the list shows them under.
    QList<PlannedOutput> planned;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].type != ConversionType::Mp3ToMp3) planned.append({rows[i].source, rows[i].destination, int(i + 1)});
    return CheckBatchOutputs(planned);
}

namespace {

// MP3 rows decode to WAV, WAV rows encode to MP3 and take the default tags when asked.
class ConvertRows final : public JobRowsJob {
public:
    using JobRowsJob::JobRowsJob;

    RowPlan plan(int i) const override {
        const ConvertRow& r = rows_[i];
        return {conversionText(r.type), r.source, r.source, r.destination, r.type != ConversionType::Mp3ToMp3};
    }
    QString refusal() const override { return CheckConvertBatch(rows_); }
    RowStepResult step(int i, const JobPosition& at, const QString& output) override {
        const ConvertRow& r = rows_[i];
        if (r.type == ConversionType::Mp3ToWav) return {guardedStep([&] { return DecodeToWav(host_, at, r.source, output); })};
        if (r.type == ConversionType::WavToMp3)
            return {guardedStep([&] { return EncodeWavToMp3(host_, at, EncodeKind::Convert, r.source, output); })};
        return {};  // other rows have nothing to do
    }
};

}  // namespace

ConvertJobResult RunConvertJob(JobHost& host, const QList<ConvertRow>& rows, const ConvertOptions& options) {
    ConvertRows job(host, rows, options, {QStringLiteral("converted"), kFinishConverting, QStringLiteral("converted")});
    return RunRowJob(host, job, options.overwrite);
}

double SourceSeconds(const JobRow& row) {
    if (row.lengthSeconds > 0.0) return row.lengthSeconds;
    if (row.type == ConversionType::WavToMp3) {
        const WavFormat f = ReadWavFormat(row.source);
        if (!f.error.isEmpty() || f.sampleRate == 0 || f.channels == 0) return 0.0;
        return double(f.dataLength) / (double(f.sampleRate) * f.channels * 2);
    }
    cMP3Info info;
    info.setFileName(row.source);
    info.ReadMP3Header();
    if (info.ValidHeader() && info.Bitrate() > 0) return double(info.FileLength()) * 8.0 / (info.Bitrate() * 1000.0);
    return 0.0;
}

}  // namespace sonivex
