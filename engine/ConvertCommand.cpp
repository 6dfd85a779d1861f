#include "ConvertCommand.h"

#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ConvertJob.h"
#include "Settings.h"
#include "TerminalJobHost.h"
#include "mainbas.h"

namespace sonivex {

namespace {

int usage() {
    std::fprintf(stderr, "usage: tarnwick convert [-o DIR] [--overwrite] [--write-tags] [--jobs N] FILE...\n");
    return 2;
}

// Batches run their rows in worker processes, each `tarnwick convert` of one row with the
// batch's options: every row has a decoder and an encoder of its own (the decoder library
// is process-wide). A worker prints its row's lines as a sequential run would, then one
// outcome line that the batch keeps to itself.
constexpr char kOutcomeMark = '\x1f';

QString outcomeLine(const ConvertJobResult& r) {
    const ConvertRowOutcome& row = r.rows.value(0);
    const char* state = row.state == ConvertRowOutcome::State::Skipped ? "skipped"
                        : row.state == ConvertRowOutcome::State::NotReached ? "not-reached"
                        : row.result.isEmpty() ? "done" : "failed";
    return QString(QLatin1Char(kOutcomeMark)) + QLatin1String(state) + QLatin1Char(' ') +
           QLatin1String(r.cancelled ? "cancelled" : "finished") + QLatin1Char(' ') + r.keptPartialFile;
}

// Reads a worker's output back: its row's lines, and what became of the row. A worker that
// could not start or died gives the row a failure that names the file.
QByteArray readOutcome(const QByteArray& output, const ConvertRow& source, QProcess& worker, int rowNumber, int rows,
                       ConvertRowOutcome& row, ConvertJobResult& batch) {
    const int mark = output.lastIndexOf(kOutcomeMark);
    if (mark < 0) {
        row.state = ConvertRowOutcome::State::Done;
        row.result = QStringLiteral("the conversion of %1 stopped unexpectedly: %2").arg(source.source, worker.errorString());
        QByteArray lines = output;
        if (lines.isEmpty())
            lines = QStringLiteral("[%1/%2] %3\n  source:      %4\n  destination: %5\n")
                        .arg(rowNumber).arg(rows).arg(conversionText(source.type), source.source, source.destination).toLocal8Bit();
        return lines + "  result:      " + row.result.toLocal8Bit() + '\n';
    }
    const QList<QByteArray> f = output.mid(mark + 1).trimmed().split(' ');
    const QByteArray state = f.value(0);
    if (state == "skipped") {
        row.state = ConvertRowOutcome::State::Skipped;
    } else if (state == "done" || state == "failed") {
        row.state = ConvertRowOutcome::State::Done;
        if (state == "failed") row.result = QStringLiteral("failed");
    }
    if (f.value(1) == "cancelled") batch.cancelled = true;
    const int path = output.indexOf(' ', output.indexOf(' ', mark) + 1);
    const QByteArray kept = path > 0 ? output.mid(path + 1).trimmed() : QByteArray();
    if (!kept.isEmpty() && batch.keptPartialFile.isEmpty()) batch.keptPartialFile = QString::fromLocal8Bit(kept);
    return output.left(mark);
}

QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// Whether two rows must run in the order given: one's destination is the other's source or
// destination.
bool rowsConflict(const ConvertRow& a, const ConvertRow& b) {
    const QString as = absolute(a.source), ad = absolute(a.destination);
    const QString bs = absolute(b.source), bd = absolute(b.destination);
    return ad == bs || ad == bd || bd == as;
}

// A question about an existing file could reach the terminal: such batches run one row at a
// time, so that questions come one at a time as they do without --jobs.
bool mayAskOnTerminal(const QList<ConvertRow>& rows, bool overwrite) {
    if (overwrite || !isatty(STDIN_FILENO)) return false;
    for (const ConvertRow& row : rows)
        if (FileExists(row.destination)) return true;
    return false;
}

ConvertJobResult runBatchInWorkers(const QList<ConvertRow>& rows, const QStringList& workerOptions, int jobs) {
    ConvertJobResult outcome;
    outcome.rows.resize(rows.size());
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const int n = int(rows.size());
    std::vector<std::unique_ptr<QProcess>> workers(rows.size());
    auto launch = [&](int i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);  // notes go straight through
        QStringList args{QStringLiteral("convert"), QStringLiteral("--worker-row"), QString::number(i + 1),
                         QString::number(n)};
        args << workerOptions << QStringLiteral("--") << rows[i].source;
        p->start(self, args);
        p->closeWriteChannel();
        workers[i] = std::move(p);
    };
    int next = 0;     // the next row to start
    int printed = 0;  // rows whose lines are out, in row order
    int running = 0;
    while (printed < n) {
        while (running < jobs && next < n && !outcome.cancelled && !g_interrupted) {
            // A row that conflicts with an unfinished earlier row waits for it.
            bool waits = false;
            for (int j = printed; j < next && !waits; ++j) waits = rowsConflict(rows[j], rows[next]);
            if (waits) break;
            launch(next++);
            ++running;
        }
        if (printed == next) break;  // stopped: nothing more will start
        // Wait for any running worker; print finished rows in row order.
        for (int i = printed; i < next; ++i) {
            QProcess* p = workers[i].get();
            if (p && p->state() != QProcess::NotRunning) p->waitForFinished(20);
        }
        while (printed < next && workers[printed] && workers[printed]->state() == QProcess::NotRunning) {
            QProcess* p = workers[printed].get();
            p->waitForFinished();
            const QByteArray lines = readOutcome(p->readAllStandardOutput(), rows[printed], *p, printed + 1, n,
                                                 outcome.rows[printed], outcome);
            std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout);
            std::fflush(stdout);
            workers[printed].reset();
            ++printed;
            --running;
        }
    }
    if (g_interrupted) outcome.cancelled = true;
    return outcome;
}

}  // namespace

