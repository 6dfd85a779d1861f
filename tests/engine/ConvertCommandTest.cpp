// tarnwick convert, run as a program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <future>
#include <memory>
#include <thread>

#include "ConvertWorkerPool.h"
#include "DecodeStep.h"
#include "EngineTestSupport.h"
#include "ProgramRun.h"
#include "SafeOutput.h"
#include "TestEnvironment.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

ProgramRun tarnwick(const QStringList& args) { return runTarnwick(args); }

// The process ids whose parent is `parent`, from /proc.
QList<qint64> childrenOf(qint64 parent) {
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid) continue;
        // The parent id is the second field after the name, which is in parentheses.
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent) found << pid;
    }
    return found;
}

// The child of `parent` that has a temporary file for `destination` open, or 0.
qint64 childWriting(qint64 parent, const QString& destination) {
    for (const qint64 child : childrenOf(parent)) {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(child);
        for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFileInfo(fds + QLatin1Char('/') + fd).symLinkTarget();
            if (target.startsWith(destination + QLatin1Char('.')) && target.endsWith(SafeOutput::temporarySuffix())) return child;
        }
    }
    return 0;
}

class ConvertCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(makeWav(wav(), 1.0));
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("notes.txt")), QByteArray("x")));
    }
    QString wav() const { return dir.filePath(QStringLiteral("take.wav")); }
    QString out() const { return dir.filePath(QStringLiteral("out")); }
    QTemporaryDir dir;
};

