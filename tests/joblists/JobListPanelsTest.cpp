// The convert, split and join tabs driven offscreen with scripted prompts and file pickers;
// the convert tab runs a real conversion of two files.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTest>

#include "AudioFixtures.h"
#include "BrowseFolder.h"
#include "ConvertJob.h"
#include "ConvertPanel.h"
#include "FilePicker.h"
#include "Files.h"
#include "JoinPanel.h"
#include "ModalDriver.h"
#include "OutputFormatBlock.h"
#include "PictureButton.h"
#include "PlaylistDialogs.h"
#include "PlaylistStore.h"
#include "Registry.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SplitPanel.h"
#include "cMP3Info.h"
#include "frmConvertStatus.h"
#include "vbalGrid.h"

using namespace sonivex;
using sonivex::test::ScriptedPrompt;
using sonivex::test::whenModalOpens;

namespace {

struct Media {
    QTemporaryDir dir;
    QString mp3, mp3b, wav, junk;
    bool ok = false;
    Media() {
        mp3 = dir.filePath(QStringLiteral("Song.mp3"));
        mp3b = dir.filePath(QStringLiteral("Other.mp3"));
        wav = dir.filePath(QStringLiteral("Take.wav"));
        junk = dir.filePath(QStringLiteral("junk.mp3"));
        ok = test::makeMp3(mp3, 2.0, QStringLiteral("T"), QStringLiteral("A")) && test::makeMp3(mp3b, 3.0);
        test::writeToneWav(wav, 1.5);
        test::writeFile(junk, "not audio");
    }
};

Media& media() {
    static Media m;
    return m;
}

class JobTabs : public ::testing::Test {
protected:
    void SetUp() override {
        if (!media().ok) SONIVEX_SKIP_WITHOUT_ORACLE("the lame program is needed to make test MP3s");
        programValues() = ProgramValues{};
        programValues().convertOutputFolder = out.path();
        programValues().splitOutputFolder = out.path();
        programValues().joinOutputFile = out.filePath(QStringLiteral("output.mp3"));
        programValues().lastAddFolder = QStringLiteral("/");
    }
    void TearDown() override {
        SetFilePickHandler({});
        SetBrowseFolderHandler({});
    }
    static void pick(const QStringList& paths, FilePickRequest* seen = nullptr) {
        SetFilePickHandler([paths, seen](const FilePickRequest& r) {
            if (seen) *seen = r;
            FilePickResult res;
            res.accepted = !paths.isEmpty();
            res.paths = paths;
            if (!paths.isEmpty()) res.folder = paths.first().section(QLatin1Char('/'), 0, -2);
            return res;
        });
    }
    static QStringList column(vbalGrid* g, int c) {
        QStringList cells;
        for (int r = 1; r <= g->Rows(); ++r) cells << g->CellText(r, c);
        return cells;
    }
    QTemporaryDir out;
};

void expectColumns(vbalGrid* g, const QStringList& headers, const QList<int>& widths, int visible) {
    ASSERT_EQ(g->Columns(), headers.size());
    for (int c = 1; c <= headers.size(); ++c) {
        EXPECT_EQ(g->horizontalHeaderItem(c - 1)->text(), headers[c - 1]);
        EXPECT_EQ(g->ColumnHidden(c), c > visible) << c;
        if (c < visible) {
            EXPECT_EQ(g->columnWidth(c - 1), widths[c - 1]) << c;
        } else if (c == visible) {
            // The last visible column takes the rest of the grid's width: no empty stub.
            EXPECT_GE(g->columnWidth(c - 1), widths[c - 1]) << c;
        }
    }
}

}  // namespace

