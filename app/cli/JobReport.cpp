/*
 * Builds what the job commands report: compact JSON lines for each row and for the summary, the
 * process-wide report mode and tally, the list of files to work on, and the progress bar's text.
 * The mode, tally and command clock are function-local statics shared by every caller. Rows are
 * counted into the tally as they end, and JsonSummaryLine reads the tally and the clock.
 */
#include "JobReport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

#include "cMP3Info.h"
#include "clsFileIo.h"

namespace sonivex {

namespace {

// The lambda initialiser runs once, so the clock starts on the first call and every later call
// returns the same running timer.
QElapsedTimer& commandClock() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}

// Compact output holds no line breaks, so each object takes exactly one line for a script that
// reads line by line.
QByteArray jsonLine(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'; }

// Rounds to milliseconds: 1.23456 becomes 1234.56, then 1235, then 1.235.
double roundedSeconds(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

// Negative seconds count as 0. For example, 3725 gives "1:02:05", while 65 gives "1:05" with the
// minutes unpadded below an hour.
QString clockText(double seconds) {
    const int s = static_cast<int>(std::lround(std::max(0.0, seconds)));
    if (s >= 3600) return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

JobReportMode& jobReportMode() {
    static JobReportMode mode;
    return mode;
}

void setJobReportMode(const CommandLine& commandLine) {
    // Called only to start the clock, so the summary's seconds count from here unless something
    // read the clock earlier.
    commandClock();
    jobReportMode().json = commandLine.isSet("json");
    jobReportMode().quiet = commandLine.isSet("quiet");
}

int refuseJob(const CommandLine& commandLine, int exitStatus, const QString& message) {
    // Asks the command line itself rather than jobReportMode, so this works before
    // setJobReportMode has run.
    if (commandLine.jsonAsked()) {
        const QByteArray summary = JsonSummaryLine(jobTally(), false, exitStatus, message);
        std::fwrite(summary.constData(), 1, size_t(summary.size()), stdout);
        std::fflush(stdout);
    }
    return exitStatus;
}

bool jobOperands(const CommandLine& commandLine, const char* command, QStringList& files) {
    files = commandLine.operands();
    if (!commandLine.isSet("files-from")) return true;
    const QString list = commandLine.value("files-from");
    QFile f;
    // "-" reads standard input; any other value names a file, which the comma expression sets
    // before opening.
    const bool opened = list == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly)
                                                   : (f.setFileName(list), f.open(QIODevice::ReadOnly));
    if (!opened) {
        const QString problem = QStringLiteral("cannot read the list %1: %2").arg(list, f.errorString());
        printLine(stderr, QStringLiteral("tarnwick %1: ").arg(QLatin1String(command)) + problem);
        refuseJob(commandLine, 1, problem);
        return false;
    }
    const QByteArray text = f.readAll();
    // With -0 names split on NUL; otherwise they split on line ends, with a trailing \r dropped so
    // CRLF lists work. Empty pieces, such as the one after a final line end, are skipped, and
    // names are appended after the operands.
    const char separator = commandLine.isSet("null") ? '\0' : '\n';
    for (QByteArray name : text.split(separator)) {
        if (separator == '\n' && name.endsWith('\r')) name.chop(1);
        if (!name.isEmpty()) files << QFile::decodeName(name);
    }
    // Fails only when operands and list together give nothing; an empty list is accepted when
    // operands were given.
    if (files.isEmpty()) {
        const QString problem = QStringLiteral("no file given (the list %1 names none)").arg(list);
        printLine(stderr, QStringLiteral("tarnwick %1: ").arg(QLatin1String(command)) + problem);
        refuseJob(commandLine, 1, problem);
        return false;
    }
    return true;
}

const char* rowStatusName(RowStatus status) {
    switch (status) {
    case RowStatus::Done: return "done";
    case RowStatus::Failed: return "failed";
    case RowStatus::Skipped: return "skipped";
    }
    // Reached only for a value outside the enum, which is reported as failed.
    return "failed";
}

QByteArray JsonRowLine(int row, const QString& source, const QString& destination, RowStatus status,
                       const QString& reason, double seconds) {
    return jsonLine({{QStringLiteral("type"), QStringLiteral("row")},
                     {QStringLiteral("row"), row},
                     {QStringLiteral("source"), source},
                     {QStringLiteral("destination"), destination},
                     {QStringLiteral("status"), QLatin1String(rowStatusName(status))},
                     {QStringLiteral("reason"), reason},
                     {QStringLiteral("seconds"), roundedSeconds(seconds)}});
}

// A value outside the enum is counted nowhere.
void JobTally::add(RowStatus status) {
    switch (status) {
    case RowStatus::Done: ++done; return;
    case RowStatus::Failed: ++failed; return;
    case RowStatus::Skipped: ++skipped; return;
    }
}

JobTally& jobTally() {
    static JobTally tally;
    return tally;
}

QByteArray JsonSummaryLine(const JobTally& tally, bool stopped, int exitStatus, const QString& message) {
    return jsonLine({{QStringLiteral("type"), QStringLiteral("summary")},
                     {QStringLiteral("rows"), tally.rows()},
                     {QStringLiteral("done"), tally.done},
                     {QStringLiteral("failed"), tally.failed},
                     {QStringLiteral("skipped"), tally.skipped},
                     {QStringLiteral("stopped"), stopped},
                     {QStringLiteral("exit"), exitStatus},
                     {QStringLiteral("message"), message},
                     {QStringLiteral("seconds"), roundedSeconds(commandClock().elapsed() / 1000.0)}});
}

// For WAV, seconds are data bytes divided by rate × channels × bytes per sample. For example,
// 44100 Hz stereo 16-bit is 176400 bytes a second, so 17640000 bytes give 100 seconds. A read
// error or a zero rate gives 0, and any other file is read as MP3, giving 0 without a valid frame
// header.
double SourceSeconds(const QString& path) {
    if (path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
        const WavFormat w = ReadWavFormat(path);
        const double bytesPerSecond = double(w.sampleRate) * w.channels * (w.bitsPerSample / 8);
        return w.error.isEmpty() && bytesPerSecond > 0 ? w.dataLength / bytesPerSecond : 0.0;
    }
    cMP3Info info;
    info.setFileName(path);
    info.ReadMP3Header();
    return info.ValidHeader() ? info.totaltime() : 0.0;
}

// Speed is soundSeconds / elapsed, with one decimal below 10x and none from 10x up. Time left
// scales elapsed by the share still to do: 30 s at 40% gives 30 × 60 / 40 = 45 s, shown as "0:45".
// Neither is shown in the first 0.2 s, and time left is also hidden at 0% and 100%.
QString BarLine(int file, int files, int filePercent, int totalPercent, double soundSeconds, double elapsed) {
    QString line = QStringLiteral("file %1 of %2  %3%").arg(file).arg(files).arg(filePercent, 3);
    if (soundSeconds > 0 && elapsed > 0.2)
        line += QStringLiteral("  %1x real time").arg(soundSeconds / elapsed, 0, 'f', soundSeconds / elapsed < 10 ? 1 : 0);
    if (totalPercent > 0 && totalPercent < 100 && elapsed > 0.2)
        line += QStringLiteral("  %1 left").arg(clockText(elapsed * (100 - totalPercent) / totalPercent));
    return line;
}

}  // namespace sonivex
