// The encoding settings dialog and the convert job window, offscreen.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QComboBox>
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

QString stored(const char* name) { return Registry::ReadText(kSettingsKey, QLatin1String(name)); }

class Mp3EncodeDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearEncodingSettings();
        frmMp3Encode::successfinish = false;
    }
};

TEST_F(Mp3EncodeDialogTest, FirstStartShowsTheDefaults) {
    frmMp3Encode d;
    EXPECT_EQ(d.ComboMpegVersion->currentText(), QStringLiteral("MPEG 1"));
    EXPECT_EQ(d.ComboMode->currentText(), QStringLiteral("Join Stereo"));
    EXPECT_EQ(d.ComboSampleRate->currentText(), QStringLiteral("44100"));
    EXPECT_TRUE(d.OptionBitrate[0]->isChecked());
    EXPECT_EQ(d.ComboCBRBitrate->currentText(), QStringLiteral("128"));
    EXPECT_EQ(d.ComboVBRMin->currentText(), QStringLiteral("128"));
    EXPECT_EQ(d.ComboVBRMax->currentText(), QStringLiteral("160"));
    EXPECT_EQ(d.ComboVBRQuality->currentText(), QStringLiteral("2"));
    EXPECT_EQ(d.ComboCBRBitrate->count(), 14);
    EXPECT_TRUE(d.ComboCBRBitrate->isEnabled());
    EXPECT_FALSE(d.ComboVBRMin->isEnabled());
    EXPECT_FALSE(d.ComboVBRQuality->isEnabled());
}

TEST_F(Mp3EncodeDialogTest, StoredVbrWithoutValuesSelectsEntries11And12) {
    storeSetting(QStringLiteral("BitrateMethod"), QStringLiteral("VBR"));
    {
        frmMp3Encode d;
        EXPECT_TRUE(d.OptionBitrate[1]->isChecked());
        EXPECT_EQ(d.ComboVBRMin->currentText(), QStringLiteral("224"));
        EXPECT_EQ(d.ComboVBRMax->currentText(), QStringLiteral("256"));
        EXPECT_EQ(d.ComboVBRQuality->currentText(), QStringLiteral("2"));
        EXPECT_FALSE(d.ComboCBRBitrate->isEnabled());
        EXPECT_TRUE(d.ComboVBRMax->isEnabled());
    }
    storeSetting(QStringLiteral("MPEGVersion"), QStringLiteral("MPEG 2"));
    frmMp3Encode d2;
    EXPECT_EQ(d2.ComboVBRMin->currentText(), QStringLiteral("128"));
    EXPECT_EQ(d2.ComboVBRMax->currentText(), QStringLiteral("160"));
}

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

TEST_F(Mp3EncodeDialogTest, VersionStepResetsRateAndBitRates) {
    storeSetting(QStringLiteral("SampleRate"), QStringLiteral("48000"));
    storeSetting(QStringLiteral("CBRBitrate"), QStringLiteral("320"));
    frmMp3Encode d;
    ASSERT_EQ(d.ComboCBRBitrate->currentText(), QStringLiteral("320"));
    d.ComboMpegVersion->setCurrentIndex(1);
    EXPECT_EQ(d.ComboSampleRate->currentText(), QStringLiteral("22050"));
    EXPECT_EQ(d.ComboCBRBitrate->currentText(), QStringLiteral("128"));
    d.ComboMpegVersion->setCurrentIndex(0);
    EXPECT_EQ(d.ComboSampleRate->currentText(), QStringLiteral("44100"));
    EXPECT_EQ(d.ComboCBRBitrate->currentText(), QStringLiteral("128"));
    EXPECT_EQ(d.ComboVBRMin->currentText(), QStringLiteral("128"));
    EXPECT_EQ(d.ComboVBRMax->currentText(), QStringLiteral("160"));
}