TEST_F(JobTabs, SetUpOfTheThreeTabs) {
    ConvertPanel convert;
    SplitPanel split;
    JoinPanel join;
    expectColumns(convert.grid, {"Source File", "Destination File", "Convert", "SourcePath", "DesPath"}, {140, 140, 90}, 3);
    expectColumns(split.grid, {"Source File", "Convert", "Start Time", "End Time", "SourcePath", "DesPath"}, {130, 80, 80, 80}, 4);
    expectColumns(join.grid, {"Source File", "Combine To", "Time", "SourcePath"}, {160, 120, 80}, 3);
    // The convert tab starts on Wave: MP3 files are decoded unless MP3 is chosen. WAV files
    // become MP3 either way, so its settings button and tag box stay.
    EXPECT_TRUE(convert.IsPressed(int(OutputFormat::Wave)));
    EXPECT_TRUE(convert.outputFormat->cmdFormat[1]->isShownDown());
    EXPECT_FALSE(convert.outputFormat->cmdFormat[0]->isShownDown());
    EXPECT_EQ(convert.outputFormat->labelInfo->text(), kWaveOutputInfo);
    EXPECT_FALSE(convert.outputFormat->cmdEncodingSettings->isHidden());
    EXPECT_FALSE(convert.checkWriteTags->isHidden());
    EXPECT_FALSE(convert.checkWriteTags->isChecked());
    EXPECT_TRUE(convert.checkOverwrite->isChecked());
    EXPECT_EQ(convert.grid->Rows(), 0);
    for (JobListPanel* p : std::initializer_list<JobListPanel*>{&split, &join}) {
        EXPECT_TRUE(p->IsPressed(0));
        EXPECT_FALSE(p->IsPressed(1));
        EXPECT_TRUE(p->outputFormat->cmdFormat[0]->isShownDown());
        EXPECT_FALSE(p->checkWriteTags->isChecked());
        EXPECT_TRUE(p->checkOverwrite->isChecked());
        EXPECT_EQ(p->outputFormat->labelInfo->text(),
                  "MPEG Version: MPEG1\nChannel Mode: Joint Stereo\nSample Rate: 44100Hz\nEncode Method: CBR\nBit Rate: 128Kbps");
        EXPECT_EQ(p->grid->Rows(), 0);
    }
    EXPECT_EQ(convert.txtOutput->text(), out.path());
    EXPECT_EQ(split.txtOutput->text(), out.path());
    // The join tab's set-up rewrites the output file with the format's extension.
    EXPECT_EQ(join.txtOutput->text(), out.filePath("output.mp3"));
    EXPECT_EQ(programValues().joinOutputFile, out.filePath("output.mp3"));
    EXPECT_EQ(join.labelJoinTotalTime->text(), "00:00");
    EXPECT_EQ(split.labelPlayTimer->text(), "00:00");
    EXPECT_TRUE(split.labelPlayTimer->isHidden());
}

