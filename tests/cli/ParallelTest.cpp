// A conversion spread by GNU parallel, as the README shows it (here on this machine alone,
// with several slots): the outputs and each file's result equal those of one run with
// --jobs 1, and the exit statuses say the same.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>

#include "AudioFixtures.h"
#include "Mp3Fixtures.h"
#include "ProgramRun.h"
#include "PulseServer.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

const QString kProgram = QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick");

// The row objects of JSON lines, by source: status, reason and the destination's file name.
QMap<QString, QString> rowsBySource(const QByteArray& out, const QString& outputFolder) {
    QMap<QString, QString> rows;
    for (const QByteArray& line : out.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o[QStringLiteral("type")].toString() != QLatin1String("row")) continue;
        QString destination = o[QStringLiteral("destination")].toString();
        EXPECT_TRUE(destination.startsWith(outputFolder + QLatin1Char('/'))) << destination.toStdString();
        destination.remove(0, outputFolder.size());
        rows.insert(o[QStringLiteral("source")].toString(),
                    o[QStringLiteral("status")].toString() + QLatin1Char('|') + o[QStringLiteral("reason")].toString() +
                        QLatin1Char('|') + destination);
    }
    return rows;
}

QMap<QString, QByteArray> folderFiles(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) files.insert(name, readAll(folder + QLatin1Char('/') + name));
    return files;
}

}  // namespace

TEST(GnuParallel, PiecesOnSeveralSlotsEqualOneRunWithOneJob) {
    if (!haveProgram("parallel")) {
        SONIVEX_SKIP_WITHOUT_ORACLE("GNU parallel is not installed");
    }
    TempFolder dir;
    QStringList sources;
    for (int i = 1; i <= 20; ++i) {
        sources << dir.path(QStringLiteral("song %1.wav").arg(i, 2, 10, QLatin1Char('0')));
        if (i == 13) writeAll(sources.last(), "RIFF this is no wave");  // one file fails
        else writeToneWav(sources.last(), 0.3 + i * 0.05);
    }
    const QString single = dir.path(QStringLiteral("single")), spread = dir.path(QStringLiteral("spread"));

    const ProgramRun one = runTarnwick(QStringList{QStringLiteral("convert"), QStringLiteral("--json"), QStringLiteral("--jobs"),
                                                   QStringLiteral("1"), QStringLiteral("-o"), single} +
                                       sources);
    EXPECT_EQ(one.exitCode, 1) << one.err.toStdString();

    // Five pieces of four names each, NUL-separated, three slots at once on this machine.
    QProcess parallel;
    parallel.start(QStringLiteral("parallel"),
                   {QStringLiteral("--will-cite"), QStringLiteral("--pipe"), QStringLiteral("--recend"), QStringLiteral("\\0"),
                    QStringLiteral("-N"), QStringLiteral("4"), QStringLiteral("--sshlogin"), QStringLiteral("3/:"),
                    QStringLiteral("--joblog"), dir.path(QStringLiteral("jobs.log")), kProgram, QStringLiteral("convert"),
                    QStringLiteral("--files-from"), QStringLiteral("-"), QStringLiteral("-0"), QStringLiteral("--json"),
                    QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("-o"), spread});
    QByteArray list;
    for (const QString& s : sources) list += QFile::encodeName(s) + '\0';
    parallel.write(list);
    parallel.closeWriteChannel();
    ASSERT_TRUE(parallel.waitForFinished(300000));
    const QByteArray out = parallel.readAllStandardOutput();
    // One piece holds the failing file: parallel counts one failed job.
    EXPECT_EQ(parallel.exitCode(), 1) << parallel.readAllStandardError().toStdString();

    const QMap<QString, QString> expected = rowsBySource(one.out.toUtf8(), single);
    ASSERT_EQ(expected.size(), 20) << one.out.toStdString();
    EXPECT_EQ(rowsBySource(out, spread), expected) << out.toStdString();
    int failed = 0;
    for (const QString& r : expected) failed += r.startsWith(QStringLiteral("failed|"));
    EXPECT_EQ(failed, 1);

    // Five summaries, one a piece, that together count the twenty rows.
    int pieces = 0, rows = 0;
    for (const QByteArray& line : out.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o[QStringLiteral("type")].toString() != QLatin1String("summary")) continue;
        ++pieces;
        rows += o[QStringLiteral("rows")].toInt();
        EXPECT_EQ(o[QStringLiteral("exit")].toInt(), o[QStringLiteral("failed")].toInt() > 0 ? 1 : 0);
    }
    EXPECT_EQ(pieces, 5);
    EXPECT_EQ(rows, 20);

    const QMap<QString, QByteArray> a = folderFiles(single), b = folderFiles(spread);
    EXPECT_EQ(a.size(), 19);
    EXPECT_EQ(a.keys(), b.keys());
    for (auto it = a.cbegin(); it != a.cend(); ++it) EXPECT_TRUE(b.value(it.key()) == it.value()) << it.key().toStdString();
}
