// The job commands for scripts and at scale: --json (one object a row and a summary, each a
// line that parses alone), --files-from with line or NUL separated names, and the progress bar
// (file N of M, speed, time left) drawn only on a terminal and never with --quiet.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "AudioFixtures.h"
#include "JobReport.h"
#include "Mp3Fixtures.h"
#include "ProgramRun.h"
#include "PulseServer.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// The built program's path. It is started directly only in runWithInput; the other runs go through
// runTarnwick.
const QString kProgram = QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick");

ProgramRun runWithInput(const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.setProgram(kProgram);
    p.setArguments(args);
    p.start();
    p.write(input);
    // Closing the write channel gives the program end of input, so a run reading "--files-from -"
    // sees the end of its list and can finish.
    p.closeWriteChannel();
    return finishRun(p);
}

// Each line of `out` through `python3 -m json.tool`; the objects, or a failure naming the line.
::testing::AssertionResult parseLines(const QString& out, QList<QJsonObject>& objects) {
    // Each non-empty line goes to a separate json.tool run, so every line must parse alone as one
    // JSON document. Output that parses only as a whole does not pass.
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QProcess tool;
        tool.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("json.tool")});
        tool.write(line.toUtf8());
        tool.closeWriteChannel();
        // A timeout after 30 seconds, or a refusal, ends the check at that line.
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
            return ::testing::AssertionFailure() << "json.tool refused: " << line.toStdString();
        // Parsed again with Qt to collect the object. A line that is valid JSON but not an object
        // gives an empty QJsonObject, and the field checks then fail.
        objects << QJsonDocument::fromJson(line.toUtf8()).object();
    }
    return ::testing::AssertionSuccess();
}

// Three readable one-second tones, then a file that begins with RIFF but is no wave. The tests
// rely on index 3 being the failing row.
struct Batch {
    TempFolder dir;
    QStringList sources;
    Batch() {
        for (const char* name : {"one.wav", "two words.wav", "three.wav"}) {
            sources << dir.path(QLatin1String(name));
            writeToneWav(sources.last(), 1.0);
        }
        sources << dir.path(QStringLiteral("broken.wav"));
        writeAll(sources.last(), "RIFF not a wave file");
    }
    // Not created here; each run makes it, and the test removes it before a run that should
    // convert everything.
    QString out() const { return dir.path(QStringLiteral("out")); }
};

}  // namespace

