// The split and join job windows offscreen: their captions, and how the join window ends
// (stays open after the same-file message and after a failed source, closes after a stop).
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "DecodeStep.h"
#include "EngineTestSupport.h"
#include "Mp3Fixtures.h"
#include "ScriptedPrompt.h"
#include "frmCombineStatus.h"
#include "frmConvertStatus.h"
#include "frmCutStatus.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

JobRow joinRow(const QString& source) {
    JobRow r;
    r.source = source;
    r.type = ConversionType::Mp3ToWav;
    return r;
}

TEST(SplitJoinWindows, Captions) {
    frmCutStatus cut({SplitRow{}, SplitRow{}}, SplitOptions{}, QString());
    EXPECT_EQ(cut.objectName(), "frmCutStatus");
    EXPECT_EQ(cut.windowTitle(), "MP3 Split Status...");
    EXPECT_EQ(cut.labelConvertype->text(), "Total 2 files,ready for cutting...");
    EXPECT_EQ(cut.cmdStart->text(), "&Split Now");
    EXPECT_EQ(cut.cmdCancel->text(), "&Cancel");
    EXPECT_DOUBLE_EQ(cut.labelConvertype->font().pointSizeF(), 10.5);

    frmCombineStatus join({joinRow("/a.mp3")}, QStringLiteral("/out.wav"), JoinOptions{});
    EXPECT_EQ(join.objectName(), "frmCombineStatus");
    EXPECT_EQ(join.windowTitle(), "MP3 Join Status...");
    EXPECT_EQ(join.labelConvertype->text(), "Total 1 files, ready to combine...");
    EXPECT_EQ(join.cmdStart->text(), "&Join Now");
    EXPECT_EQ(join.cmdCancel->text(), "C&ancel");  // already on load
}

// The join window's status line was smaller than the others': the program font made every
// status line plain. All three windows share one: Arial 10.5 bold, as shown.
TEST(SplitJoinWindows, TheThreeWindowsShareOneStatusLine) {
    frmConvertStatus convert({ConvertRow{}}, ConvertOptions{}, QString());
    frmCutStatus cut({SplitRow{}}, SplitOptions{}, QString());
    frmCombineStatus join({joinRow("/a.mp3")}, QStringLiteral("/out.wav"), JoinOptions{});
    for (JobWindow* w : std::initializer_list<JobWindow*>{&convert, &cut, &join}) {
        w->setStatus(QStringLiteral("Finish Joining!"), JobStatus::Finished);
        const QFontInfo shown(w->labelStatus->font());
        EXPECT_TRUE(shown.bold()) << w->objectName().toStdString();
        EXPECT_DOUBLE_EQ(w->labelStatus->font().pointSizeF(), 10.5) << w->objectName().toStdString();
        EXPECT_EQ(w->labelStatus->font(), convert.labelStatus->font()) << w->objectName().toStdString();
        EXPECT_EQ(w->labelStatus->sizeHint().height(), convert.labelStatus->sizeHint().height());
    }
}

TEST(SplitJoinWindows, JoinWindowStaysOpenAfterTheSameFileMessageAndAFailedSource) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("a.mp3"));
    writeFile(src, QByteArray(3000, '\0'));
    ScriptedPrompt prompt;
    {
        frmCombineStatus join({joinRow(src)}, src.toUpper().replace(dir.path().toUpper(), dir.path()), JoinOptions{});
        join.show();
        join.cmdStart->click();
        EXPECT_EQ(prompt.texts(), QStringList{joinSameFileText(src)});
        EXPECT_TRUE(join.isVisible());
        EXPECT_FALSE(join.cmdStart->isEnabled());
        join.cmdCancel->click();
        EXPECT_FALSE(join.isVisible());
    }
    frmCombineStatus join({joinRow(src)}, dir.filePath(QStringLiteral("out/joined.wav")), JoinOptions{});
    join.show();
    join.cmdStart->click();
    EXPECT_TRUE(join.isVisible());
    EXPECT_EQ(join.labelStatus->text(), "mp3 input error");
    EXPECT_EQ(join.statusKind(), JobStatus::Failed);
    EXPECT_EQ(join.cmdCancel->text(), "C&ancel");
    EXPECT_EQ(join.problemRows(), QStringList{src + ": failed: mp3 input error"});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out/joined.wav"))));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("out"))).isEmpty());  // the folder was made, nothing left in it
}

// A segment past the file's end fails its row; the window's list names the file once
// (the reason from the segment check begins with it).
TEST(SplitJoinWindows, ASegmentOutsideTheFileFailsItsRowNamingTheFileOnce) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("tone.mp3"));
    QByteArray stream;
    for (int i = 0; i < 40; ++i) stream += silentFrame();  // about one second
    writeAll(src, stream);
    const QString out = dir.filePath(QStringLiteral("out"));
    ScriptedPrompt prompt;
    frmCutStatus cut({MakeSplitRow(src, out, ConversionType::Mp3ToWav, 600, 720)}, SplitOptions{}, out);
    cut.show();
    cut.cmdStart->click();
    ASSERT_EQ(cut.problemRows().size(), 1);
    const QString row = cut.problemRows().first();
    EXPECT_TRUE(row.startsWith(src + QStringLiteral(": failed: the segment 10:00:00-12:00:00 starts after the end of the file")))
        << row.toStdString();
    EXPECT_EQ(row.count(src), 1);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// An output folder that cannot be made (its parent is a file) fails the job on the status line
// before any row runs; nothing is written and the window stays open to show it.
TEST(SplitJoinWindows, AnOutputFolderThatCannotBeMadeFailsOnTheStatusLine) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("a.mp3"));
    writeFile(src, QByteArray(3000, '\0'));
    writeFile(dir.filePath(QStringLiteral("plain")), "file");
    const QString blocked = dir.filePath(QStringLiteral("plain/out"));
    const QString reason = QStringLiteral("cannot create %1: Not a directory").arg(blocked);
    ScriptedPrompt prompt;

    frmCutStatus cut({MakeSplitRow(src, blocked, ConversionType::Mp3ToWav, 0, 1)}, SplitOptions{}, blocked);
    frmCombineStatus join({joinRow(src)}, blocked + QStringLiteral("/joined.wav"), JoinOptions{});
    for (JobWindow* w : {static_cast<JobWindow*>(&cut), static_cast<JobWindow*>(&join)}) {
        w->show();
        w->cmdStart->click();
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_EQ(w->labelStatus->text(), reason) << w->objectName().toStdString();
        EXPECT_EQ(w->statusKind(), JobStatus::Failed) << w->objectName().toStdString();
        w->close();
    }
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_EQ(cut.result().rows.size(), 1);
    EXPECT_EQ(cut.result().rows[0].state, ConvertRowOutcome::State::NotReached);
    EXPECT_EQ(join.result().end, JoinJobResult::End::Failed);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              (QStringList{QStringLiteral("a.mp3"), QStringLiteral("plain")}));
}

}  // namespace