TEST_F(ConvertCommandTest, ConvertsWavAndSkipsOtherExtensionsWithANote) {
    const ProgramRun r = tarnwick({QStringLiteral("convert"), QStringLiteral("-o"), out(), wav(), dir.filePath(QStringLiteral("notes.txt"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString mp3 = out() + QStringLiteral("/take.mp3");
    EXPECT_TRUE(r.out.contains(QStringLiteral("WAV->MP3")));
    EXPECT_TRUE(r.out.contains(wav()));
    EXPECT_TRUE(r.out.contains(mp3));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Finish Converting!")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("notes.txt")));
    EXPECT_FALSE(r.err.contains(QLatin1Char('%')));  // no bar when standard error is not a terminal
    EXPECT_FALSE(mp3Frames(readFile(mp3)).empty());
}

TEST_F(ConvertCommandTest, ExistingDestinationIsKeptWithoutOverwriteAndReplacedWithIt) {
    QDir().mkpath(out());
    const QString mp3 = out() + QStringLiteral("/take.mp3");
    ASSERT_TRUE(writeFile(mp3, QByteArray("old")));
    ProgramRun r = tarnwick({QStringLiteral("convert"), QStringLiteral("-o"), out(), wav()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readFile(mp3), QByteArray("old"));
    EXPECT_TRUE(r.out.contains(QStringLiteral("skipped")));
    r = tarnwick({QStringLiteral("convert"), QStringLiteral("--overwrite"), QStringLiteral("-o"), out(), wav()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(mp3Frames(readFile(mp3)).empty());
}

TEST_F(ConvertCommandTest, FailedRowGivesStatusOneAndItsText) {
    const QString bad = dir.filePath(QStringLiteral("float.wav"));
    ASSERT_TRUE(writeFile(bad, riff({chunk("fmt ", fmtBody(3, 2, 44100, 32)), chunk("data", QByteArray(800, '\0'))})));
    const ProgramRun r = tarnwick({QStringLiteral("convert"), QStringLiteral("-o"), out(), bad, wav()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("unsupported WAV format: floating point")));
    EXPECT_TRUE(QFile::exists(out() + QStringLiteral("/take.mp3")));  // the next row still ran
}

TEST_F(ConvertCommandTest, UsageErrors) {
    EXPECT_EQ(tarnwick({QStringLiteral("convert")}).exitCode, 2);
    EXPECT_EQ(tarnwick({QStringLiteral("convert"), QStringLiteral("--bogus"), wav()}).exitCode, 2);
    EXPECT_EQ(tarnwick({QStringLiteral("convert"), QStringLiteral("-o")}).exitCode, 2);
}

TEST_F(ConvertCommandTest, DefaultOutputFolderIsTheMusicFolder) {
    const ProgramRun r = tarnwick({QStringLiteral("convert"), wav()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The test's HOME is a temporary folder, so the music folder lies inside it.
    EXPECT_TRUE(r.out.contains(QString::fromStdString(testHome()))) << r.out.toStdString();
}

TEST_F(ConvertCommandTest, Mp3BecomesWav) {
    // An MP3 made by the command itself from the WAV.
    ASSERT_EQ(tarnwick({QStringLiteral("convert"), QStringLiteral("-o"), dir.path(), wav()}).exitCode, 0);
    const QString mp3 = dir.filePath(QStringLiteral("take.mp3"));
    const ProgramRun r = tarnwick({QStringLiteral("convert"), QStringLiteral("-o"), out(), mp3});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("MP3->WAV")));
    const WavFormat w = ReadWavFormat(out() + QStringLiteral("/take.wav"));
    EXPECT_TRUE(w.error.isEmpty());
    EXPECT_GE(w.dataLength, 44100 * 4);
}

TEST_F(ConvertCommandTest, Mp3WithoutAudioFailsWithTheInputError) {
    const QString fake = dir.filePath(QStringLiteral("fake.mp3"));
    ASSERT_TRUE(writeFile(fake, QByteArray(3000, 'z')));
    const ProgramRun r = tarnwick({QStringLiteral("convert"), QStringLiteral("-o"), out(), fake});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("mp3 input error")))
        << r.out.toStdString();
    EXPECT_FALSE(QFile::exists(out() + QStringLiteral("/fake.wav")));
}

// A batch run several rows at once prints what a run of one row at a time prints, row by
// row in the order given, ends with the same status and writes the same bytes; a row
// reading another row's destination waits for it.
TEST_F(ConvertCommandTest, BatchOnSeveralCoresMatchesOneAtATime) {
    QStringList sources;
    for (int i = 0; i < 5; ++i) {
        const QString w = dir.filePath(QStringLiteral("row%1.wav").arg(i));
        ASSERT_TRUE(makeWav(w, 1.1 - 0.2 * i));  // later rows finish first when run at once
        sources << w;
    }
    const QString bad = dir.filePath(QStringLiteral("float.wav"));
    ASSERT_TRUE(writeFile(bad, riff({chunk("fmt ", fmtBody(3, 2, 44100, 32)), chunk("data", QByteArray(800, '\0'))})));
    sources.insert(2, bad);
    // Names that a line- or space-separated exchange with the workers would break.
    for (const char* odd : {"two  spaces .wav", "new\nline.wav", " \x1f-mark.wav"}) {
        const QString w = dir.filePath(QString::fromLatin1(odd));
        ASSERT_TRUE(makeWav(w, 0.3));
        sources.insert(4, w);
    }

    struct Run {
        ProgramRun r;
        QString folder;
    };
    auto runWith = [&](const QString& jobs) {
        Run run;
        run.folder = dir.filePath(QStringLiteral("jobs") + jobs);
        QDir().mkpath(run.folder);
        // An existing destination: skipped the same way on both runs.
        EXPECT_TRUE(writeFile(run.folder + QStringLiteral("/row4.mp3"), QByteArray("old")));
        QStringList args{QStringLiteral("convert"), QStringLiteral("--jobs"), jobs, QStringLiteral("-o"), run.folder};
        args << sources;
        run.r = tarnwick(args);
        return run;
    };
    const Run one = runWith(QStringLiteral("1"));
    EXPECT_EQ(one.r.exitCode, 1) << one.r.err.toStdString();
    const QStringList made = QDir(one.folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_GE(made.size(), 8);
    // Two workers take the nine rows in turn; three start with a row each.
    for (const QString& jobs : {QStringLiteral("2"), QStringLiteral("3")}) {
        SCOPED_TRACE("--jobs " + jobs.toStdString());
        const Run many = runWith(jobs);
        EXPECT_EQ(many.r.exitCode, one.r.exitCode) << many.r.err.toStdString();
        QString expected = one.r.out;
        expected.replace(one.folder, many.folder);
        EXPECT_EQ(many.r.out.toStdString(), expected.toStdString());
        EXPECT_TRUE(many.r.out.contains(QStringLiteral("unsupported WAV format: floating point")));
        EXPECT_TRUE(many.r.out.contains(QStringLiteral("1 failed, 1 skipped"))) << many.r.out.toStdString();
        EXPECT_TRUE(many.r.out.contains(dir.filePath(QStringLiteral("new\nline.wav"))));
        // Rows in the order given.
        int at = -1;
        const int rows = int(sources.size());
        for (int i = 1; i <= rows; ++i) {
            const int next = many.r.out.indexOf(QStringLiteral("[%1/%2]").arg(i).arg(rows));
            EXPECT_GT(next, at) << "row " << i;
            at = next;
        }
        EXPECT_EQ(QDir(many.folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), made);
        for (const QString& f : made)
            EXPECT_EQ(readFile(many.folder + QLatin1Char('/') + f), readFile(one.folder + QLatin1Char('/') + f)) << f.toStdString();
    }
    for (const char* jobs : {"1", "3"}) {
        const QString folder = dir.filePath(QStringLiteral("chain") + QLatin1String(jobs));
        QDir().mkpath(folder);
        // MP3 back to WAV: the second row's source is the first row's destination.
        const ProgramRun r = tarnwick({QStringLiteral("convert"), QStringLiteral("--jobs"), QLatin1String(jobs),
                                       QStringLiteral("-o"), folder, sources[0], folder + QStringLiteral("/row0.mp3")});
        EXPECT_EQ(r.exitCode, 1) << jobs;
        EXPECT_TRUE(r.err.contains(QStringLiteral("row 1 writes"))) << r.err.toStdString();
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << jobs;
    }
}

// A worker that dies in the middle of a row fails that row, naming the file and how the
// worker ended; a new worker takes the rows still to do.
TEST_F(ConvertCommandTest, BatchGoesOnWhenAWorkerDiesMidRow) {
    QStringList sources{dir.filePath(QStringLiteral("long.wav"))};
    ASSERT_TRUE(makeWav(sources[0], 60.0));
    for (int i = 0; i < 4; ++i) {
        sources << dir.filePath(QStringLiteral("short%1.wav").arg(i));
        ASSERT_TRUE(makeWav(sources.last(), 0.5));
    }
    QStringList args{QStringLiteral("convert"), QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("-o"), out()};
    auto p = startTarnwick(args + sources);
    // The worker encoding the long row holds its temporary file open.
    qint64 victim = 0;
    const QString longMp3 = out() + QStringLiteral("/long.mp3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return (victim = childWriting(p->processId(), longMp3)) != 0; }, 30000));
    ASSERT_EQ(::kill(pid_t(victim), SIGKILL), 0);
    const ProgramRun r = finishRun(*p);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QString firstRow = r.out.left(r.out.indexOf(QStringLiteral("[2/5]")));
    EXPECT_TRUE(firstRow.startsWith(QStringLiteral("[1/5] WAV->MP3\n  source:      ") + sources[0])) << r.out.toStdString();
    EXPECT_TRUE(firstRow.contains(QStringLiteral("result:      the conversion of %1 stopped unexpectedly: the worker process was "
                                                 "killed by signal 9").arg(sources[0])))
        << r.out.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral("result:      ok")), 4) << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("Finish Converting! 4 converted, 1 failed, 0 skipped\n"))) << r.out.toStdString();
    EXPECT_FALSE(QFile::exists(longMp3));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(mp3Frames(readFile(out() + QStringLiteral("/short%1.mp3").arg(i))).empty()) << i;
}

// Ctrl-C, SIGTERM and SIGHUP sent to the batch alone reach the rows in its workers: the rows
// stop, no further row starts, and the batch ends with status 130 and "Stopped."
TEST_F(ConvertCommandTest, StopSignalsReachTheWorkers) {
    QStringList sources;
    for (int i = 0; i < 3; ++i) {
        sources << dir.filePath(QStringLiteral("long%1.wav").arg(i));
        ASSERT_TRUE(makeWav(sources.last(), 60.0));
    }
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        const QString folder = dir.filePath(QStringLiteral("out-%1").arg(sig));
        QStringList args{QStringLiteral("convert"), QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("-o"), folder};
        auto p = startTarnwick(args + sources);
        // Both workers have begun writing.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return QDir(folder).entryList({QStringLiteral("*") + SafeOutput::temporarySuffix()}, QDir::Files).size() == 2;
        }, 30000));
        ::kill(pid_t(p->processId()), sig);
        const ProgramRun r = finishRun(*p, 30000);
        EXPECT_EQ(r.exitCode, 130) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("Stopped."))) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("result:      ok"))) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("[3/3]"))) << r.out.toStdString();
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*") + SafeOutput::temporarySuffix()}, QDir::Files).isEmpty());
    }
}