TEST(JobReport, JsonGivesARowObjectEachAndASummaryOnBothPaths) {
    if (!haveProgram("python3")) {
        SONIVEX_SKIP_WITHOUT_ORACLE("python3 is not installed");
    }
    Batch batch;
    // One job and three jobs must give the same rows, in the same order and numbering.
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        // Without this, the second pass would find the first pass's outputs and skip rows instead
        // of converting them.
        QDir(batch.out()).removeRecursively();
        const ProgramRun run = runTarnwick(QStringList{QStringLiteral("convert"), QStringLiteral("--json"),
                                                       QStringLiteral("--jobs"), QLatin1String(jobs), QStringLiteral("-o"),
                                                       batch.out()} +
                                           batch.sources);
        // A single failed row makes the whole run exit with 1.
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();  // one row failed
        QList<QJsonObject> objects;
        ASSERT_TRUE(parseLines(run.out, objects));
        // Four row objects followed by one summary: 4 + 1 = 5.
        ASSERT_EQ(objects.size(), 5) << run.out.toStdString();
        for (int i = 0; i < 4; ++i) {
            const QJsonObject row = objects[i];
            EXPECT_EQ(row[QStringLiteral("type")].toString(), QStringLiteral("row"));
            // Rows follow the order of the sources and are numbered from 1, even when three
            // workers finish in any order.
            EXPECT_EQ(row[QStringLiteral("row")].toInt(), i + 1);
            EXPECT_EQ(row[QStringLiteral("source")].toString(), batch.sources[i]);
            EXPECT_TRUE(row[QStringLiteral("destination")].toString().startsWith(batch.out() + QLatin1Char('/')));
            EXPECT_TRUE(row[QStringLiteral("destination")].toString().endsWith(QStringLiteral(".mp3")));
            EXPECT_TRUE(row[QStringLiteral("seconds")].isDouble());
            const bool broken = i == 3;
            EXPECT_EQ(row[QStringLiteral("status")].toString(), broken ? QStringLiteral("failed") : QStringLiteral("done"));
            // The reason is empty exactly when the row succeeded.
            EXPECT_EQ(row[QStringLiteral("reason")].toString().isEmpty(), !broken) << row[QStringLiteral("reason")].toString().toStdString();
        }
        const QJsonObject summary = objects[4];
        EXPECT_EQ(summary[QStringLiteral("type")].toString(), QStringLiteral("summary"));
        EXPECT_EQ(summary[QStringLiteral("rows")].toInt(), 4);
        EXPECT_EQ(summary[QStringLiteral("done")].toInt(), 3);
        EXPECT_EQ(summary[QStringLiteral("failed")].toInt(), 1);
        EXPECT_EQ(summary[QStringLiteral("skipped")].toInt(), 0);
        EXPECT_EQ(summary[QStringLiteral("exit")].toInt(), 1);
        EXPECT_FALSE(summary[QStringLiteral("stopped")].toBool());

        // Run again without --overwrite: the outputs exist and are kept, rows skipped.
        const ProgramRun again = runTarnwick(QStringList{QStringLiteral("convert"), QStringLiteral("--json"),
                                                         QStringLiteral("--jobs"), QLatin1String(jobs),
                                                         QStringLiteral("-o"), batch.out()} +
                                             batch.sources.mid(0, 3));
        QList<QJsonObject> second;
        ASSERT_TRUE(parseLines(again.out, second));
        // Three rows plus the summary.
        ASSERT_EQ(second.size(), 4) << again.out.toStdString();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(second[i][QStringLiteral("status")].toString(), QStringLiteral("skipped"));
        EXPECT_EQ(second[3][QStringLiteral("skipped")].toInt(), 3);
    }
}

