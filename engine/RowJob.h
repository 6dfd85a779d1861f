// The row loop every job runs (convert, split, rip, and the join: one row, its output, whose
// step decodes the sources one after another). For each row: its lines on the host, the overwrite
// question (or skip), the step writing through a safe output, the tag step, the row's result
// and the cancel break; before the rows the batch check, after them the finish line. A job
// supplies its rows' texts, its step and its tags.
#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "JobHost.h"
#include "JobOutcome.h"
#include "Prompt.h"
#include "SafeOutput.h"

namespace sonivex {

// What a row shows and writes.
struct RowPlan {
    QString jobLine;      // "WAV->MP3", "CD->WAV", a split's segment...
    QString source;       // the source line: a path, or "CD Track 2"
    QString sourceFile;   // the file the row reads, checked against the outputs ("" = none)
    QString destination;  // the file the row writes
    bool writes = true;   // false: the row writes no file; its step runs without an output
};

// The words of a job's messages.
struct RowJobTexts {
    QString doneVerb;  // the batch check's "Nothing was converted: ..."
    QString finish;    // the finish line's first words: "Finish Converting!"
    QString doneWord;  // the finish line's word for done rows: "converted"
};

class RowJob {
public:
    explicit RowJob(RowJobTexts texts) : texts_(std::move(texts)) {}
    virtual ~RowJob() = default;
    const RowJobTexts& texts() const { return texts_; }

    virtual int rowCount() const = 0;
    // Row `index` (0-based).
    virtual RowPlan plan(int index) const = 0;
    // Why the job must not start ("" = go on); nothing is written yet. By default: a row
    // writes another row's source or another row's output.
    [[nodiscard]] virtual QString refusal() const;
    // Writes row `index` into `output` (a temporary file beside the destination; "" for a row
    // that writes no file).
    [[nodiscard]] virtual RowStepResult step(int index, const JobPosition& at, const QString& output) = 0;
    // Writes the tags of row `index` into its output, in place; "" or why they were not
    // written. By default no tags.
    [[nodiscard]] virtual QString tag(int index, const QString& file);
    // The status line after a cancel; by default it names the partial file kept.
    virtual QString stoppedText(const QString& keptPartialFile) const;
    // The finish line; by default the texts' finish words and, unless every row succeeded,
    // the counts.
    virtual QString finishText(const JobOutcome& outcome) const;
    // The buttons of the overwrite question: Yes, No and Cancel by default.
    virtual PromptButtons overwriteButtons() const { return PromptButtons::YesNoCancel; }
    // A job whose one output is made of many sources (the join) shows each source as a row
    // of its own from its step (rowStarted, source line, rowFinished, total bar); the loop
    // then shows only the output's destination.
    virtual bool showsSourceRows() const { return false; }
    // Whether a job that did not succeed ends on the host (finished(false): the window's
    // Cancel becomes OK); a job of one output leaves its window as it was, with the reason.
    virtual bool finishesOnFailure() const { return true; }

private:
    RowJobTexts texts_;
};

// A row job over a list of rows and the job's options; the job adds its plan, step and tags.
template <class Row, class Options>
class ListRowJob : public RowJob {
public:
    ListRowJob(JobHost& host, const QList<Row>& rows, const Options& options, RowJobTexts texts)
        : RowJob(std::move(texts)), host_(host), rows_(rows), options_(options) {}
    int rowCount() const override { return int(rows_.size()); }

protected:
    JobHost& host_;
    const QList<Row>& rows_;
    const Options& options_;
};

struct RowJobResult : JobOutcome {
    // Why the job did not start (rows whose outputs clash with sources or each other, or an
    // output folder that cannot be made); nothing was written.
    QString refusal;
    // After a cancel: the file left with what was done so far (the destination, or the
    // partial name beside an existing destination, which stays as it was).
    QString keptPartialFile;
    // The job started and every row was done with an empty result.
    bool allSucceeded() const { return refusal.isEmpty() && everyRowSucceeded(); }
};

// Runs the rows. `overwrite`: "Overwrite existing file"; without it an existing destination
// is asked about. The host's cancel flag tells afterwards whether the window should close.
[[nodiscard]] RowJobResult RunRowJob(JobHost& host, RowJob& job, bool overwrite);

// "Stopped.", or "Stopped. The partial file F was kept." when one was.
QString jobStoppedText(const QString& keptPartialFile);
// The job window closes after a confirmed stop: this tells the user which partial file stayed
// (jobStoppedText), when the job was `cancelled` and kept one.
void informKeptPartial(bool cancelled, const QString& keptPartialFile, const QString& title);

// Whether a row may write `destination`: Write (with `mayReplace` set when an existing file
// may be replaced), Skip (the user keeps the file) or Cancel (the user stops the job).
enum class OverwriteDecision { Write, Skip, Cancel };
[[nodiscard]] OverwriteDecision decideOverwrite(JobHost& host, const QString& destination, bool overwrite, bool& mayReplace,
                                  PromptButtons buttons = PromptButtons::YesNoCancel);

// A job step in the jobs' ignore-and-go-on mode: a fault or error inside it becomes the
// row's result text instead of ending the job.
[[nodiscard]] QString guardedStep(const std::function<QString()>& step);

// The default-tag step of a new MP3: `tagger` (may throw ProgramError; WriteDefaultTags when
// empty) run guarded; "" or why the tags were not written.
[[nodiscard]] QString defaultTagStep(const std::function<void(const QString& mp3)>& tagger, const QString& mp3);

// Copies the default tags into `mp3` (the tagger of the jobs' "Write default tags"). Throws
// ProgramError when they were not written though a default-tag file exists.
void WriteDefaultTags(const QString& mp3);

}  // namespace sonivex
