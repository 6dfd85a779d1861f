// What a job (convert, split, join, rip) shows and asks while it runs. The job windows, the
// command line and the tests implement it; the job algorithms in engine/ talk only to it.
#pragma once
#include <QElapsedTimer>
#include <QString>

#include "Prompt.h"

namespace sonivex {

// A status-line colour as red, green, blue.
struct StatusColour {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const StatusColour&, const StatusColour&) = default;
};
inline constexpr StatusColour kStatusBlack{0, 0, 0};
inline constexpr StatusColour kStatusFinished{23, 122, 18};
inline constexpr StatusColour kBarColour{16, 80, 128};

class JobHost {
public:
    virtual ~JobHost() = default;

    virtual void setJobLine(const QString& text) = 0;
    virtual void setSource(const QString& path) = 0;
    virtual void setDestination(const QString& path) = 0;
    // Whole percentages; the job calls these only when the value changed.
    virtual void setFileProgress(int percent) = 0;
    virtual void setTotalProgress(int percent) = 0;
    virtual void setStatus(const QString& text, StatusColour colour) = 0;
    virtual void setCancelCaption(const QString& caption) = 0;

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

// The stop questions of the jobs.
QString stopQuestionConverting();
QString stopQuestionCutting();
QString stopQuestionCombining();

// The program's message-box title for job questions.
QString jobTitle();

}  // namespace sonivex