// Whether process `pid` has ended (gone, or a zombie left for its parent to collect).
bool processEnded(qint64 pid) {
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

// A batch killed outright takes its workers with it: they end at once, and none of them
// moves its unfinished file into place afterwards.
TEST_F(ConvertCommandTest, WorkersEndWhenTheBatchIsKilled) {
    QStringList sources;
    for (int i = 0; i < 3; ++i) {
        sources << dir.filePath(QStringLiteral("long%1.wav").arg(i));
        ASSERT_TRUE(makeWav(sources.last(), 60.0));
    }
    QStringList args{QStringLiteral("convert"), QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("-o"), out()};
    auto p = startTarnwick(args + sources);
    const qint64 batch = p->processId();
    QList<qint64> workers;
    ASSERT_TRUE(waitFor([&] {
        workers = childrenOf(batch);
        return workers.size() == 2 && childWriting(batch, out() + QStringLiteral("/long0.mp3")) != 0;
    }));
    ASSERT_EQ(::kill(pid_t(batch), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(30000));
    for (const qint64 worker : workers) EXPECT_TRUE(waitFor([&] { return processEnded(worker); })) << worker;
    // Nothing is left running that could still move a file: no destination came or comes.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(QFile::exists(out() + QStringLiteral("/long%1.mp3").arg(i))) << i;
}

// Workers are copies of the batch process, made only while it runs one thread: a copy of a
// process with another thread could wait forever for a lock that thread held.
TEST(ConvertWorkerPool, CopiesOnlyASingleThreadedProcess) {
    const bool alone = ProcessCanBeCopied();
    std::promise<void> release;
    std::thread other([wait = release.get_future()]() mutable { wait.wait(); });
    EXPECT_FALSE(ProcessCanBeCopied());
    release.set_value();
    other.join();
    EXPECT_EQ(ProcessCanBeCopied(), alone);
}

TEST_F(ConvertCommandTest, JobsMustBeAPositiveNumber) {
    for (const char* bad : {"0", "-2", "many"})
        EXPECT_EQ(tarnwick({QStringLiteral("convert"), QStringLiteral("--jobs"), QString::fromLatin1(bad), wav()}).exitCode, 2) << bad;
    EXPECT_EQ(tarnwick({QStringLiteral("convert"), wav(), QStringLiteral("--jobs")}).exitCode, 2);
}

}  // namespace
