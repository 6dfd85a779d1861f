// The settings dialog: what it shows, and what OK, the close box, Cancel and Escape save.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "AppIdentity.h"
#include "BrowseFolder.h"
#include "DefaultTags.h"
#include "ModalDriver.h"
#include "Mp3Fixtures.h"
#include "Panels.h"
#include "PictureButton.h"
#include "Registry.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "frmEditTag.h"
#include "frmSettings.h"
#include "frmmain.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Reads one value under the settings key, so tests can compare it with kMissing to tell an absent
// value from a stored one.
QString stored(const QString& name) { return Registry::ReadText(kSettingsKey, name); }

// Each test starts with a stored output folder of "/music/out", auto-play-next off, and a
// default-tag file holding a frame plus an ID3v1 record with genre 17; the ScriptedPrompt member
// records every message box so tests can check what was asked.
class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder has to exist before the default-tag file can be written into it.
        QDir().mkpath(programFolder());
        QFile::remove(DefaultTagFilePath());
        Registry::CreateKey(kSettingsKey);
        Registry::WriteText(kSettingsKey, QStringLiteral("DefaultOutputDirectory"), QStringLiteral("/music/out"));
        Registry::WriteText(kSettingsKey, QStringLiteral("AutoPlayNext"), QStringLiteral("False"));
        // silentFrame gives the reader a frame header; without one the dialog shows empty tag
        // fields, as DefaultFileWithoutHeaderShowsEmptyAndIsWrittenAnyway checks.
        writeAll(DefaultTagFilePath(), silentFrame() + id3v1Record("Def", "Band", "Disc", "1999", "Note", 17));
    }
    void TearDown() override {
        QFile::remove(DefaultTagFilePath());
        // Clearing the folder-picker handler keeps a handler set by one test from answering in the
        // next.
        SetBrowseFolderHandler({});
    }
    ScriptedPrompt prompt;
};

TEST_F(SettingsDialog, ShowsTheStoredValues) {
    frmSettings d;
    EXPECT_EQ(d.windowTitle(), "Settings");
    EXPECT_EQ(d.cmdPage[0]->text(), "Default Tags");
    EXPECT_EQ(d.cmdPage[1]->text(), "Others");
    EXPECT_EQ(d.txtTitle->text(), "Def");
    EXPECT_EQ(d.txtArtist->text(), "Band");
    EXPECT_EQ(d.txtAlbum->text(), "Disc");
    EXPECT_EQ(d.txtYear->text(), "1999");
    EXPECT_EQ(d.txtComment->text(), "Note");
    // 149 entries are the empty entry at index 0 plus the genre names, so the stored genre 17
    // selects "Rock".
    EXPECT_EQ(d.ComboGenre->count(), 149);
    EXPECT_EQ(d.ComboGenre->itemText(0), "");
    EXPECT_EQ(d.ComboGenre->currentText(), "Rock");
    EXPECT_EQ(d.txtOutputDirectory->text(), "/music/out");
    EXPECT_FALSE(d.CheckAutoPlayNext->isChecked());
    for (QLineEdit* box : {d.txtTitle, d.txtArtist, d.txtAlbum, d.txtComment}) {
        // Title, artist, album and comment are each capped at 30 characters, the width of an ID3v1
        // text field.
        EXPECT_EQ(box->maxLength(), 30);
    }
    EXPECT_EQ(d.txtYear->maxLength(), 4);  // the tag's year holds four characters
    // Page 0 first; the page buttons switch the frames and their captions.
    EXPECT_TRUE(d.cmdPage[0]->isChecked());
    EXPECT_FALSE(d.framePage[0]->isHidden());
    EXPECT_TRUE(d.framePage[1]->isHidden());
    EXPECT_EQ(d.framePage[0]->title(), "MP3 Default Tag Name Editor");
    // One click hides page 0, shows page 1 and leaves only button 1 checked, so the page buttons
    // act as exclusive toggles.
    d.cmdPage[1]->click();
    EXPECT_TRUE(d.framePage[0]->isHidden());
    EXPECT_FALSE(d.framePage[1]->isHidden());
    EXPECT_TRUE(d.cmdPage[1]->isChecked());
    EXPECT_FALSE(d.cmdPage[0]->isChecked());
    EXPECT_EQ(d.framePage[1]->title(), "Other Default Settings");
}

