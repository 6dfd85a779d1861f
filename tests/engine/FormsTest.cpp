// The encoding settings dialog and the convert job window, offscreen.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "ConvertJob.h"
#include "EngineTestSupport.h"
#include "ScriptedPrompt.h"
#include "frmConvertStatus.h"
#include "frmMp3Encode.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Reads one encoding setting back from the store the dialog writes to, so tests can check what OK
// or a close left behind.
QString stored(const char* name) { return Registry::ReadText(kSettingsKey, QLatin1String(name)); }

// Each test starts from empty encoding settings, so a dialog shows its first-start defaults unless
// the test stores values before building it.
class Mp3EncodeDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearEncodingSettings();
        // successfinish is static and outlives every dialog, so without this reset an OK pressed
        // in one test would change how a close behaves in the next.
        frmMp3Encode::successfinish = false;
    }
};

TEST_F(Mp3EncodeDialogTest, FirstStartShowsTheDefaults) {
    frmMp3Encode d;
    EXPECT_EQ(d.ComboMpegVersion->currentText(), QStringLiteral("MPEG 1"));
    // The list once said "Join Stereo" where the summary says "Joint Stereo"; the stored token
    // stays "Join Stereo" (stored files keep reading back the same).
    EXPECT_EQ(d.ComboMode->currentText(), QStringLiteral("Joint Stereo"));
    EXPECT_EQ(d.ComboMode->currentData().toString(), QStringLiteral("Join Stereo"));
    EXPECT_EQ(d.ComboSampleRate->currentText(), QStringLiteral("44100"));
    EXPECT_TRUE(d.OptionBitrate[0]->isChecked());
    EXPECT_EQ(d.ComboCBRBitrate->currentText(), QStringLiteral("128"));
    EXPECT_EQ(d.ComboVBRMin->currentText(), QStringLiteral("128"));
    EXPECT_EQ(d.ComboVBRMax->currentText(), QStringLiteral("160"));
    EXPECT_EQ(d.ComboVBRQuality->currentText(), QStringLiteral("2"));
    // With MPEG 1 the CBR list holds 14 entries; the MPEG-2 test below expects 13, with 144
    // missing.
    EXPECT_EQ(d.ComboCBRBitrate->count(), 14);
    // Only the combos of the checked bitrate method are enabled: CBR here, so the VBR minimum,
    // maximum and quality boxes are greyed.
    EXPECT_TRUE(d.ComboCBRBitrate->isEnabled());
    EXPECT_FALSE(d.ComboVBRMin->isEnabled());
    EXPECT_FALSE(d.ComboVBRQuality->isEnabled());
}

// With only BitrateMethod stored, the VBR minimum and maximum fall back by position, not by value:
// entries 11 and 12 of the current version's list, which read 224 and 256 under MPEG 1 and 128 and
// 160 under MPEG 2.
TEST_F(Mp3EncodeDialogTest, StoredVbrWithoutValuesSelectsEntries11And12) {
    storeSetting(QStringLiteral("BitrateMethod"), QStringLiteral("VBR"));
    {
        frmMp3Encode d;
        EXPECT_TRUE(d.OptionBitrate[1]->isChecked());
        EXPECT_EQ(d.ComboVBRMin->currentText(), QStringLiteral("224"));
        EXPECT_EQ(d.ComboVBRMax->currentText(), QStringLiteral("256"));
        EXPECT_EQ(d.ComboVBRQuality->currentText(), QStringLiteral("2"));
        // Checking VBR flips the enabled state: the CBR box is disabled and the VBR boxes are
        // enabled.
        EXPECT_FALSE(d.ComboCBRBitrate->isEnabled());
        EXPECT_TRUE(d.ComboVBRMax->isEnabled());
    }
    storeSetting(QStringLiteral("MPEGVersion"), QStringLiteral("MPEG 2"));
    frmMp3Encode d2;
    EXPECT_EQ(d2.ComboVBRMin->currentText(), QStringLiteral("128"));
    EXPECT_EQ(d2.ComboVBRMax->currentText(), QStringLiteral("160"));
}

