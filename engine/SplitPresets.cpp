/*
 * Turns a whole-file split preset into sample ranges and then into job rows. PlanPresetSplit takes
 * the length from frame headers (ReadSourceLength) for equal parts and fixed lengths, or from a
 * full decode (FindSilences, which streams PCM through a SilenceFinder) for silence splits, and
 * hands CUE sheets to PlanCueSplit. The ranges become tagless PresetSegments. MakePresetRows then
 * converts their sample bounds to seconds with the same rate and fills one named JobRow per
 * segment.
 */
#include "SplitPresets.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CueSplit.h"
#include "Mp3Frames.h"
#include "PrivateDecoder.h"
#include "Renamer.h"
#include "RegularFile.h"
#include "Settings.h"
#include "cMP3Info.h"
#include "mainbas.h"

namespace sonivex {

// Each boundary is k*total/parts rounded down, so parts differ by at most one sample and the last
// end is exactly total; e.g. total 10, parts 3 gives [0,3) [3,6) [6,10). Fewer samples than parts
// would give empty ranges, so that case returns an empty list, which PlanPresetSplit reports as
// too short.
QList<SampleRange> SplitIntoParts(long long total, int parts) {
    if (parts < 1 || total < parts) return {};
    QList<SampleRange> out;
    for (int k = 0; k < parts; ++k) {
        // k * total fits: total stays below a day of 768 kHz audio, parts below 10000.
        out.append({k * total / parts, (k + 1) * total / parts});
    }
    return out;
}

// Steps from 0 by `every` and clips the last end to total; e.g. total 250, every 100 gives [0,100)
// [100,200) [200,250). A step below one would never advance, so it yields an empty list instead.
QList<SampleRange> SplitEvery(long long total, long long every) {
    if (every < 1 || total < 1) return {};
    QList<SampleRange> out;
    for (long long at = 0; at < total; at += every) out.append({at, std::min(total, at + every)});
    return out;
}

QList<SampleRange> SplitAtSilences(const QList<SampleRange>& silences, long long total) {
    QList<SampleRange> out;
    long long from = 0;
    for (const SampleRange& s : silences) {
        if (s.start <= 0 || s.end >= total) continue;  // leading or trailing silence
        // The cut falls at the midpoint of the silence; e.g. a silence [1000,1400) cuts at 1200. A
        // cut not past the previous one is skipped, so no range is empty or reversed.
        const long long cut = s.start + s.length() / 2;
        if (cut <= from) continue;
        out.append({from, cut});
        from = cut;
    }
    // The tail from the last cut to the end; with no usable silence this is the whole file as one
    // segment, and nothing at all when total is zero.
    if (total > from) out.append({from, total});
    return out;
}

// The threshold becomes a 16-bit amplitude, 32768 × 10^(dB/20) with dB capped at 0; e.g. -50 dB
// gives about 104 (32768 × 0.00316). A minimum below one frame is raised to one.
SilenceFinder::SilenceFinder(double thresholdDb, long long minSamples)
    : limit_(int(std::lround(32768.0 * std::pow(10.0, std::min(thresholdDb, 0.0) / 20.0)))),
      minSamples_(std::max(1LL, minSamples)) {}

// A frame is quiet only when every channel is below the limit; the inner loop stops at the first
// loud channel. position_ counts frames across calls, so a run can span several feeds.
void SilenceFinder::feed(const int16_t* samples, long long frames, int channels) {
    for (long long f = 0; f < frames; ++f, ++position_) {
        bool quiet = true;
        for (int c = 0; c < channels && quiet; ++c) quiet = std::abs(int(samples[f * channels + c])) < limit_;
        // A quiet frame opens a run if none is open; the first loud frame closes it at its own
        // position, so the run excludes that frame.
        if (quiet && runStart_ < 0) runStart_ = position_;
        else if (!quiet && runStart_ >= 0) closeRun();
    }
}

void SilenceFinder::closeRun() {
    // The run is kept only when it lasted at least minSamples_ frames; either way the finder is
    // back inside sound.
    if (position_ - runStart_ >= minSamples_) silences_.append({runStart_, position_});
    runStart_ = -1;
}

QList<SampleRange> SilenceFinder::finish() {
    // A run still open at the end is closed at the total frame count, so trailing silence is
    // reported too.
    if (runStart_ >= 0) closeRun();
    return silences_;
}

// Maps the file and walks its MP3 frames first: with gapless decoding the length is the decoded
// sample count, otherwise frames × samples per frame, e.g. 1000 × 1152 = 1,152,000. If mapping,
// parsing, the rate or the count fails, it falls back to the header's playing time.
QString ReadSourceLength(const QString& source, SourceLength& length) {
    QFile in;
    QString reason;
    if (!openRegularFile(in, source, &reason)) return reason;
    const qint64 size = in.size();
    const uchar* mapped = MapWholeFile(in, size);
    if (mapped) {
        Mp3Stream stream;
        const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size));
        if (ReadMp3Stream(data, stream).isEmpty() && stream.rate > 0) {
            length = {stream.rate, programValues().gaplessDecoding ? stream.decodedSamples()
                                                                   : (long long)stream.frames.size() * stream.samplesPerFrame};
            if (length.samples > 0) return QString();
        }
    }
    // Streams a frame walk does not take (Layers I and II) go by their playing time.
    cMP3Info info;
    info.setFileName(source);
    info.ReadMP3Header();
    if (!info.ValidHeader() || info.Frequency() <= 0 || info.totaltime() <= 0)
        return QStringLiteral("%1: no MPEG audio frame found").arg(source);
    // Rounded to whole samples; e.g. 10.5 s at 44100 Hz gives 463050.
    length = {info.Frequency(), std::llround(info.totaltime() * info.Frequency())};
    return QString();
}