TEST_F(JobTabs, ConvertAddFileDeleteAndOutputFolder) {
    ConvertPanel convert;
    ScriptedPrompt prompt;
    FilePickRequest seen;
    pick({media().mp3, media().wav, media().dir.filePath("x.ogg")}, &seen);
    convert.cmdAddFile->click();
    EXPECT_EQ(seen.filter,
              "Music Files(*.MP3;*.WAV;*.FLAC)|*.WAV;*.MP3;*.FLAC|MP3 Files (*.MP3)|*.MP3|Wave Files(*.WAV)|*.WAV|"
              "FLAC Files(*.FLAC)|*.FLAC");
    EXPECT_EQ(seen.startFolder, "/");
    EXPECT_EQ(programValues().lastAddFolder, media().dir.path());
    vbalGrid* g = convert.grid;
    ASSERT_EQ(g->Rows(), 2);  // the .ogg is skipped without a message
    EXPECT_EQ(g->RowCells(1), (QStringList{"Song.mp3", "Song.wav", "MP3->WAV", media().mp3, out.filePath("Song.wav")}));
    EXPECT_EQ(g->RowCells(2), (QStringList{"Take.wav", "Take.mp3", "WAV->MP3", media().wav, out.filePath("Take.mp3")}));
    EXPECT_EQ(g->RowKey(2), media().wav);
    EXPECT_TRUE(prompt.asked.isEmpty());

    // The folder button moves every destination.
    SetBrowseFolderHandler([] { return QStringLiteral("/elsewhere"); });
    convert.cmdOutputSelect->click();
    EXPECT_EQ(convert.txtOutput->text(), "/elsewhere");
    EXPECT_EQ(programValues().convertOutputFolder, "/elsewhere");
    EXPECT_EQ(column(g, ConvertCol::DesPath), (QStringList{"/elsewhere/Song.wav", "/elsewhere/Take.mp3"}));
    SetBrowseFolderHandler([] { return QString(); });  // cancelled: nothing changes
    convert.cmdOutputSelect->click();
    EXPECT_EQ(convert.txtOutput->text(), "/elsewhere");

    // Delete: nothing selected, then the selection rules.
    g->setSelectedRow(0);
    convert.deleteRow();
    EXPECT_EQ(prompt.texts().last(), "You must select a music file to delete!");
    convert.addRow(media().mp3b);
    g->setSelectedRow(3);
    convert.deleteRow();  // the last of three: row 1
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->SelectedRow(), 1);
    convert.addRow(media().mp3b);
    g->setSelectedRow(2);
    convert.deleteRow();  // row 2 of three: the new row 2
    EXPECT_EQ(g->SelectedRow(), 2);
    EXPECT_EQ(column(g, ConvertCol::Source), (QStringList{"Song.mp3", "Other.mp3"}));

    prompt.answer(PromptAnswer::No).answer(PromptAnswer::Yes);
    convert.clearRows();
    EXPECT_EQ(g->Rows(), 2);
    convert.clearRows();
    EXPECT_EQ(g->Rows(), 0);
    EXPECT_EQ(g->Columns(), 5);
    EXPECT_EQ(prompt.texts().last(), "Really want to clear all the files in converting list?");
}

// The convert tab's buttons choose what MP3 rows become, and the rows show it as soon as the
// mouse goes down on a button: MP3 re-encodes (destination .mp3, "MP3->MP3"), Wave decodes.
// WAV rows always become MP3. New rows and the job take the choice.
TEST_F(JobTabs, ConvertFormatButtonsChooseWhatMp3RowsBecome) {
    ConvertPanel convert;
    convert.show();
    convert.addRow(media().mp3);
    convert.addRow(media().wav);
    vbalGrid* g = convert.grid;
    g->setSelectedRow(2);
    const QStringList wavRow{"Take.wav", "Take.mp3", "WAV->MP3", media().wav, out.filePath("Take.mp3")};
    EXPECT_EQ(g->RowCells(1), (QStringList{"Song.mp3", "Song.wav", "MP3->WAV", media().mp3, out.filePath("Song.wav")}));
    EXPECT_EQ(g->RowCells(2), wavRow);

    QTest::mousePress(convert.outputFormat->cmdFormat[int(OutputFormat::Mp3)], Qt::LeftButton);
    EXPECT_TRUE(convert.IsPressed(int(OutputFormat::Mp3)));
    EXPECT_EQ(g->RowCells(1), (QStringList{"Song.mp3", "Song.mp3", "MP3->MP3", media().mp3, out.filePath("Song.mp3")}));
    EXPECT_EQ(g->RowCells(2), wavRow);
    EXPECT_EQ(g->SelectedRow(), 2);
    EXPECT_TRUE(convert.outputFormat->labelInfo->text().startsWith("MPEG Version: MPEG1"));
    convert.addRow(media().mp3b);
    EXPECT_EQ(g->RowCells(3), (QStringList{"Other.mp3", "Other.mp3", "MP3->MP3", media().mp3b, out.filePath("Other.mp3")}));

    // The job gets the rows as shown.
    QList<ConvertRow> handedOver;
    convert.openJobWindow = [&](QWidget*) { handedOver = convert.rows().rows(); };
    convert.start();
    ASSERT_EQ(handedOver.size(), 3);
    EXPECT_EQ(handedOver[0].type, ConversionType::Mp3ToMp3);
    EXPECT_EQ(handedOver[1].type, ConversionType::WavToMp3);
    EXPECT_EQ(handedOver[2].destination, out.filePath("Other.mp3"));

    // Back to Wave, after the output folder moved: the MP3 rows keep their folder.
    SetBrowseFolderHandler([] { return QStringLiteral("/elsewhere"); });
    convert.selectOutputFolder();
    QTest::mousePress(convert.outputFormat->cmdFormat[int(OutputFormat::Wave)], Qt::LeftButton);
    EXPECT_EQ(column(g, ConvertCol::Type), (QStringList{"MP3->WAV", "WAV->MP3", "MP3->WAV"}));
    EXPECT_EQ(column(g, ConvertCol::Destination), (QStringList{"Song.wav", "Take.mp3", "Other.wav"}));
    EXPECT_EQ(column(g, ConvertCol::DesPath), (QStringList{"/elsewhere/Song.wav", "/elsewhere/Take.mp3", "/elsewhere/Other.wav"}));
    EXPECT_EQ(convert.outputFormat->labelInfo->text(), kWaveOutputInfo);
    EXPECT_FALSE(convert.outputFormat->cmdEncodingSettings->isHidden());
    EXPECT_FALSE(convert.checkWriteTags->isHidden());
}