// With MPEG 2 stored and no CBRBitrate, the CBR box falls back to entry 8 of the 13-entry MPEG-2
// list, which reads 80, and the sample rate falls back to entry 1, which is 22050.
TEST_F(Mp3EncodeDialogTest, StoredMpeg2WithoutCbrBitrateSelectsEntry8) {
    storeSetting(QStringLiteral("MPEGVersion"), QStringLiteral("MPEG 2"));
    frmMp3Encode d;
    EXPECT_EQ(d.ComboCBRBitrate->count(), 13);
    EXPECT_EQ(d.ComboCBRBitrate->findText(QStringLiteral("144")), -1);
    EXPECT_EQ(d.ComboCBRBitrate->currentText(), QStringLiteral("80"));
    EXPECT_EQ(d.ComboSampleRate->currentText(), QStringLiteral("22050"));  // entry 1 of the MPEG-2 list
}

TEST_F(Mp3EncodeDialogTest, StoredValuesAreSelected) {
    storeSetting(QStringLiteral("MPEGVersion"), QStringLiteral("MPEG 1"));
    storeSetting(QStringLiteral("ChannelMode"), QStringLiteral("Mono"));
    storeSetting(QStringLiteral("SampleRate"), QStringLiteral("32000"));
    storeSetting(QStringLiteral("CBRBitrate"), QStringLiteral("256"));
    frmMp3Encode d;
    EXPECT_EQ(d.ComboMode->currentText(), QStringLiteral("Mono"));
    EXPECT_EQ(d.ComboSampleRate->currentText(), QStringLiteral("32000"));
    EXPECT_EQ(d.ComboCBRBitrate->currentText(), QStringLiteral("256"));
}

// Changing the version refills the rate and bitrate lists and drops the earlier picks: 48000 and
// 320 are not restored even when switching back to MPEG 1, which then shows 44100, 128, 128 and
// 160.
TEST_F(Mp3EncodeDialogTest, VersionStepResetsRateAndBitRates) {
    storeSetting(QStringLiteral("SampleRate"), QStringLiteral("48000"));
    storeSetting(QStringLiteral("CBRBitrate"), QStringLiteral("320"));
    frmMp3Encode d;
    ASSERT_EQ(d.ComboCBRBitrate->currentText(), QStringLiteral("320"));
    // The version change is handled inside setCurrentIndex, so the combos can be read on the next
    // line without pumping events.
    d.ComboMpegVersion->setCurrentIndex(1);
    EXPECT_EQ(d.ComboSampleRate->currentText(), QStringLiteral("22050"));
    EXPECT_EQ(d.ComboCBRBitrate->currentText(), QStringLiteral("128"));
    d.ComboMpegVersion->setCurrentIndex(0);
    EXPECT_EQ(d.ComboSampleRate->currentText(), QStringLiteral("44100"));
    EXPECT_EQ(d.ComboCBRBitrate->currentText(), QStringLiteral("128"));
    EXPECT_EQ(d.ComboVBRMin->currentText(), QStringLiteral("128"));
    EXPECT_EQ(d.ComboVBRMax->currentText(), QStringLiteral("160"));
}

// Command2 acts as Cancel and Command1 as OK; successfinish records which of them ended the
// dialog.
TEST_F(Mp3EncodeDialogTest, CancelWritesNothingOkWritesTheShownTexts) {
    {
        frmMp3Encode d;
        d.ComboMode->setCurrentIndex(3);
        d.Command2->click();
        EXPECT_FALSE(frmMp3Encode::successfinish);
    }
    // Cancel leaves the key unset, and an unset key reads back as "Error", the same value the
    // untouched CBRBitrate gives below.
    EXPECT_EQ(stored("ChannelMode"), QStringLiteral("Error"));
    {
        frmMp3Encode d;
        // Choosing VBR and index 5 of the minimum list, which reads "80", shows that OK writes the
        // current selection rather than the default.
        d.OptionBitrate[1]->setChecked(true);
        d.ComboVBRMin->setCurrentIndex(5);
        d.Command1->click();
        EXPECT_TRUE(frmMp3Encode::successfinish);
    }
    EXPECT_EQ(stored("MPEGVersion"), QStringLiteral("MPEG 1"));
    // ChannelMode is written as the item's data token, so the default Joint Stereo entry is stored
    // as "Join Stereo".
    EXPECT_EQ(stored("ChannelMode"), QStringLiteral("Join Stereo"));
    EXPECT_EQ(stored("SampleRate"), QStringLiteral("44100"));
    EXPECT_EQ(stored("BitrateMethod"), QStringLiteral("VBR"));
    EXPECT_EQ(stored("VBRMinBitrate"), QStringLiteral("80"));
    EXPECT_EQ(stored("VBRMaxBitrate"), QStringLiteral("160"));
    EXPECT_EQ(stored("VBRQuality"), QStringLiteral("2"));
    EXPECT_EQ(stored("CBRBitrate"), QStringLiteral("Error"));  // the other method's value is left
}