TEST_F(SettingsDialog, MissingValuesAndUnknownGenre) {
    // No settings at all: the music folder and auto-play-next on.
    QFile::remove(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                            QStringLiteral("Sonivex")).fileName());
    // Deleting the user-scope INI file must leave no stored value, so the defaults checked below
    // come from absence and not from stored text.
    ASSERT_EQ(stored(QStringLiteral("AutoPlayNext")), kMissing);
    // Genre 200 is outside the list, so the combo falls back to the empty entry at index 0.
    writeAll(DefaultTagFilePath(), silentFrame() + id3v1Record("X", "", "", "", "", 200));
    frmSettings d;
    EXPECT_EQ(d.ComboGenre->currentIndex(), 0);  // a genre outside the list: the empty entry
    EXPECT_TRUE(d.CheckAutoPlayNext->isChecked());
    EXPECT_EQ(d.txtOutputDirectory->text(), defaultMusicFolder());
    // OK with the fields untouched still writes everything, creating the settings that were
    // missing.
    d.cmdOK->click();
    // Saving creates the settings and stores no genre.
    EXPECT_EQ(stored(QStringLiteral("AutoPlayNext")), "True");
    EXPECT_EQ(stored(QStringLiteral("DefaultOutputDirectory")), defaultMusicFolder());
    // The genre is the last byte of the 128-byte record; the empty entry is written as 255, which
    // reads back as an empty genre.
    EXPECT_EQ(static_cast<quint8>(readAll(DefaultTagFilePath()).back()), 255);
    EXPECT_EQ(ReadDefaultTags().genre, QString());
}

TEST_F(SettingsDialog, OkSavesTrimmedValuesAndSetsAutoPlayAtOnce) {
    // Setting the in-memory flag false makes the last check prove that OK changes the running
    // value, not just the stored one.
    programValues().autoPlayNext = false;
    frmSettings d;
    // Leading and trailing spaces are trimmed on save, giving "New title".
    d.txtTitle->setText(QStringLiteral("  New title "));
    d.ComboGenre->setCurrentIndex(1);  // Blues
    // Spaces trim to an empty string, which is stored as empty rather than replaced by the default
    // music folder.
    d.txtOutputDirectory->setText(QStringLiteral("  "));
    d.CheckAutoPlayNext->setChecked(true);
    // The dialog is shown first so that isVisible afterwards proves OK hides it.
    d.show();
    d.cmdOK->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const DefaultTagValues v = ReadDefaultTags();
    EXPECT_EQ(v.title, "New title");
    EXPECT_EQ(v.artist, "Band");
    EXPECT_EQ(v.genre, "Blues");
    EXPECT_EQ(stored(QStringLiteral("DefaultOutputDirectory")), "");  // empty is kept empty
    EXPECT_EQ(stored(QStringLiteral("AutoPlayNext")), "True");
    EXPECT_TRUE(programValues().autoPlayNext);
    // A successful save raises no message box.
    EXPECT_TRUE(prompt.asked.isEmpty());
}

// The CD read mode offers burst, secure and paranoia; the dialog shows the stored one and OK
// stores the chosen one.
TEST_F(SettingsDialog, ReadModeChoiceRoundTrips) {
    // The modes in stored order; the combo is expected to list them in the same order.
    const QStringList modes{QStringLiteral("burst"), QStringLiteral("secure"), QStringLiteral("paranoia")};
    for (int i = 0; i < 3; ++i) {
        Registry::WriteText(kSettingsKey, QStringLiteral("ReadMode"), modes[i]);
        frmSettings d;
        ASSERT_EQ(d.comboReadMode->count(), 3);
        // startsWith allows the combo text to carry more than the stored word; the streamed text
        // names what was shown when the check fails.
        EXPECT_TRUE(d.comboReadMode->currentText().startsWith(modes[i])) << d.comboReadMode->currentText().toStdString();
        // Stepping to the next mode, wrapping from index 2 to 0, makes every pass store a value
        // different from the one it read.
        d.comboReadMode->setCurrentIndex((d.comboReadMode->currentIndex() + 1) % 3);
        d.show();
        d.cmdOK->click();
        EXPECT_EQ(stored(QStringLiteral("ReadMode")), modes[(i + 1) % 3]);
    }
}