TEST_F(JobTabs, StartChecksOfTheThreeTabs) {
    ConvertPanel convert;
    SplitPanel split;
    JoinPanel join;
    ScriptedPrompt prompt;
    int windows = 0;
    convert.openJobWindow = [&](QWidget*) { ++windows; };
    split.openJobWindow = [&](QWidget*) { ++windows; };
    join.openJobWindow = [&](QWidget*) { ++windows; };
    convert.start();
    split.start();
    join.start();
    for (JobListPanel* p : std::initializer_list<JobListPanel*>{&convert, &split, &join}) {
        p->addRow(media().mp3);
        p->txtOutput->setText(QStringLiteral("   "));
        p->cmdStart->click();
    }
    EXPECT_EQ(prompt.texts(), (QStringList{"Please add music files to convert!", "Please add MP3 files to cut!",
                                           "Please add MP3 files to combine!", "output directory can not be empty!",
                                           "output directory can not be empty!", "output directory can not be empty!"}));
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Information);
    EXPECT_EQ(prompt.asked[3].icon, PromptIcon::Critical);
    for (const PromptRequest& r : prompt.asked) EXPECT_EQ(r.title, "Sonivex");
    EXPECT_EQ(windows, 0);

    // Past the checks: the trimmed box becomes the output folder and moves every destination.
    convert.txtOutput->setText(QStringLiteral("  /new/out  "));
    convert.start();
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(programValues().convertOutputFolder, "/new/out");
    EXPECT_EQ(convert.grid->CellText(1, ConvertCol::DesPath), "/new/out/Song.wav");
    split.txtOutput->setText(QStringLiteral(" /cut "));
    split.start();
    EXPECT_EQ(programValues().splitOutputFolder, "/cut");
    EXPECT_EQ(split.grid->CellText(1, CutCol::DesPath), "/cut/Song.mp3");
    EXPECT_EQ(windows, 2);
    join.txtOutput->setText(QStringLiteral(" /j/joined "));
    join.start();
    EXPECT_EQ(programValues().joinOutputFile, "/j/joined.mp3");
    EXPECT_EQ(join.txtOutput->text(), "/j/joined.mp3");
    EXPECT_EQ(windows, 3);
    EXPECT_EQ(prompt.asked.size(), 6);
}