// The first dialog's OK sets the static successfinish, and nothing resets it between the two
// dialogs of one test, so closing the second from the title bar writes its settings too; index 0
// of the mode list is stored as "Stereo".
TEST_F(Mp3EncodeDialogTest, TitleBarCloseSavesAgainAfterAnEarlierOk) {
    {
        frmMp3Encode d;
        d.Command1->click();
    }
    {
        frmMp3Encode d;
        d.ComboMode->setCurrentIndex(0);
        d.show();
        d.close();  // title bar: the flag is still set from the OK before
    }
    EXPECT_EQ(stored("ChannelMode"), QStringLiteral("Stereo"));
}

// Each test gets a temporary folder with a one-second a.wav and one ConvertRow that writes it into
// the "made" subfolder, which does not exist yet; rows holds that single row.
class ConvertWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearEncodingSettings();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(makeWav(dir.filePath(QStringLiteral("a.wav")), 1.0));
        ConvertRow r;
        ASSERT_TRUE(MakeConvertRow(dir.filePath(QStringLiteral("a.wav")), out(), OutputFormat::Wave, r));
        rows = {r};
    }
    QString out() const { return dir.filePath(QStringLiteral("made")); }
    QTemporaryDir dir;
    QList<ConvertRow> rows;
};

TEST_F(ConvertWindowTest, LoadShowsTheRowCountAndEmptyBars) {
    // rows + rows gives two copies of the same row; the count label reports the list size, not the
    // number of distinct files.
    frmConvertStatus w(rows + rows, ConvertOptions{}, out());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("File Converting Status..."));
    EXPECT_EQ(w.labelConvertype->text(), QStringLiteral("Total 2 files,ready for converting..."));
    EXPECT_EQ(w.labelStatus->text(), QString());
    EXPECT_EQ(w.fileProgress(), 0);
    EXPECT_EQ(w.totalProgress(), 0);
    EXPECT_EQ(w.cmdStart->text(), QStringLiteral("&Convert Now"));
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("&Cancel"));
}

// Cancel before Start closes the window without running the job, so the destination is never
// created.
TEST_F(ConvertWindowTest, CancelBeforeStartClosesAndWritesNothing) {
    frmConvertStatus w(rows, ConvertOptions{}, out());
    w.show();
    w.cmdCancel->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(QFile::exists(rows[0].destination));
}

// No answers are queued in the prompt, and the final check that asked is empty shows a clean run
// asks nothing. The click runs the whole job before returning, so the results are read straight
// after it.
TEST_F(ConvertWindowTest, StartMakesTheFolderRunsAndFinishesWithOk) {
    ScriptedPrompt prompt;
    frmConvertStatus w(rows, ConvertOptions{}, out());
    w.show();
    w.cmdStart->click();
    EXPECT_TRUE(QFile::exists(rows[0].destination));
    EXPECT_FALSE(w.cmdStart->isEnabled());
    EXPECT_EQ(w.labelStatus->text(), QStringLiteral("Finish Converting!"));
    // Success is shown in this green; the failure test below checks that the colour is absent.
    EXPECT_TRUE(w.labelStatus->styleSheet().contains(QStringLiteral("rgb(23, 122, 18)")));
    // After the job the cancel button turns into OK, and the window stays open until it is
    // pressed.
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("&OK"));
    EXPECT_EQ(w.labelConvertype->text(), QStringLiteral("WAV->MP3"));
    EXPECT_EQ(w.labelsource->text(), rows[0].source);
    EXPECT_EQ(w.labeloutput->text(), rows[0].destination);
    EXPECT_EQ(w.totalProgress(), 100);
    EXPECT_TRUE(w.isVisible());
    w.cmdCancel->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(prompt.asked.isEmpty());
}

// With overwrite off and a destination already present, the window asks before writing; Cancel to
// that question closes the window, and the old bytes stay.
TEST_F(ConvertWindowTest, OverwriteQuestionCancelClosesTheWindow) {
    QDir().mkpath(out());
    ASSERT_TRUE(writeFile(rows[0].destination, QByteArray("old")));
    ScriptedPrompt prompt;
    prompt.answer(PromptAnswer::Cancel);
    ConvertOptions o;
    o.overwrite = false;
    frmConvertStatus w(rows, o, out());
    w.show();
    w.cmdStart->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(readFile(rows[0].destination), QByteArray("old"));
    EXPECT_EQ(prompt.texts(), QStringList{rows[0].destination + QStringLiteral(" existed, do you want to overwrite it?")});
}