// Decodes the whole file. The rate and the finder come from the first PCM block, because the
// minimum silence in samples needs the rate. A failed decode after some PCM still ends the loop
// and reports what was found; only a decode with no PCM at all is an error.
QString FindSilences(const QString& source, const SilenceOptions& options, QList<SampleRange>& silences,
                     SourceLength& length) {
    quavex::PrivateDecoder decoder;
    decoder.setGapless(programValues().gaplessDecoding);
    QString reason;
    if (!openRegularFileDescriptor(source, &reason)) return QStringLiteral("cannot read %1: %2").arg(source, reason);
    if (!decoder.open(QFile::encodeName(source).constData()))
        return QStringLiteral("%1: cannot be decoded").arg(source);
    std::unique_ptr<SilenceFinder> finder;
    for (;;) {
        quavex::PcmView view;
        const quavex::PrivateDecoder::Step step = decoder.decode(view);
        if (step == quavex::PrivateDecoder::Step::Pcm && view.channels > 0) {
            if (!finder) {
                length.rate = view.sampleRate;
                finder = std::make_unique<SilenceFinder>(options.thresholdDb,
                                                         std::llround(options.minSeconds * view.sampleRate));
            }
            // Bytes become 16-bit frames as bytes / 2 / channels; e.g. 4608 bytes of stereo are
            // 1152 frames.
            finder->feed(reinterpret_cast<const int16_t*>(view.data), view.bytes / 2 / view.channels, view.channels);
        }
        if (step == quavex::PrivateDecoder::Step::End || step == quavex::PrivateDecoder::Step::Failed) break;
    }
    if (!finder || finder->total() == 0) return QStringLiteral("%1: no MPEG audio frame found").arg(source);
    silences = finder->finish();
    length.samples = finder->total();
    return QString();
}

QList<PresetSegment> PlainSegments(const QList<SampleRange>& ranges) {
    QList<PresetSegment> out;
    for (const SampleRange& r : ranges) out.append({r, {}});
    return out;
}

bool ParsePartLength(const QString& text, double& seconds) {
    QString full = text.trimmed();
    // A single colon means minutes and seconds, so ":00" is appended to give the three-field form
    // ParseDigitTimeMsc reads; e.g. "1:30" becomes "1:30:00". The value check also rejects zero.
    if (full.count(QLatin1Char(':')) == 1) full += QStringLiteral(":00");
    double value = 0;
    if (!ParseDigitTimeMsc(full, value) || !(value > 0)) return false;
    seconds = value;
    return true;
}

// `source` is in and out: for a CUE sheet it becomes the audio file the plan names, and the rate
// comes from the plan. On any error the segments stay cleared and the message is returned.
QString PlanPresetSplit(const SplitPreset& preset, QString& source, int& rate, QList<PresetSegment>& segments) {
    segments.clear();
    if (preset.kind == SplitPreset::Kind::Cue) {
        CueSplitPlan plan;
        if (QString why = PlanCueSplit(preset.sheet, source, plan); !why.isEmpty()) return why;
        source = plan.audio;
        rate = plan.length.rate;
        segments = plan.segments;
        return QString();
    }
    SourceLength length;
    QList<SampleRange> ranges;
    if (preset.kind == SplitPreset::Kind::Silence) {
        QList<SampleRange> silences;
        if (QString why = FindSilences(source, preset.silence, silences, length); !why.isEmpty()) return why;
        ranges = SplitAtSilences(silences, length.samples);
    } else {
        if (QString why = ReadSourceLength(source, length); !why.isEmpty()) return why;
        if (preset.kind == SplitPreset::Kind::Parts) {
            ranges = SplitIntoParts(length.samples, preset.parts);
            if (ranges.isEmpty()) return QStringLiteral("%1: too short for %2 parts").arg(source).arg(preset.parts);
        } else {
            // The part length in samples; e.g. 60 s at 44100 Hz is 2,646,000. A length that rounds
            // below one sample gives no ranges and the error below.
            const long long every = std::llround(preset.everySeconds * length.rate);
            ranges = SplitEvery(length.samples, every);
            if (ranges.isEmpty()) return QStringLiteral("%1: a part must be at least one sample long").arg(source);
        }
    }
    rate = length.rate;
    segments = PlainSegments(ranges);
    return QString();
}

QList<JobRow> MakePresetRows(const QString& source, const QString& folder, ConversionType type, int rate,
                             const QList<PresetSegment>& segments) {
    QList<JobRow> rows;
    // The number's width is the digit count of the segment count, at least two; e.g. 9 segments
    // give "01".."09" and 120 give "001".."120", so the names sort in order.
    const int digits = std::max(2, int(QString::number(segments.size()).size()));
    const QString base = GetBaseName(source);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const PresetSegment& s = segments[i];
        const QString number = QStringLiteral("%1").arg(i + 1, digits, 10, QLatin1Char('0'));
        const QString title = SafeNamePart(s.tags.title);
        // The number stays whole however long the title: it keeps the names apart.
        const QString name = title.isEmpty() ? FitBaseName(base) + QStringLiteral(" - ") + number
                                             : number + QLatin1Char(' ') + FitBaseName(title);
        JobRow row;
        row.source = source;
        row.type = type;
        row.destination = AddBackslash(folder) + name + QLatin1Char('.') + OutputExtension(type.to).toLower();
        // Seconds come from the same rate the ranges were made at; e.g. sample 2,646,000 at 44100
        // Hz is 60.0 s.
        row.startSeconds = double(s.range.start) / rate;
        row.endSeconds = double(s.range.end) / rate;
        row.tags = s.tags;
        rows.append(row);
    }
    return rows;
}

}  // namespace sonivex
