// What a job (convert, split, join, rip) shows and asks while it runs. The job windows, the
// command line and the tests implement it; the job algorithms in engine/ talk only to it.
// The host carries meaning only (texts, whole percentages, a status kind); the window that
// implements it chooses colours and captions.
#pragma once
#include <QElapsedTimer>
#include <QString>

#include "Prompt.h"

namespace sonivex {

// What the status line says about the job.
enum class JobStatus {
    Working,    // a row's result or a message while the job runs
    Finished,   // every row succeeded
    Failed,     // the job ended, but some rows failed or were skipped
    Cancelled,  // the job was stopped
};

class JobHost {
public:
    virtual ~JobHost() = default;

    virtual void setJobLine(const QString& text) = 0;
    virtual void setSource(const QString& path) = 0;
    virtual void setDestination(const QString& path) = 0;
    // Whole percentages; the job calls these only when the value changed.
    virtual void setFileProgress(int percent) = 0;
    virtual void setTotalProgress(int percent) = 0;
    virtual void setStatus(const QString& text, JobStatus kind) = 0;

    // The job starts row `row` (1-based) of `rowCount`.
    virtual void rowStarted(int row, int rowCount) { (void)row, (void)rowCount; }
    // The job ran to its end (not after a cancel); `success` when every row succeeded.
    virtual void finished(bool success) { (void)success; }

    // Set by the Cancel button (through the message loop), cleared by a "No" to the stop question.
    virtual bool cancelRequested() const = 0;
    virtual void setCancelRequested(bool requested) = 0;

    // A question or message with its buttons, over the job's window.
    virtual PromptAnswer ask(const PromptRequest& request) = 0;

    // Lets the message loop run (repaints, the Cancel button). Jobs call it through JobPump.
    virtual void pumpEvents() = 0;

    // How a row ended: done with `result` ("" = success), or skipped (nothing written).
    enum class RowEnd { Done, Skipped };
    virtual void rowFinished(int row, RowEnd end, const QString& result) {
        (void)row, (void)end, (void)result;
    }
};

// The row a job is working on: 1-based row and the number of rows of the list.
struct JobPosition {
    int currentRow = 1;
    int rowCount = 1;
};

// Where a step's own fraction of work (0..1) lands on the two bars: the file bar runs from
// fileFrom to fileTo, and the total bar is totalBase + totalShare * file bar / 100.
struct BarMap {
    int fileFrom = 0, fileTo = 100;
    int totalBase = 0, totalShare = 0;

    // Row `at` of a list whose rows together fill `scale` percent of the total bar.
    static BarMap forRow(const JobPosition& at, int scale = 100);
    // A step that does the first or second half of a row's work.
    BarMap firstHalf() const { return {fileFrom, (fileFrom + fileTo) / 2, totalBase, totalShare}; }
    BarMap secondHalf() const { return {(fileFrom + fileTo) / 2, fileTo, totalBase, totalShare}; }
    // The file bar alone; the total bar stays at zero.
    BarMap fileOnly() const { return {fileFrom, fileTo, 0, 0}; }

    int fileValue(double fraction) const;
    int totalValue(int fileValue) const;
};

// One progress bar of a job loop: passes a value on only when it differs from the last one
// drawn by the same loop (the first value always draws).
class BarValue {
public:
    bool changed(int value) {
        if (value == last_) return false;
        last_ = value;
        return true;
    }

private:
    int last_ = -1;
};

// The bars of one step: the step reports the fraction of its own work done, the map given by
// the job places it on the file and total bars.
class StepBars {
public:
    StepBars(JobHost& host, const BarMap& map) : host_(host), map_(map) {}
    void show(double fraction);

private:
    JobHost& host_;
    BarMap map_;
    BarValue fileBar_, totalBar_;
};

// Lets the message loop run at most every `intervalMs` milliseconds, so that a per-frame call
// costs a clock read.
class JobPump {
public:
    explicit JobPump(JobHost& host, int intervalMs = 40) : host_(host), interval_(intervalMs) {}
    void operator()() {
        if (timer_.isValid() && timer_.elapsed() < interval_) return;
        host_.pumpEvents();
        timer_.start();
    }

private:
    JobHost& host_;
    int interval_;
    QElapsedTimer timer_;
};

// The cancel check of every job loop: when Cancel was pressed, asks `question` (Yes/No).
// Yes keeps the flag set and returns true (stop now); No clears it and returns false.
bool confirmStop(JobHost& host, const QString& question);

// The jobs' overwrite question for an existing `path` ("… existed, do you want to overwrite
// it?"), with Cancel where the job can stop at that point.
PromptAnswer askOverwrite(JobHost& host, const QString& path, PromptButtons buttons = PromptButtons::YesNoCancel);

// The stop questions of the jobs.
QString stopQuestionConverting();
QString stopQuestionCutting();
QString stopQuestionCombining();

// The program's message-box title for job questions.
QString jobTitle();

}  // namespace sonivex
