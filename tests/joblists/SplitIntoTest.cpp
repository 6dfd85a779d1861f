// "Split into..." on the split tab: the dialog's keys (Return accepts, Escape cancels and
// keeps the last choice), a choice that is wrong keeps the dialog open, and each choice fills
// the list with one row per segment in place of the selected file; a CUE sheet adds its
// file's tracks; failures are told naming the file and leave the list as it was.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "AudioFixtures.h"
#include "ModalDriver.h"
#include "PictureButton.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SplitIntoDialog.h"
#include "SplitPanel.h"
#include "SplitPanelFixture.h"
#include "SplitSegmentEditor.h"
#include "vbalGrid.h"

using namespace sonivex;
using sonivex::test::ScriptedPrompt;
using sonivex::test::writeFile;

namespace {

// Each case changes one field of a default choice. preset must succeed exactly when it leaves
// problem empty. "every" is text that has to be a nonzero time. A threshold above 0 dB, a silence
// of no length and a sheet of blanks all fail.
TEST(SplitIntoChoice, EachKindChecksItsOwnValues) {
    struct Case {
        const char* name;
        SplitIntoChoice choice;
        bool ok;
    };
    // The generic lambda lets each case pass its own small edit of the choice.
    const auto with = [](SplitPreset::Kind kind, auto change) {
        SplitIntoChoice c;
        c.kind = kind;
        change(c);
        return c;
    };
    const std::vector<Case> cases = {
        {"parts", with(SplitPreset::Kind::Parts, [](SplitIntoChoice& c) { c.parts = 3; }), true},
        {"no parts", with(SplitPreset::Kind::Parts, [](SplitIntoChoice& c) { c.parts = 0; }), false},
        {"every", with(SplitPreset::Kind::Every, [](SplitIntoChoice& c) { c.every = "02:30"; }), true},
        {"every zero", with(SplitPreset::Kind::Every, [](SplitIntoChoice& c) { c.every = "00:00"; }), false},
        {"every words", with(SplitPreset::Kind::Every, [](SplitIntoChoice& c) { c.every = "soon"; }), false},
        {"silence", with(SplitPreset::Kind::Silence, [](SplitIntoChoice& c) { c.thresholdDb = -40; }), true},
        {"silence above 0 dB", with(SplitPreset::Kind::Silence, [](SplitIntoChoice& c) { c.thresholdDb = 3; }), false},
        {"silence of no length", with(SplitPreset::Kind::Silence, [](SplitIntoChoice& c) { c.minSilenceSeconds = 0; }), false},
        {"sheet", with(SplitPreset::Kind::Cue, [](SplitIntoChoice& c) { c.sheet = "/a.cue"; }), true},
        {"no sheet", with(SplitPreset::Kind::Cue, [](SplitIntoChoice& c) { c.sheet = "  "; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitPreset preset;
        QString problem;
        EXPECT_EQ(c.choice.preset(preset, problem), c.ok);
        EXPECT_EQ(problem.isEmpty(), c.ok);
        // The kind reaches the preset whether or not the values pass.
        EXPECT_EQ(preset.kind, c.choice.kind);
    }
    SplitIntoChoice every;
    every.kind = SplitPreset::Kind::Every;
    every.every = QStringLiteral("02:30");
    SplitPreset preset;
    QString problem;
    ASSERT_TRUE(every.preset(preset, problem));
    // "02:30" reads as minutes and seconds: 2 × 60 + 30 = 150.
    EXPECT_DOUBLE_EQ(preset.everySeconds, 150.0);
}

// The dialog writes into the choice it was given only when it is accepted; a rejected dialog
// leaves that choice as it was.
TEST(SplitIntoDialog, ReturnAcceptsTheBoxesAndEscapeKeepsTheChoice) {
    SplitIntoChoice choice;
    {
        SplitIntoDialog dialog(choice);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Picking a kind enables only that kind's box.
        dialog.optionEvery->setChecked(true);
        EXPECT_TRUE(dialog.boxEvery->isEnabled());
        EXPECT_FALSE(dialog.boxParts->isEnabled());
        dialog.boxEvery->setText(QStringLiteral("01:30"));
        dialog.boxEvery->setFocus();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(choice.kind, SplitPreset::Kind::Parts);  // untouched by the cancel
    // "05:00" is the default every-time, so Escape dropped the "01:30" typed above.
    EXPECT_EQ(choice.every, QStringLiteral("05:00"));
    {
        SplitIntoDialog dialog(choice);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.optionEvery->setChecked(true);
        dialog.boxEvery->setText(QStringLiteral("01:30"));
        dialog.boxEvery->setFocus();
        // Return goes to the line edit itself, so the box must pass it on to accept the dialog.
        QTest::keyClick(dialog.boxEvery, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(choice.kind, SplitPreset::Kind::Every);
    EXPECT_EQ(choice.every, QStringLiteral("01:30"));
}

TEST(SplitIntoDialog, AWrongValueKeepsTheDialogOpenAndSaysWhat) {
    SplitIntoChoice choice;
    SplitIntoDialog dialog(choice);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.optionCue->setChecked(true);
    // Cue with no sheet picked fails the check, so Return leaves the dialog open and the choice at
    // its default kind.
    QTest::keyClick(dialog.boxSheet, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.labelProblem->isVisible());
    EXPECT_EQ(dialog.labelProblem->text(), QStringLiteral("Choose a CUE sheet."));
    EXPECT_EQ(choice.kind, SplitPreset::Kind::Parts);
}

// The fixture starts with an empty list; tests add rows themselves.
class SplitIntoPanel : public test::SplitPanelFixture {
protected:
    // The dialog answered with `choice` (as if typed and accepted).
    void answer(const SplitIntoChoice& choice) {
        split.chooseSplit = [choice](QWidget*, SplitIntoChoice& shown) {
            shown = choice;
            return true;
        };
    }
    // Grid rows count from 1, so the loop runs 1 to count inclusive.
    QStringList column(int c) const {
        QStringList out;
        for (int r = 1; r <= split.rows().count(); ++r) out << split.grid->CellText(r, c);
        return out;
    }

    // The tests read prompt.asked, which records each message the panel shows while the fixture
    // lives.
    ScriptedPrompt prompt;
};

TEST_F(SplitIntoPanel, PartsReplaceTheSelectedRowWithOneRowEach) {
    split.addRow(mp3);
    split.addRow(mp3);
    split.grid->setSelectedRow(1);
    SplitIntoChoice parts;
    parts.parts = 3;
    answer(parts);
    split.cmdSplitInto->click();
    ASSERT_EQ(split.rows().count(), 4);
    EXPECT_EQ(column(3), (QStringList{"00:00:00", "00:01:67", "00:03:33", "00:00:00"}));
    EXPECT_EQ(column(4), (QStringList{"00:01:67", "00:03:33", "00:05:00", "00:05:00"}));
    EXPECT_EQ(split.rows().row(1).destination, dir.filePath(QStringLiteral("five - 01.mp3")));
    EXPECT_EQ(split.rows().row(3).destination, dir.filePath(QStringLiteral("five - 03.mp3")));
    // The selection lands on the first part, so the editor shows that segment.
    EXPECT_EQ(split.grid->SelectedRow(), 1);
    EXPECT_TRUE(prompt.asked.isEmpty());
    // The parts keep their own names when the format or folder changes (as Start does).
    split.pressFormat(1);
    split.RefreshSplitRows();
    EXPECT_EQ(QFileInfo(split.rows().row(2).destination).fileName(), QStringLiteral("five - 02.wav"));
    EXPECT_EQ(QFileInfo(split.rows().row(4).destination).fileName(), QStringLiteral("five.wav"));
    // The rows stay editable as any other: the segment editor shows the selected one.
    EXPECT_EQ(split.segment->LabelEndTime->text(), QStringLiteral("00:01:67"));
}

// The sheet's INDEX times are mm:ss:frames, so track 2 starts at 2 s. Track 1 ends where track 2
// starts, and the last track ends at the file's 5 s. Destinations join the two-digit track number
// and the title. The sheet's TITLE becomes the album tag.
TEST_F(SplitIntoPanel, ACueSheetAddsItsFilesTracksWithTheirTitles) {
    ASSERT_TRUE(writeFile(dir.filePath("album.cue"),
                          "TITLE \"Album\"\nFILE \"five.mp3\" MP3\n TRACK 01 AUDIO\n  TITLE \"Opening\"\n  INDEX 01 00:00:00\n"
                          " TRACK 02 AUDIO\n  TITLE \"A title long enough to be cut in the list and still name one file of its own\"\n"
                          "  INDEX 01 00:02:00\n"));
    SplitIntoChoice cue;
    cue.kind = SplitPreset::Kind::Cue;
    cue.sheet = dir.filePath("album.cue");
    answer(cue);
    split.cmdSplitInto->click();  // the empty list is no obstacle: the sheet names the file
    ASSERT_EQ(split.rows().count(), 2);
    EXPECT_EQ(split.rows().row(1).destination, dir.filePath(QStringLiteral("01 Opening.mp3")));
    EXPECT_EQ(split.rows().row(2).tags.album, QStringLiteral("Album"));
    EXPECT_EQ(split.rows().row(2).tags.track, 2);
    EXPECT_EQ(column(4), (QStringList{"00:02:00", "00:05:00"}));
    EXPECT_TRUE(prompt.asked.isEmpty());
}

// A default choice is Parts, which needs a selected file.
TEST_F(SplitIntoPanel, FailuresAreToldAndLeaveTheListAsItWas) {
    // A choice that needs a file, with none selected.
    SplitIntoChoice parts;
    answer(parts);
    split.cmdSplitInto->click();
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, QStringLiteral("You must select a mp3 file to split into parts!"));
    EXPECT_EQ(split.rows().count(), 0);

    // A sheet naming a file that is not there.
    split.addRow(mp3);
    split.grid->setSelectedRow(1);
    ASSERT_TRUE(writeFile(dir.filePath("bad.cue"), "FILE \"gone.mp3\" MP3\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"));
    SplitIntoChoice cue;
    cue.kind = SplitPreset::Kind::Cue;
    cue.sheet = dir.filePath("bad.cue");
    answer(cue);
    split.cmdSplitInto->click();
    ASSERT_EQ(prompt.asked.size(), 2);
    // The message begins with the sheet's file name and quotes the missing file; the existing row
    // keeps its full 0 to 5 s segment.
    EXPECT_EQ(prompt.asked[1].text, QStringLiteral("bad.cue: the file \"gone.mp3\" it names does not exist"));
    EXPECT_EQ(prompt.asked[1].icon, PromptIcon::Critical);
    EXPECT_EQ(split.rows().count(), 1);
    EXPECT_EQ(split.rows().row(1).endSeconds, 5.0);

    // Cancelled: nothing asked, nothing changed, the choice kept for next time.
    split.chooseSplit = [](QWidget*, SplitIntoChoice&) { return false; };
    split.cmdSplitInto->click();
    EXPECT_EQ(prompt.asked.size(), 2);
    EXPECT_EQ(split.rows().count(), 1);
    // splitChoice still holds the last accepted choice, even though that split failed.
    EXPECT_EQ(split.splitChoice.sheet, dir.filePath("bad.cue"));
}

// Here chooseSplit is left as the panel has it, so the click shows the real dialog modally.
TEST_F(SplitIntoPanel, TheButtonOpensTheDialogAndEscapeChangesNothing) {
    split.addRow(mp3);
    split.grid->setSelectedRow(1);
    bool opened = false;
    // The callback runs once the modal dialog is up, records whether it is the split dialog and
    // presses Escape to reject it.
    test::whenModalOpens([&](QDialog* dialog) {
        opened = qobject_cast<SplitIntoDialog*>(dialog) != nullptr;
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    split.cmdSplitInto->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(split.rows().count(), 1);
    EXPECT_TRUE(prompt.asked.isEmpty());
}

}  // namespace
