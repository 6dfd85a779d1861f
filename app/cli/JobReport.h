// How the job commands report to scripts and people: the options they share (--quiet, --json,
// --files-from, -0), one JSON object per row and a summary object, the tally of rows, and the
// progress bar's line (file N of M, speed as a multiple of real time, time left).
//
// The report mode is process-wide and set once by the command before any work starts, so that
// the worker processes of a batch (copies of the command's process) report alike.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "CommandLine.h"

namespace sonivex {

inline constexpr CommandOption kQuietOption{"q", "quiet", nullptr, "draw no progress bar"};
inline constexpr CommandOption kJsonOption{nullptr, "json", nullptr,
                                           "print one JSON object a row and a summary object instead of text"};
inline constexpr CommandOption kFilesFromOption{nullptr, "files-from", "FILE",
                                                "read the files from FILE, one a line (- for standard input)"};
inline constexpr CommandOption kNulOption{"0", "null", nullptr, "names in the --files-from list end with NUL, not line ends"};

struct JobReportMode {
    bool json = false;
    bool quiet = false;
};
JobReportMode& jobReportMode();
// Sets the mode from the command's options.
void setJobReportMode(const CommandLine& commandLine);

// A job command that stops before its first row: with --json, the summary object (no rows,
// `exitStatus`, `message`) on standard output, as a script reading the objects expects one
// whatever happened. Returns `exitStatus`.
int refuseJob(const CommandLine& commandLine, int exitStatus, const QString& message);

// The files a job command works on: its operands, then the names of --files-from (one a line,
// or NUL-separated with -0; empty names are passed over). False after naming the list and the
// reason on standard error (and, with --json, in the summary object).
[[nodiscard]] bool jobOperands(const CommandLine& commandLine, const char* command, QStringList& files);

// How a row ended, as the JSON objects name it.
enum class RowStatus { Done, Failed, Skipped };
const char* rowStatusName(RowStatus status);

// One row as a JSON object on one line (with its line end).
QByteArray JsonRowLine(int row, const QString& source, const QString& destination, RowStatus status,
                       const QString& reason, double seconds);

// The rows the command reported, counted as they end.
struct JobTally {
    int done = 0, failed = 0, skipped = 0;
    int rows() const { return done + failed + skipped; }
    void add(RowStatus status);
};
JobTally& jobTally();

// The summary object (with its line end): the counts, whether the job was stopped, its exit
// status, its last line and the seconds since the command began.
QByteArray JsonSummaryLine(const JobTally& tally, bool stopped, int exitStatus, const QString& message);

// The seconds of sound in `path` (MP3 or WAV); 0 when unknown.
double SourceSeconds(const QString& path);

// The bar's words after the bar itself: "file 3 of 20  42%  2.5x real time  1:05 left".
// `soundSeconds` is the sound done so far (0: no speed shown), `elapsed` the seconds since the
// job began and `totalPercent` the whole job's progress (no time left before any progress).
QString BarLine(int file, int files, int filePercent, int totalPercent, double soundSeconds, double elapsed);

}  // namespace sonivex