TEST(JobReport, FilesFromReadsLinesOrNulSeparatedNamesFromAFileOrStandardInput) {
    TempFolder dir;
    // The line break in one name can only survive NUL separation. The stdin run below lists only
    // names[0] and names[2].
    const QStringList names = {dir.path(QStringLiteral("a b.wav")), dir.path(QStringLiteral("line\nbreak.wav")),
                               dir.path(QStringLiteral("c.wav"))};
    for (const QString& n : names) writeToneWav(n, 0.5);
    const QString out = dir.path(QStringLiteral("out"));
    // Counts the compact text "status":"done", with no space after the colon. It then removes the
    // output so the next run does not skip rows.
    auto converted = [&](const ProgramRun& run, int count) {
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.count(QStringLiteral("\"status\":\"done\"")), count) << run.out.toStdString();
        QDir(out).removeRecursively();
    };
    // NUL separated (as find -print0 writes), from a file: the name with a line break works.
    const QString list0 = dir.path(QStringLiteral("list0"));
    // Every name, including the last, ends in a NUL. encodeName gives the bytes the file system
    // uses. With -0 all three convert.
    writeAll(list0, QFile::encodeName(names.join(QLatin1Char('\0'))) + '\0');
    converted(runTarnwick({QStringLiteral("convert"), QStringLiteral("--json"), QStringLiteral("--files-from"), list0,
                           QStringLiteral("-0"), QStringLiteral("-o"), out}),
              3);
    // One a line from standard input, blank lines passed over, with a file named as well.
    converted(runWithInput({QStringLiteral("convert"), QStringLiteral("--json"), QStringLiteral("-o"), out,
                            QStringLiteral("--files-from"), QStringLiteral("-"), names[2]},
                           QFile::encodeName(names[0]) + "\n\n"),
              2);

    // The stdin run above converts two files: names[0] from the list, where the blank line is
    // passed over, and names[2] from the command line. Here a missing list file fails the run with
    // status 1, and the error names the path.
    const ProgramRun missing = runTarnwick({QStringLiteral("split"), QStringLiteral("--start"), QStringLiteral("00:00:00"),
                                            QStringLiteral("--end"), QStringLiteral("00:01:00"), QStringLiteral("--files-from"),
                                            dir.path(QStringLiteral("no-such-list"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(dir.path(QStringLiteral("no-such-list")))) << missing.err.toStdString();
    // A list holding only a blank line gives no file: status 1, not a usage error.
    const ProgramRun empty = runWithInput({QStringLiteral("join"), QStringLiteral("-o"), dir.path(QStringLiteral("j.mp3")),
                                           QStringLiteral("--files-from"), QStringLiteral("-")},
                                          "\n");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(empty.err.contains(QStringLiteral("no file given"))) << empty.err.toStdString();
    const ProgramRun none = runTarnwick({QStringLiteral("convert")});
    // Status 2, unlike the 1 of the empty list above.
    EXPECT_EQ(none.exitCode, 2);  // still a usage error without a list
}

TEST(JobReport, TheBarShowsOnATerminalOnlyAndNotWithQuiet) {
    if (!haveProgram("script")) {
        SONIVEX_SKIP_WITHOUT_ORACLE("script (util-linux) is not installed");
    }
    TempFolder dir;
    QStringList sources;
    for (const char* name : {"a.wav", "b.wav"}) {
        sources << dir.path(QLatin1String(name));
        writeToneWav(sources.last(), 20.0);
    }
    // Builds one shell command line for script to run. Each word is single-quoted so the spaces in
    // the paths reach the program intact.
    auto command = [&](const QStringList& extra) {
        QStringList words{kProgram, QStringLiteral("convert"), QStringLiteral("--overwrite"), QStringLiteral("-o"),
                          dir.path(QStringLiteral("out"))};
        words << extra << sources;
        for (QString& w : words) w = QLatin1Char('\'') + w + QLatin1Char('\'');
        return words.join(QLatin1Char(' '));
    };
    // On a terminal (script gives the program one).
    auto onTerminal = [&](const QStringList& extra) {
        QProcess p;
        // script (util-linux) runs the command on a pseudo-terminal. With -q, -e, -f and -c it is
        // quiet, returns the command's status, flushes as it goes and takes the command line; the
        // typescript goes to /dev/null. Its standard output carries what the program wrote to the
        // terminal.
        p.start(QStringLiteral("script"), {QStringLiteral("-qefc"), command(extra), QStringLiteral("/dev/null")});
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    };
    const QString shown = onTerminal({QStringLiteral("--jobs"), QStringLiteral("1")});
    // With one job the bar names each file in turn, gives speed as a multiple of real time, and
    // gives the time left.
    EXPECT_TRUE(shown.contains(QStringLiteral("file 1 of 2"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("file 2 of 2"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("x real time"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral(" left"))) << shown.toStdString();
    // A batch on two worker processes counts the rows done.
    const QString batch = onTerminal({QStringLiteral("--jobs"), QStringLiteral("2")});
    EXPECT_TRUE(batch.contains(QStringLiteral("file 2 of 2"))) << batch.toStdString();
    EXPECT_TRUE(batch.contains(QStringLiteral("x real time"))) << batch.toStdString();
    for (const char* jobs : {"1", "2"}) {
        const QString quiet = onTerminal({QStringLiteral("--quiet"), QStringLiteral("--jobs"), QLatin1String(jobs)});
        // --quiet still prints the result line but draws no bar, on either path.
        EXPECT_TRUE(quiet.contains(QStringLiteral("result:"))) << quiet.toStdString();
        EXPECT_FALSE(quiet.contains(QStringLiteral("file 1 of"))) << quiet.toStdString();
        EXPECT_FALSE(quiet.contains(QStringLiteral("file 2 of"))) << quiet.toStdString();
    }
    // Not a terminal: rows only, no bar.
    const ProgramRun piped = runTarnwick(QStringList{QStringLiteral("convert"), QStringLiteral("--overwrite"),
                                                     QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("-o"),
                                                     dir.path(QStringLiteral("out"))} +
                                         sources);
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_FALSE(piped.err.contains(QLatin1Char('\r'))) << piped.err.toStdString();
    EXPECT_FALSE(piped.err.contains(QStringLiteral("file 1 of"))) << piped.err.toStdString();
}

// A job refused before its first row still ends its JSON output with the summary object: no
// rows, the exit status and the reason; the text on standard error stays as it was.
TEST(JobReport, JsonGivesTheSummaryWhenTheJobIsRefusedBeforeAnyRow) {
    if (!haveProgram("python3")) {
        SONIVEX_SKIP_WITHOUT_ORACLE("python3 is not installed");
    }
    TempFolder dir;
    const QString notes = dir.path(QStringLiteral("notes.txt"));
    writeAll(notes, "not a sound file");
    // Being a file, "blocker" makes it impossible to create the folder "blocker/out".
    const QString blocker = dir.path(QStringLiteral("blocker"));
    writeAll(blocker, "a file where the output folder should be");
    const QString wav = dir.path(QStringLiteral("a.wav"));
    writeToneWav(wav, 0.2);
    const QString noList = dir.path(QStringLiteral("no-such-list"));
    struct Case {
        const char* what;
        QStringList args;
        int exit;
        QString inMessage;
    };
    // Status 2 marks usage errors: an unknown option, a bad value, a missing file or output, or
    // times out of order. Status 1 marks a job that could not start: no usable source, an
    // unreadable list, or an output folder that cannot be made.
    const QList<Case> cases = {
        {"unknown option", {"convert", "--json", "--bogus", wav}, 2, "bogus"},
        {"bad option value", {"convert", "--json", "--jobs", "0", wav}, 2, "--jobs"},
        {"no sources", {"convert", "--json", notes}, 1, "no .mp3 or .wav file"},
        {"no file at all", {"split", "--json", "--start", "00:00:00", "--end", "00:01:00"}, 2, "no file given"},
        {"split times", {"split", "--json", "--start", "00:02:00", "--end", "00:01:00", wav}, 2, "before the start"},
        {"unreadable list", {"split", "--json", "--start", "00:00:00", "--end", "00:01:00", "--files-from", noList}, 1,
         noList},
        {"join without output", {"join", "--json", wav}, 2, "-o OUTFILE"},
        {"join list unreadable", {"join", "--json", "-o", dir.path("j.mp3"), "--files-from", noList}, 1, noList},
        {"output folder is a file", {"convert", "--json", "-o", blocker + "/out", wav}, 1, blocker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = runTarnwick(c.args);
        EXPECT_EQ(run.exitCode, c.exit) << run.err.toStdString();
        EXPECT_FALSE(run.err.isEmpty());  // the reason is still told on standard error
        QList<QJsonObject> objects;
        ASSERT_TRUE(parseLines(run.out, objects));
        ASSERT_EQ(objects.size(), 1) << run.out.toStdString();
        const QJsonObject summary = objects.first();
        EXPECT_EQ(summary[QStringLiteral("type")].toString(), QStringLiteral("summary"));
        // The default of -1 makes a missing "rows" fail instead of reading as 0.
        EXPECT_EQ(summary[QStringLiteral("rows")].toInt(-1), 0);
        EXPECT_EQ(summary[QStringLiteral("exit")].toInt(), c.exit);
        // The default of true makes a missing "stopped" fail.
        EXPECT_FALSE(summary[QStringLiteral("stopped")].toBool(true));
        EXPECT_TRUE(summary[QStringLiteral("message")].toString().contains(c.inMessage))
            << summary[QStringLiteral("message")].toString().toStdString();
    }
    // Without --json nothing is printed on standard output; after "--" it names a file.
    const ProgramRun plain = runTarnwick({QStringLiteral("convert"), notes});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_EQ(plain.out, QString());
    // After "--", "--json" is a file name, so no JSON is written. The unknown --bogus before it
    // still gives status 2.
    const ProgramRun operand = runTarnwick({QStringLiteral("convert"), QStringLiteral("--bogus"), QStringLiteral("--"),
                                            QStringLiteral("--json")});
    EXPECT_EQ(operand.exitCode, 2);
    EXPECT_EQ(operand.out, QString());
}
