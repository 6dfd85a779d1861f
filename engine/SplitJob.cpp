#include "SplitJob.h"

#include "DecodeStep.h"
#include "LosslessCut.h"
#include "Settings.h"
#include "PcmSink.h"
#include "OutputChecks.h"
#include "FlacFile.h"
#include "clsFileIo.h"
#include "cMP3Info.h"
#include "mainbas.h"

namespace sonivex {

SplitRow MakeSplitRow(const QString& path, const QString& folder, ConversionType type, double startSeconds,
                      double endSeconds) {
    SplitRow row;
    row.source = path;
    row.type = type;
    row.destination = AddBackslash(folder) + GetBaseName(path) + QLatin1Char('.') + OutputExtension(type.to).toLower();
    row.startSeconds = startSeconds;
    row.endSeconds = endSeconds;
    return row;
}

QString splitJobLine(const SplitRow& row) {
    return conversionText(row.type) + QStringLiteral("    [ ") + FormatTimeMsc(row.startSeconds) + QStringLiteral(" ] - [ ") +
           FormatTimeMsc(row.endSeconds) + QStringLiteral(" ]");
}

QString splitReadyText(int rowCount) { return QStringLiteral("Total %1 files,ready for cutting...").arg(rowCount); }

QString splitFinishText(const SplitJobResult& r) {
    return r.finishText(kFinishSplitting, QStringLiteral("split"));
}

QString splitSameFileText(const QString& source) {
    return QStringLiteral("Source file and destination output file could not be the same:") + source;
}

namespace {

// A row's own tags into its output: ID3v2 (and the ID3v1 record) in an MP3, Vorbis comments in
// a FLAC file; a WAV file keeps none. "" or why not.
QString writeRowTags(const RowTags& tags, OutputFormat format, const QString& file) {
    if (format == OutputFormat::Flac) {
        VorbisComments comments;
        const auto add = [&](const char* name, const QString& value) {
            if (!value.isEmpty()) comments.append({QString::fromLatin1(name), value});
        };
        add("TITLE", tags.title);
        add("ARTIST", tags.artist);
        add("ALBUM", tags.album);
        if (tags.track > 0) add("TRACKNUMBER", QString::number(tags.track));
        if (tags.trackTotal > 0) add("TRACKTOTAL", QString::number(tags.trackTotal));
        return WriteFlacComments(file, comments);
    }
    if (format != OutputFormat::Mp3) return QString();
    cMP3Info info;
    info.setFileName(file);
    info.ReadTag();
    if (!tags.title.isEmpty()) info.setTitle(tags.title);
    if (!tags.artist.isEmpty()) info.setArtist(tags.artist);
    if (!tags.album.isEmpty()) info.setAlbum(tags.album);
    if (tags.track > 0) info.setTrack(tags.track, tags.trackTotal);
    if (!info.WriteTags(file, Id3v2Write::Always))
        return QStringLiteral("tag write error: %1: %2").arg(file, info.WriteError());
    return QString();
}

// MP3->WAV rows decode their segment into a WAV; MP3->MP3 rows decode it into the encoder,
// then take the default tags when asked.
class SplitRows final : public JobRowsJob {
public:
    using JobRowsJob::JobRowsJob;

    RowPlan plan(int i) const override {
        const SplitRow& r = rows_[i];
        return {splitJobLine(r), r.source, r.source, r.destination};
    }
    // A row writing its own source has its own message; other clashes the common one.
    QString refusal() const override {
        for (const SplitRow& r : rows_)
            if (SameFilePath(r.source, r.destination)) return splitSameFileText(r.source);
        return RowJob::refusal();
    }
    // The default tags when asked, then the row's own (a CUE sheet's track).
    QString tag(int i, const QString& file) override {
        const QString defaults = JobRowsJob::tag(i, file);
        if (!defaults.isEmpty() || !rows_[i].tags.any()) return defaults;
        return writeRowTags(rows_[i].tags, rows_[i].type.to, file);
    }
    RowStepResult step(int i, const JobPosition& at, const QString& output) override {
        const SplitRow& r = rows_[i];
        const double s = r.startSeconds, e = r.endSeconds;
        // An MP3 segment is cut from the source's frames when it can be, sample-exact on the
        // gapless timeline; otherwise it is decoded and encoded again.
        if (r.type == ConversionType::Mp3ToMp3 && !options_.reencode && programValues().losslessSplit &&
            programValues().gaplessDecoding) {
            CutOutcome cut;
            const QString error = guardedStep([&] {
                cut = CutMp3Losslessly(host_, at, r.source, output, s, e);
                return cut.text;
            });
            if (cut.kind != CutOutcome::Kind::NotPossible) return {error};
        }
        // The segment's samples go straight into the output's writer: no WAV in between.
        const std::unique_ptr<PcmSink> sink = MakePcmSink(r.type.to, output);
        return {guardedStep([&] { return DecodeSegment(host_, at, r.source, *sink, output, s, e); })};
    }
};

}  // namespace

SplitJobResult RunSplitJob(JobHost& host, const QList<SplitRow>& rows, const SplitOptions& options) {
    SplitRows job(host, rows, options, {QStringLiteral("split"), kFinishSplitting, QStringLiteral("split")});
    return RunRowJob(host, job, options.overwrite);
}

}  // namespace sonivex