// Cancel pressed while the job runs reaches the window through the message loop; the stop
// question answered Yes closes the window after the current file.
TEST_F(ConvertWindowTest, CancelDuringTheJobAsksAndClosesOnYes) {
    // A 20-second source keeps the job busy long enough for the queued click to arrive while it
    // works.
    ASSERT_TRUE(makeWav(dir.filePath(QStringLiteral("long.wav")), 20.0));
    ConvertRow longRow;
    ASSERT_TRUE(MakeConvertRow(dir.filePath(QStringLiteral("long.wav")), out(), OutputFormat::Wave, longRow));
    ScriptedPrompt prompt;
    prompt.answer(PromptAnswer::Yes);
    frmConvertStatus w({longRow, rows[0]}, ConvertOptions{}, out());
    w.show();
    // The zero-delay timer fires only once the job started on the next line pumps the event loop,
    // so Cancel is pressed during the job rather than before Start.
    QTimer::singleShot(0, w.cmdCancel, &QPushButton::click);
    w.cmdStart->click();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Really want to stop converting?")});
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.result().cancelled);
    EXPECT_TRUE(QFile::exists(longRow.destination));   // the partial file of the row in progress
    EXPECT_FALSE(QFile::exists(rows[0].destination));  // later rows are not touched
}

// Answering No lets the job run to its end: the window stays open, shows the finished status, and
// the file bar reaches 100.
TEST_F(ConvertWindowTest, CancelDuringTheJobAnsweredNoFinishes) {
    ScriptedPrompt prompt;
    prompt.answer(PromptAnswer::No);
    ASSERT_TRUE(makeWav(dir.filePath(QStringLiteral("long.wav")), 20.0));
    ConvertRow longRow;
    ASSERT_TRUE(MakeConvertRow(dir.filePath(QStringLiteral("long.wav")), out(), OutputFormat::Wave, longRow));
    frmConvertStatus w({longRow}, ConvertOptions{}, out());
    w.show();
    QTimer::singleShot(0, w.cmdCancel, &QPushButton::click);
    w.cmdStart->click();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Really want to stop converting?")});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.labelStatus->text(), QStringLiteral("Finish Converting!"));
    EXPECT_EQ(w.fileProgress(), 100);
}

// Escape used to hide the window (the dialog's reject) while the job went on unseen. While a
// job runs, Escape and the close box ask the stop question and the window stays.
TEST_F(ConvertWindowTest, EscapeAndCloseBoxDuringTheJobActAsCancel) {
    // Sixty seconds leaves room for two presses and their questions before the long row ends.
    ASSERT_TRUE(makeWav(dir.filePath(QStringLiteral("long.wav")), 60.0));
    ConvertRow longRow;
    ASSERT_TRUE(MakeConvertRow(dir.filePath(QStringLiteral("long.wav")), out(), OutputFormat::Wave, longRow));
    struct Case {
        const char* name;
        std::function<void(QDialog&)> press;
    } cases[] = {
        {"Escape", [](QDialog& w) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&w, &key);
         }},
        {"close box", [](QDialog& w) { w.close(); }},
    };
    for (const Case& c : cases) {
        // Removing the previous case's output makes the keptPartialFile check about this run's
        // file.
        QFile::remove(longRow.destination);
        ScriptedPrompt prompt;
        prompt.answer(PromptAnswer::No);   // first press: go on
        prompt.answer(PromptAnswer::Yes);  // second press: stop
        frmConvertStatus w({longRow, rows[0]}, ConvertOptions{}, out());
        w.show();
        bool visibleAfterFirst = false, visibleAfterSecond = false;
        // The first press happens on the first event-loop pass inside the job; visibility and
        // jobRunning are sampled as soon as the press returns.
        QTimer::singleShot(0, &w, [&] {
            c.press(w);
            visibleAfterFirst = w.isVisible() && w.jobRunning();
        });
        // The second callback re-queues itself until it has run three times and the first question
        // has been asked. Runs one and two only re-arm; run three presses if asked is not empty
        // and otherwise keeps re-arming. This keeps the second press after the first question.
        int pumpsToSecond = 3;
        std::function<void()> second = [&] {
            if (--pumpsToSecond > 0 || !prompt.asked.size()) {
                QTimer::singleShot(0, &w, second);
                return;
            }
            c.press(w);
            // Even after the Yes answer, the window is expected to be open with the job still
            // running, because the job stops only after the current file.
            visibleAfterSecond = w.isVisible() && w.jobRunning();
        };
        QTimer::singleShot(0, &w, second);
        // Both timers were queued before this click, and the job's own event pumping runs them;
        // the click returns once the job stops.
        w.cmdStart->click();
        EXPECT_TRUE(visibleAfterFirst) << c.name;
        EXPECT_TRUE(visibleAfterSecond) << c.name;
        EXPECT_EQ(prompt.texts(), (QStringList{QStringLiteral("Really want to stop converting?"),
                                               QStringLiteral("Really want to stop converting?")}))
            << c.name;
        EXPECT_TRUE(w.result().cancelled) << c.name;
        EXPECT_EQ(w.result().keptPartialFile, longRow.destination) << c.name;
        EXPECT_EQ(w.statusKind(), JobStatus::Cancelled) << c.name;
        EXPECT_FALSE(w.isVisible()) << c.name;  // closed after the confirmed stop
        EXPECT_FALSE(QFile::exists(rows[0].destination)) << c.name;
    }
}