TEST_F(SettingsDialog, CloseBoxSavesCancelAndEscapeDoNot) {
    // A snapshot of the default-tag bytes, to prove that Cancel and Escape write nothing.
    const QByteArray before = readAll(DefaultTagFilePath());
    {
        // Each dialog lives in its own scope and is destroyed before the next one is built.
        frmSettings d;
        d.show();
        d.txtTitle->setText(QStringLiteral("Cancelled"));
        d.CheckAutoPlayNext->setChecked(true);
        d.cmdCancel->click();
        EXPECT_FALSE(d.isVisible());
    }
    {
        frmSettings d;
        d.show();
        d.txtTitle->setText(QStringLiteral("Escaped"));
        // Escape typed into a line edit still reaches the dialog and closes it the same way as
        // Cancel.
        QTest::keyClick(d.txtTitle, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_EQ(readAll(DefaultTagFilePath()), before);
    // Still "False" from SetUp, even though both dialogs had the box checked.
    EXPECT_EQ(stored(QStringLiteral("AutoPlayNext")), "False");
    {
        frmSettings d;
        d.show();
        d.txtArtist->setText(QStringLiteral("Closed"));
        d.CheckAutoPlayNext->setChecked(true);
        // close() takes the close-box path, which, unlike Cancel and Escape, saves both the tag
        // file and the auto-play flag.
        d.close();
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_EQ(ReadDefaultTags().artist, "Closed");
    EXPECT_EQ(stored(QStringLiteral("AutoPlayNext")), "True");
}

// The CD names lookups: MusicBrainz on and CDDB off until changed; OK keeps the boxes, Cancel
// does not; the server address is not shown.
TEST_F(SettingsDialog, TheNameLookupsAreSwitchedOnTheOthersPage) {
    // "unset" is neither stored flag, so the dialog falls back to its defaults: MusicBrainz on and
    // CDDB off, the values the expectations below start from.
    Registry::WriteText(kSettingsKey, QStringLiteral("MusicBrainz_Lookup"), QStringLiteral("unset"));
    Registry::WriteText(kSettingsKey, QStringLiteral("CDDB_Lookup"), QStringLiteral("unset"));
    // Step 1 saves off/on; step 2 sets on/off but cancels, so the dialog in step 3 must still open
    // with off/on; step 3 then saves on/off.
    const struct {
        bool musicBrainz, cddb, ok;
    } steps[] = {{false, true, true}, {true, false, false}, {true, false, true}};
    bool expectedMusicBrainz = true, expectedCddb = false;
    for (const auto& step : steps) {
        frmSettings d;
        EXPECT_EQ(d.CheckMusicBrainz->isChecked(), expectedMusicBrainz);
        EXPECT_EQ(d.CheckCddb->isChecked(), expectedCddb);
        d.show();
        // The boxes are on page 1, and they only count as visible once the dialog is shown and
        // that page is selected.
        d.showPage(1);
        EXPECT_TRUE(d.CheckMusicBrainz->isVisible());
        EXPECT_TRUE(d.CheckCddb->isVisible());
        d.CheckMusicBrainz->setChecked(step.musicBrainz);
        d.CheckCddb->setChecked(step.cddb);
        (step.ok ? d.cmdOK : d.cmdCancel)->click();
        if (step.ok) {
            expectedMusicBrainz = step.musicBrainz;
            expectedCddb = step.cddb;
        }
        // A cancelled step is not checked here; the opening checks in the next pass show that
        // nothing was stored.
        if (step.ok) {
            // Each flag is stored as the text "1" or "0".
            EXPECT_EQ(stored(QStringLiteral("MusicBrainz_Lookup")), expectedMusicBrainz ? "1" : "0");
            EXPECT_EQ(stored(QStringLiteral("CDDB_Lookup")), expectedCddb ? "1" : "0");
        }
    }
    // No line edit on a fresh dialog contains "musicbrainz", so the lookup server address is never
    // offered for editing.
    const frmSettings shown;  // alive while its line edits are read
    for (const QLineEdit* edit : shown.findChildren<QLineEdit*>())
        EXPECT_FALSE(edit->text().contains(QStringLiteral("musicbrainz"), Qt::CaseInsensitive));
}

TEST_F(SettingsDialog, DefaultFileWithoutHeaderShowsEmptyAndIsWrittenAnyway) {
    // 300 zero bytes give the reader no frame header, so the record is ignored: an empty title and
    // the empty genre entry.
    writeAll(DefaultTagFilePath(), QByteArray(300, '\0') + id3v1Record("Hidden", "", "", "", "", 3));
    frmSettings d;
    EXPECT_EQ(d.txtTitle->text(), "");
    EXPECT_EQ(d.ComboGenre->currentIndex(), 0);
    d.txtTitle->setText(QStringLiteral("Saved"));
    d.cmdOK->click();
    const QByteArray data = readAll(DefaultTagFilePath());
    // The leading 300 bytes stay as they are and the last 128 bytes are overwritten in place, so
    // the size stays 428.
    EXPECT_EQ(data.size(), 300 + 128);  // the record replaced, not appended
    // The space after "Saved" shows that the rest of the title field is padded.
    EXPECT_TRUE(data.mid(300).startsWith("TAGSaved "));
}

TEST_F(SettingsDialog, UnwritableDefaultTagIsReportedAndOptionsStillSaved) {
    QFile::remove(DefaultTagFilePath());
    // A folder at the file's path makes the write fail.
    QDir().mkpath(DefaultTagFilePath());  // a folder where the file should be
    frmSettings d;
    d.txtOutputDirectory->setText(QStringLiteral("/new/dir"));
    d.cmdOK->click();
    // The folder is removed before the assertions, so a failed ASSERT cannot leave it behind for
    // later tests.
    QDir(DefaultTagFilePath()).removeRecursively();
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, "Write default mp3 tag information error!");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Critical);
    EXPECT_EQ(prompt.asked[0].title, "Sonivex");
    // The options are still saved, even though the tag write failed and was reported.
    EXPECT_EQ(stored(QStringLiteral("DefaultOutputDirectory")), "/new/dir");
}

TEST_F(SettingsDialog, FolderButtonAndTheMainWindowsSettingsButton) {
    // The handler stands in for the folder picker and always returns "/picked".
    SetBrowseFolderHandler([] { return QStringLiteral("/picked"); });
    frmmain window;
    InstallPanels(window);
    // The callback acts on the dialog that the click below opens modally; that click does not
    // return until the callback closes the dialog.
    whenModalOpens([](QDialog* opened) {
        auto* d = qobject_cast<frmSettings*>(opened);
        ASSERT_NE(d, nullptr);
        d->cmdBrowse->click();
        EXPECT_EQ(d->txtOutputDirectory->text(), "/picked");
        d->cmdOK->click();
    });
    // Bottom button 2 of the main window opens the settings dialog.
    window.bottomButton(2)->click();
    EXPECT_EQ(stored(QStringLiteral("DefaultOutputDirectory")), "/picked");
    // A cancelled folder picker keeps the text.
    SetBrowseFolderHandler([] { return QString(); });
    frmSettings d;
    d.cmdBrowse->click();
    EXPECT_EQ(d.txtOutputDirectory->text(), "/picked");
}

}  // namespace

// The year boxes once took "20245x" and stored "2024" without a word: they take four digits.
TEST(YearBoxes, TakeFourDigitsOnly) {
    frmSettings settings;
    frmEditTag editor;
    for (QLineEdit* year : {settings.txtYear, editor.txtYear}) {
        year->clear();
        // keyClicks types one character at a time: "x" is refused and the fifth digit goes past
        // maxLength 4, so "20x245" leaves "2024" in both dialogs.
        QTest::keyClicks(year, QStringLiteral("20x245"));
        EXPECT_EQ(year->text(), QStringLiteral("2024"));
    }
}