int runConvertCommand(const QStringList& args) {
    QString folder;
    bool folderGiven = false;
    ConvertOptions options;
    options.overwrite = false;
    QStringList files;
    int jobs = QThread::idealThreadCount();
    int workerRow = 0, workerRows = 0;  // set in a batch's worker process
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (++i >= args.size()) return usage();
            folder = args[i];
            folderGiven = true;
        } else if (a == QLatin1String("--overwrite")) {
            options.overwrite = true;
        } else if (a == QLatin1String("--write-tags")) {
            options.writeTags = true;
        } else if (a == QLatin1String("--jobs") || a == QLatin1String("-j")) {
            bool ok = false;
            if (++i >= args.size() || (jobs = args[i].toInt(&ok), !ok) || jobs < 1) return usage();
        } else if (a == QLatin1String("--worker-row")) {
            if (i + 2 >= args.size()) return usage();
            workerRow = args[++i].toInt();
            workerRows = args[++i].toInt();
            if (workerRow < 1 || workerRows < workerRow) return usage();
        } else if (a == QLatin1String("--")) {
            files += args.mid(i + 1);
            break;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            std::fprintf(stderr, "tarnwick convert: unknown option %s\n", a.toLocal8Bit().constData());
            return usage();
        } else {
            files << a;
        }
    }
    if (files.isEmpty()) return usage();
    if (!folderGiven) {
        loadStartupValues();
        folder = programValues().convertOutputFolder;
        if (!programValues().outputFolderNotice.isEmpty())
            std::fprintf(stderr, "tarnwick convert: %s\n", programValues().outputFolderNotice.toLocal8Bit().constData());
    }
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);

    QList<ConvertRow> rows;
    for (const QString& f : files) {
        ConvertRow row;
        if (MakeConvertRow(f, folder, row)) rows << row;
        else std::fprintf(stderr, "tarnwick convert: %s skipped: only .mp3 and .wav files are converted\n", f.toLocal8Bit().constData());
    }
    if (rows.isEmpty()) return 1;

    if (const QString error = PrepareOutputFolder(folder); !error.isEmpty()) {
        std::fprintf(stderr, "tarnwick convert: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    const bool worker = workerRow > 0;
    TerminalJobHost host(worker ? workerRows : int(rows.size()), worker ? workerRow : 1, !worker);
    ConvertJobResult result;
    {
        // Ctrl-C, a terminal hang-up and a termination request are the Cancel button; a fault
        // inside a step becomes that row's error text.
        CommandJobScope scope;
        if (!worker && jobs > 1 && rows.size() > 1 && !mayAskOnTerminal(rows, options.overwrite)) {
            // The workers each see one row: the whole batch is checked here first.
            if (const QString refusal = CheckConvertBatch(rows); !refusal.isEmpty()) {
                std::fprintf(stderr, "%s\n", refusal.toLocal8Bit().constData());
                return 1;
            }
            QStringList workerOptions{QStringLiteral("-o"), folder};
            if (options.overwrite) workerOptions << QStringLiteral("--overwrite");
            if (options.writeTags) workerOptions << QStringLiteral("--write-tags");
            result = runBatchInWorkers(rows, workerOptions, jobs);
        } else {
            result = RunConvertJob(host, rows, options);
        }
    }
    host.finish();
    if (!result.refusal.isEmpty()) return 1;
    if (worker) {
        std::fprintf(stdout, "%s\n", outcomeLine(result).toLocal8Bit().constData());
        return result.allSucceeded() ? 0 : 1;
    }
    const QString last = result.cancelled ? convertStoppedText(result) : convertFinishText(result);
    std::fprintf(stdout, "%s\n", last.toLocal8Bit().constData());
    if (result.cancelled) return 130;
    return result.allSucceeded() ? 0 : 1;
}

}  // namespace sonivex