TEST_F(JobTabs, SplitRowsFollowTheFormatButton) {
    SplitPanel split;
    FilePickRequest seen;
    pick({media().mp3, media().junk}, &seen);
    split.addFiles();
    EXPECT_EQ(seen.filter, "MP3 Files (*.MP3)|*.MP3");
    vbalGrid* g = split.grid;
    ASSERT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->RowCells(1), (QStringList{"Song.mp3", "MP3->MP3", "00:00:00", "00:02:00", media().mp3, out.filePath("Song.mp3")}));
    // A file without a frame header gets the zero end time.
    EXPECT_EQ(g->RowCells(2), (QStringList{"junk.mp3", "MP3->MP3", "00:00:00", "00:00:00", media().junk, out.filePath("junk.mp3")}));
    split.pressFormat(1);
    EXPECT_EQ(column(g, CutCol::Type), (QStringList{"MP3->WAV", "MP3->WAV"}));
    EXPECT_EQ(column(g, CutCol::DesPath), (QStringList{out.filePath("Song.wav"), out.filePath("junk.wav")}));
    EXPECT_TRUE(split.outputFormat->cmdEncodingSettings->isHidden());
    EXPECT_TRUE(split.checkWriteTags->isHidden());
    EXPECT_FALSE(split.outputFormat->labelInfo->isHidden());
    // New rows take the pressed button's type.
    split.addRow(media().mp3b);
    EXPECT_EQ(g->RowCells(3)[CutCol::Type - 1], "MP3->WAV");
    EXPECT_EQ(g->CellText(3, CutCol::DesPath), out.filePath("Other.wav"));
    SetBrowseFolderHandler([] { return QStringLiteral("/x"); });
    split.selectOutputFolder();
    EXPECT_EQ(column(g, CutCol::DesPath), (QStringList{"/x/Song.wav", "/x/junk.wav", "/x/Other.wav"}));
}

TEST_F(JobTabs, JoinRowsTotalsAndOrder) {
    JoinPanel join;
    join.addRow(media().mp3);
    join.addRow(media().mp3b);
    join.addRow(media().junk);
    vbalGrid* g = join.grid;
    EXPECT_EQ(column(g, CombineCol::Time), (QStringList{"00:02", "00:03", "00:00"}));
    EXPECT_EQ(join.labelJoinTotalTime->text(), "00:05");

    // Up on row 1 and Down on the last row change nothing.
    g->setSelectedRow(1);
    join.cmdCombineUp->click();
    g->setSelectedRow(3);
    join.cmdCombineDown->click();
    EXPECT_EQ(column(g, CombineCol::Source), (QStringList{"Song.mp3", "Other.mp3", "junk.mp3"}));
    // Up moves the row and follows it; the total stays.
    g->setSelectedRow(2);
    join.moveRow(-1);
    EXPECT_EQ(column(g, CombineCol::Source), (QStringList{"Other.mp3", "Song.mp3", "junk.mp3"}));
    EXPECT_EQ(column(g, CombineCol::SourcePath), (QStringList{media().mp3b, media().mp3, media().junk}));
    EXPECT_EQ(column(g, CombineCol::Time), (QStringList{"00:03", "00:02", "00:00"}));
    EXPECT_EQ(g->RowKey(1), media().mp3b);
    EXPECT_EQ(g->SelectedRow(), 1);
    EXPECT_EQ(join.labelJoinTotalTime->text(), "00:05");

    // Wave turns every row and the output file; the write-tags box stays visible on this tab.
    join.pressFormat(1);
    EXPECT_EQ(column(g, CombineCol::Type), (QStringList{"MP3->WAV", "MP3->WAV", "MP3->WAV"}));
    EXPECT_EQ(join.txtOutput->text(), out.filePath("output.wav"));
    EXPECT_FALSE(join.checkWriteTags->isHidden());
    EXPECT_TRUE(join.outputFormat->cmdEncodingSettings->isHidden());

    // The output file picker: a name without an extension gets the format's.
    FilePickRequest seen;
    pick({QStringLiteral("/out/joined")}, &seen);
    join.cmdOutputSelect->click();
    EXPECT_EQ(seen.title, "Choose Output File");
    EXPECT_EQ(seen.filter, "Wave Files (*.WAV)|*.WAV");
    EXPECT_EQ(seen.mode, FilePickRequest::Mode::SaveName);
    EXPECT_EQ(seen.startFolder, out.path());
    EXPECT_EQ(join.txtOutput->text(), "/out/joined.wav");
    pick({QStringLiteral("/out/keep.mp3")});
    join.selectOutputFile();
    EXPECT_EQ(programValues().joinOutputFile, "/out/keep.mp3");

    ScriptedPrompt prompt;
    g->setSelectedRow(2);
    join.deleteRow();
    EXPECT_EQ(join.labelJoinTotalTime->text(), "00:03");
    prompt.answer(PromptAnswer::Yes);
    join.clearRows();
    EXPECT_EQ(join.labelJoinTotalTime->text(), "00:00");
    EXPECT_EQ(prompt.texts(), QStringList{"Really want to clear all the files in combining list?"});
    join.deleteRow();
    EXPECT_EQ(prompt.texts().last(), "You must select a MP3 file to delete!");
}