// A batch with a failed and a skipped row must not look like a batch that succeeded.
TEST_F(ConvertWindowTest, FinishLineCountsAndListsFailedAndSkippedRows) {
    // deep.wav is a hand-built RIFF with a 24-bit fmt chunk and 600 zero bytes of data, which the
    // job rejects with the reason checked below.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("deep.wav")),
                          riff({chunk("fmt ", fmtBody(1, 2, 44100, 24)), chunk("data", QByteArray(600, '\0'))})));
    ASSERT_TRUE(makeWav(dir.filePath(QStringLiteral("kept.wav")), 0.5));
    ConvertRow bad, kept;
    ASSERT_TRUE(MakeConvertRow(dir.filePath(QStringLiteral("deep.wav")), out(), OutputFormat::Wave, bad));
    ASSERT_TRUE(MakeConvertRow(dir.filePath(QStringLiteral("kept.wav")), out(), OutputFormat::Wave, kept));
    QDir().mkpath(out());
    // kept's destination already exists and overwrite is off, so the No answer makes it a skipped
    // row rather than a failed one.
    ASSERT_TRUE(writeFile(kept.destination, QByteArray("old")));
    ScriptedPrompt prompt;
    prompt.answer(PromptAnswer::No);  // keep the existing destination
    ConvertOptions o;
    o.overwrite = false;
    frmConvertStatus w({bad, rows[0], kept}, o, out());
    w.show();
    w.cmdStart->click();
    // There is one row of each outcome: bad fails, rows[0] converts and kept is skipped. Any
    // failure makes the status kind Failed and drops the green colour.
    EXPECT_EQ(w.labelStatus->text(), QStringLiteral("Finish Converting! 1 converted, 1 failed, 1 skipped"));
    EXPECT_EQ(w.statusKind(), JobStatus::Failed);
    EXPECT_FALSE(w.labelStatus->styleSheet().contains(QStringLiteral("rgb(23, 122, 18)")));
    // The problem list holds only the failed and skipped rows, in batch order, each written as the
    // source path, a colon and the reason.
    EXPECT_EQ(w.problemRows(), (QStringList{bad.source + QStringLiteral(": failed: unsupported WAV format: 24-bit"),
                                            kept.source + QStringLiteral(": ") + kSkippedExisting}));
    EXPECT_FALSE(w.listProblems->isHidden());
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("&OK"));
    EXPECT_EQ(w.labelCount->text(), QStringLiteral("file 3 of 3"));
    // Only the prefix is checked, because the elapsed time varies between runs.
    EXPECT_TRUE(w.labelTimes->text().startsWith(QStringLiteral("Elapsed 00:0"))) << w.labelTimes->text().toStdString();
}

TEST_F(ConvertWindowTest, AllRowsSucceededShowsNoProblemList) {
    ScriptedPrompt prompt;
    frmConvertStatus w(rows, ConvertOptions{}, out());
    w.show();
    w.cmdStart->click();
    EXPECT_EQ(w.statusKind(), JobStatus::Finished);
    EXPECT_TRUE(w.problemRows().isEmpty());
    EXPECT_TRUE(w.listProblems->isHidden());
    EXPECT_EQ(w.labelCount->text(), QStringLiteral("file 1 of 1"));
}

}  // namespace
