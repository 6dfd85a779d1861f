// Ways to split a whole file at once: into equal parts, into pieces of a fixed length, in the
// middle of each silence, or into the tracks of a CUE sheet (CueSplit.h). Each gives the
// file's segments as sample ranges of its decoding; the split list then gets one row per
// segment, with an output name of its own and, from a sheet, the track's tags.
#pragma once
#include <QList>
#include <QString>

#include "JobRow.h"

namespace sonivex {

// The samples [start, end) of a decoding.
struct SampleRange {
    long long start = 0, end = 0;
    long long length() const { return end - start; }
    friend bool operator==(const SampleRange&, const SampleRange&) = default;
};

// `parts` segments of (nearly) equal length covering `total` samples; the boundaries fall on
// the nearest sample below k * total / parts. Empty when there are fewer samples than parts.
QList<SampleRange> SplitIntoParts(long long total, int parts);
// Segments of `every` samples from the start; the last one holds what remains.
QList<SampleRange> SplitEvery(long long total, long long every);
// Segments between the middles of `silences` (sorted, not overlapping); a silence at the very
// start or end of the file is no boundary.
QList<SampleRange> SplitAtSilences(const QList<SampleRange>& silences, long long total);

// Finds the silences of interleaved 16-bit samples fed in order: runs of at least `minSamples`
// sample frames in which no channel's sample reaches `thresholdDb` below full scale.
class SilenceFinder {
public:
    SilenceFinder(double thresholdDb, long long minSamples);
    void feed(const int16_t* samples, long long frames, int channels);
    // The silences found; a run still open at the end counts up to the end.
    QList<SampleRange> finish();
    long long total() const { return position_; }

private:
    void closeRun();
    int limit_;
    long long minSamples_;
    long long position_ = 0;
    long long runStart_ = -1;  // -1: inside sound
    QList<SampleRange> silences_;
};

// What a source's decoding is: its sample rate and its samples (gapless when that is on).
struct SourceLength {
    int rate = 0;
    long long samples = 0;
};
// The length of `source` from its frame headers; "" or why it cannot be known.
[[nodiscard]] QString ReadSourceLength(const QString& source, SourceLength& length);

struct SilenceOptions {
    double thresholdDb = -50.0;
    double minSeconds = 1.0;
};
// Decodes `source` and finds its silences; `length` receives the decoding's rate and samples.
// "" or why the file cannot be decoded.
[[nodiscard]] QString FindSilences(const QString& source, const SilenceOptions& options, QList<SampleRange>& silences,
                                   SourceLength& length);

// A way to split a whole file, as the user chose it.
struct SplitPreset {
    enum class Kind { Parts, Every, Silence, Cue };
    Kind kind = Kind::Parts;
    int parts = 2;              // Parts
    double everySeconds = 60;   // Every
    SilenceOptions silence;     // Silence
    QString sheet;              // Cue: the CUE sheet
};

// A part's length as "MM:SS" (or "MM:SS:CC") in seconds; false for anything else or zero.
[[nodiscard]] bool ParsePartLength(const QString& text, double& seconds);

// One segment to write: its range and, from a sheet, its tags and title.
struct PresetSegment {
    SampleRange range;
    RowTags tags;
};

// The split rows of `segments` of `source` (of `rate` Hz), written into `folder` as `type`.
// Outputs are named "NN Title" after the tags' title, else "<source name> - NN"; NN is the
// segment's number with at least two digits. Titles go through the safe file-name rules.
QList<JobRow> MakePresetRows(const QString& source, const QString& folder, ConversionType type, int rate,
                             const QList<PresetSegment>& segments);
// Plain segments without tags.
QList<PresetSegment> PlainSegments(const QList<SampleRange>& ranges);

// The segments of `source` by `preset`, with the source's rate. For a sheet an empty `source`
// becomes the file the sheet names. "" or why not, naming the file.
[[nodiscard]] QString PlanPresetSplit(const SplitPreset& preset, QString& source, int& rate,
                                      QList<PresetSegment>& segments);

}  // namespace sonivex