TEST_F(JobTabs, AddPlaylistReadsTheChosenPlaylist) {
    QDir(PlaylistFolder()).removeRecursively();
    EnsurePlaylistFolder();
    ASSERT_EQ(WritePlaylist(QStringLiteral("mix"), {media().mp3, media().wav, media().junk}), QString());
    ASSERT_EQ(WritePlaylist(QStringLiteral("other"), {media().mp3b}), QString());
    ConvertPanel convert;
    JoinPanel join;
    convert.choosePlaylistFiles = join.choosePlaylistFiles = ChoosePlaylistFiles;
    whenModalOpens([](QDialog* d) {
        auto* dialog = qobject_cast<frmSelectProject*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->listProjects->setCurrentRow(0);
        dialog->cmdOK->click();
    });
    convert.cmdAddProject->click();
    // The convert tab takes the MP3 and the WAV; junk.mp3 has an MP3 name and is taken too.
    EXPECT_EQ(column(convert.grid, ConvertCol::SourcePath), (QStringList{media().mp3, media().wav, media().junk}));
    whenModalOpens([](QDialog* d) { qobject_cast<frmSelectProject*>(d)->cmdCancel->click(); });
    join.addPlaylist();
    EXPECT_EQ(join.grid->Rows(), 0);
}

TEST_F(JobTabs, EncodingSettingsOkRebuildsTheSummary) {
    SplitPanel split;
    split.pressFormat(1);
    split.outputFormat->runEncodingDialog = [](QWidget*) {
        Registry::CreateKey(kSettingsKey);
        Registry::WriteText(kSettingsKey, QStringLiteral("BitrateMethod"), QStringLiteral("CBR"));
        Registry::WriteText(kSettingsKey, QStringLiteral("CBRBitrate"), QStringLiteral("192"));
        return true;
    };
    split.openEncodingSettings();
    EXPECT_TRUE(split.outputFormat->labelInfo->text().endsWith("Bit Rate: 192Kbps")) << split.outputFormat->labelInfo->text().toStdString();
    EXPECT_FALSE(split.outputFormat->cmdEncodingSettings->isHidden());
    // Cancelled: the summary stays as it was.
    split.pressFormat(1);
    split.outputFormat->runEncodingDialog = [](QWidget*) { return false; };
    split.openEncodingSettings();
    EXPECT_EQ(split.outputFormat->labelInfo->text(), kWaveOutputInfo);
    Registry::WriteText(kSettingsKey, QStringLiteral("CBRBitrate"), QStringLiteral("128"));
}