TEST_F(Mp3EncodeDialogTest, CancelWritesNothingOkWritesTheShownTexts) {
    {
        frmMp3Encode d;
        d.ComboMode->setCurrentIndex(3);
        d.Command2->click();
        EXPECT_FALSE(frmMp3Encode::successfinish);
    }
    EXPECT_EQ(stored("ChannelMode"), QStringLiteral("Error"));
    {
        frmMp3Encode d;
        d.OptionBitrate[1]->setChecked(true);
        d.ComboVBRMin->setCurrentIndex(5);
        d.Command1->click();
        EXPECT_TRUE(frmMp3Encode::successfinish);
    }
    EXPECT_EQ(stored("MPEGVersion"), QStringLiteral("MPEG 1"));
    EXPECT_EQ(stored("ChannelMode"), QStringLiteral("Join Stereo"));
    EXPECT_EQ(stored("SampleRate"), QStringLiteral("44100"));
    EXPECT_EQ(stored("BitrateMethod"), QStringLiteral("VBR"));
    EXPECT_EQ(stored("VBRMinBitrate"), QStringLiteral("80"));
    EXPECT_EQ(stored("VBRMaxBitrate"), QStringLiteral("160"));
    EXPECT_EQ(stored("VBRQuality"), QStringLiteral("2"));
    EXPECT_EQ(stored("CBRBitrate"), QStringLiteral("Error"));  // the other method's value is left
}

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

class ConvertWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearEncodingSettings();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(makeWav(dir.filePath(QStringLiteral("a.wav")), 1.0));
        ConvertRow r;
        ASSERT_TRUE(MakeConvertRow(dir.filePath(QStringLiteral("a.wav")), out(), r));
        rows = {r};
    }
    QString out() const { return dir.filePath(QStringLiteral("made")); }
    QTemporaryDir dir;
    QList<ConvertRow> rows;
};

TEST_F(ConvertWindowTest, LoadShowsTheRowCountAndEmptyBars) {
    frmConvertStatus w(rows + rows, ConvertOptions{}, out());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("File Converting Status..."));
    EXPECT_EQ(w.labelConvertype->text(), QStringLiteral("Total 2 files,ready for converting..."));
    EXPECT_EQ(w.labelStatus->text(), QString());
    EXPECT_EQ(w.fileProgress(), 0);
    EXPECT_EQ(w.totalProgress(), 0);
    EXPECT_EQ(w.cmdStart->text(), QStringLiteral("&Convert Now"));
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("&Cancel"));
}

TEST_F(ConvertWindowTest, CancelBeforeStartClosesAndWritesNothing) {
    frmConvertStatus w(rows, ConvertOptions{}, out());
    w.show();
    w.cmdCancel->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(QFile::exists(rows[0].destination));
}

TEST_F(ConvertWindowTest, StartMakesTheFolderRunsAndFinishesWithOk) {
    ScriptedPrompt prompt;
    frmConvertStatus w(rows, ConvertOptions{}, out());
    w.show();
    w.cmdStart->click();
    EXPECT_TRUE(QFile::exists(rows[0].destination));
    EXPECT_FALSE(w.cmdStart->isEnabled());
    EXPECT_EQ(w.labelStatus->text(), QStringLiteral("Finish Converting!"));
    EXPECT_TRUE(w.labelStatus->styleSheet().contains(QStringLiteral("rgb(23, 122, 18)")));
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
    ASSERT_TRUE(makeWav(dir.filePath(QStringLiteral("long.wav")), 20.0));
    ConvertRow longRow;
    ASSERT_TRUE(MakeConvertRow(dir.filePath(QStringLiteral("long.wav")), out(), longRow));
    ScriptedPrompt prompt;
    prompt.answer(PromptAnswer::Yes);
    frmConvertStatus w({longRow, rows[0]}, ConvertOptions{}, out());
    w.show();
    QTimer::singleShot(0, w.cmdCancel, &QPushButton::click);
    w.cmdStart->click();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Really want to stop converting?")});
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.result().cancelled);
    EXPECT_TRUE(QFile::exists(longRow.destination));   // the partial file of the row in progress
    EXPECT_FALSE(QFile::exists(rows[0].destination));  // later rows are not touched
}

TEST_F(ConvertWindowTest, CancelDuringTheJobAnsweredNoFinishes) {
    ScriptedPrompt prompt;
    prompt.answer(PromptAnswer::No);
    ASSERT_TRUE(makeWav(dir.filePath(QStringLiteral("long.wav")), 20.0));
    ConvertRow longRow;
    ASSERT_TRUE(MakeConvertRow(dir.filePath(QStringLiteral("long.wav")), out(), longRow));
    frmConvertStatus w({longRow}, ConvertOptions{}, out());
    w.show();
    QTimer::singleShot(0, w.cmdCancel, &QPushButton::click);
    w.cmdStart->click();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Really want to stop converting?")});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.labelStatus->text(), QStringLiteral("Finish Converting!"));
    EXPECT_EQ(w.fileProgress(), 100);
}

}  // namespace