// Start on the convert tab opens the convert job window, which writes both files.
TEST_F(JobTabs, ConvertStartRunsTheJobEndToEnd) {
    ConvertPanel convert;
    pick({media().mp3, media().wav});
    convert.addFiles();
    const QString dest = out.filePath(QStringLiteral("converted"));
    convert.txtOutput->setText(dest);
    bool sawWindow = false;
    QString status;
    whenModalOpens([&](QDialog* d) {
        auto* job = qobject_cast<frmConvertStatus*>(d);
        ASSERT_NE(job, nullptr);
        sawWindow = true;
        job->cmdStart->click();  // runs the job to its end
        EXPECT_TRUE(job->result().allSucceeded());
        status = job->labelStatus->text();
        job->cmdCancel->click();  // now the OK button: closes the window
    });
    ScriptedPrompt prompt;
    convert.start();
    ASSERT_TRUE(sawWindow);
    EXPECT_EQ(status, "Finish Converting!");
    const QString wavOut = dest + QStringLiteral("/Song.wav");
    const QString mp3Out = dest + QStringLiteral("/Take.mp3");
    const QByteArray wav = test::fileBytes(wavOut);
    ASSERT_GT(wav.size(), 44);
    EXPECT_TRUE(wav.startsWith("RIFF"));
    // About two seconds of 16-bit stereo 44.1 kHz audio.
    EXPECT_NEAR((wav.size() - 44) / (44100.0 * 4), 2.0, 0.2);
    cMP3Info info;
    info.setFileName(mp3Out);
    info.ReadMP3Header();
    EXPECT_TRUE(info.ValidHeader());
    EXPECT_EQ(info.Bitrate(), 128);
}

namespace {

// The job window closes after a confirmed stop; the tab then says which partial file stayed.
// With "Overwrite existing file" ticked (the default) a stop once replaced a complete file at
// the destination with the partial one: the old file stays and the partial file is kept
// beside it, under a name that says so.
TEST_F(JobTabs, ConvertStoppedMidJobNamesTheKeptPartialFile) {
    for (const bool oldFile : {false, true}) {
        SCOPED_TRACE(oldFile ? "a file at the destination" : "no file at the destination");
        ConvertPanel convert;
        pick({media().wav});
        convert.addFiles();
        ASSERT_TRUE(convert.checkOverwrite->isChecked());
        const QString dest = out.filePath(oldFile ? QStringLiteral("stopped-old") : QStringLiteral("stopped"));
        const QString destination = dest + QStringLiteral("/Take.mp3");
        if (oldFile) {
            ASSERT_TRUE(QDir().mkpath(dest));
            ASSERT_TRUE(test::writeFile(destination, QByteArray("complete old file")));
        }
        convert.txtOutput->setText(dest);
        whenModalOpens([&](QDialog* d) {
            auto* job = qobject_cast<frmConvertStatus*>(d);
            ASSERT_NE(job, nullptr);
            QTimer::singleShot(0, job->cmdCancel, &QPushButton::click);
            job->cmdStart->click();
        });
        ScriptedPrompt prompt;
        prompt.answer(PromptAnswer::Yes);
        convert.start();
        const QString partial = oldFile ? dest + QStringLiteral("/Take.partial.mp3") : destination;
        EXPECT_GT(QFileInfo(partial).size(), 0);
        if (oldFile) {
            EXPECT_EQ(test::fileBytes(destination), QByteArray("complete old file"));
        }
        EXPECT_EQ(prompt.texts(), (QStringList{QStringLiteral("Really want to stop converting?"),
                                               QStringLiteral("Stopped. The partial file %1 was kept.").arg(partial)}));
    }
}

}  // namespace

namespace {

void clickRow(vbalGrid* grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

}  // namespace

// Up, Down and Delete once took only one row: they take every row the user selected, the
// moved rows keep their order and stay selected.
TEST_F(JobTabs, SeveralJoinRowsMoveAndGoTogether) {
    JoinPanel join;
    for (const QString& path : {media().mp3, media().mp3b, media().junk, media().mp3b, media().mp3})
        join.addRow(path);
    join.show();
    vbalGrid* g = join.grid;
    clickRow(g, 2);
    clickRow(g, 4, Qt::ControlModifier);
    ASSERT_EQ(g->SelectedRows(), (QList<int>{2, 4}));

    join.cmdCombineUp->click();
    EXPECT_EQ(column(g, CombineCol::Source), (QStringList{"Other.mp3", "Song.mp3", "Other.mp3", "junk.mp3", "Song.mp3"}));
    EXPECT_EQ(g->SelectedRows(), (QList<int>{1, 3}));
    EXPECT_EQ(g->SelectedRow(), 3);
    // Row 1 is at the top and stays; row 3 still goes up, behind it.
    join.cmdCombineUp->click();
    EXPECT_EQ(column(g, CombineCol::SourcePath),
              (QStringList{media().mp3b, media().mp3b, media().mp3, media().junk, media().mp3}));
    EXPECT_EQ(g->SelectedRows(), (QList<int>{1, 2}));
    // Shift+Down widens the block; Down moves all three.
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(g->SelectedRows(), (QList<int>{1, 2, 3}));
    join.cmdCombineDown->click();
    EXPECT_EQ(column(g, CombineCol::SourcePath),
              (QStringList{media().junk, media().mp3b, media().mp3b, media().mp3, media().mp3}));
    EXPECT_EQ(g->SelectedRows(), (QList<int>{2, 3, 4}));
    EXPECT_EQ(g->SelectedRow(), 4);
    EXPECT_EQ(join.labelJoinTotalTime->text(), "00:10");

    // Delete takes the three rows without a question; the row now at the first one's place
    // is selected.
    ScriptedPrompt prompt;
    join.cmdDelete->click();
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_EQ(column(g, CombineCol::SourcePath), (QStringList{media().junk, media().mp3}));
    EXPECT_EQ(g->SelectedRows(), (QList<int>{2}));
    EXPECT_EQ(join.labelJoinTotalTime->text(), "00:02");
}

TEST_F(JobTabs, DeleteTakesEverySelectedConvertRow) {
    ConvertPanel convert;
    for (const QString& path : {media().mp3, media().wav, media().mp3b, media().wav}) convert.addRow(path);
    convert.show();
    vbalGrid* g = convert.grid;
    clickRow(g, 1);
    clickRow(g, 2, Qt::ShiftModifier);
    clickRow(g, 4, Qt::ControlModifier);
    ScriptedPrompt prompt;
    convert.cmdDelete->click();
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_EQ(column(g, ConvertCol::Source), (QStringList{"Other.mp3"}));
    EXPECT_EQ(g->SelectedRows(), (QList<int>{1}));
    EXPECT_EQ(convert.rows().count(), 1);
}

// The encoding summary was cut after six lines (VBR has seven): each tab gives it the room
// down to its next control in that column, and it overlaps none.
TEST_F(JobTabs, EncodingSummaryShowsAllItsLines) {
    Registry::CreateKey(kSettingsKey);
    Registry::WriteText(kSettingsKey, QStringLiteral("BitrateMethod"), QStringLiteral("VBR"));
    ConvertPanel convert;
    SplitPanel split;
    JoinPanel join;
    for (JobListPanel* panel : std::initializer_list<JobListPanel*>{&convert, &split, &join}) {
        panel->resize(610, 364);
        panel->show();
        // The convert tab starts on Wave (MP3 files decode); its MP3 button shows the summary.
        if (panel == &convert) QTest::mousePress(convert.outputFormat->cmdFormat[int(OutputFormat::Mp3)], Qt::LeftButton);
        panel->refreshOutputInfo();
        const QLabel* info = panel->outputFormat->labelInfo;
        const std::string name = panel->metaObject()->className();
        ASSERT_EQ(info->text().count(QLatin1Char('\n')), 6) << name;
        const QRect needed = info->fontMetrics().boundingRect(QRect(0, 0, info->width(), 1000),
                                                              Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, info->text());
        EXPECT_LE(needed.height(), info->contentsRect().height()) << name;
        EXPECT_LE(needed.width(), info->contentsRect().width()) << name;
        const QRect shown(info->mapTo(panel, QPoint(0, 0)), info->size());
        EXPECT_TRUE(panel->rect().contains(shown)) << name;
        for (const QWidget* other : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == panel->outputFormat || !other->isVisible()) continue;
            EXPECT_FALSE(other->geometry().intersects(shown)) << name << " " << other->objectName().toStdString();
        }
    }
    Registry::WriteText(kSettingsKey, QStringLiteral("BitrateMethod"), QStringLiteral("CBR"));
}
