// The batch renamer over the manager tab's playlist: preview, refusals, renaming, the playlist
// update and the messages.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ManagerPanel.h"
#include "ModalDriver.h"
#include "Mp3Fixtures.h"
#include "Panels.h"
#include "PlaylistStore.h"
#include "ScriptedPrompt.h"
#include "frmRenamer.h"
#include "frmmain.h"
#include "vbalGrid.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

class RenamerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(PlaylistFolder()).removeRecursively();
        EnsurePlaylistFolder();
    }
    QString tagged(const QString& name, const QByteArray& title, const QByteArray& artist) {
        const QString path = dir.path(name);
        writeAll(path, silentFrame() + id3v1Record(title, artist, "Album", "", "", 1));
        return path;
    }
    // The main window with the manager tab on playlist "p" holding `paths`.
    ManagerPanel* managerWith(frmmain& window, const QStringList& paths) {
        WritePlaylist(QStringLiteral("p"), paths);
        InstallPanels(window, {}, /*quiet=*/true);  // no mixer notice without an audio device
        return qobject_cast<ManagerPanel*>(window.panel(0));
    }
    QStringList playlistFile() {
        QStringList lines;
        ReadPlaylist(QStringLiteral("p"), lines);
        return lines;
    }
    TempFolder dir;
    ScriptedPrompt prompt;
};

TEST_F(RenamerDialog, PreviewFollowsThePattern) {
    QStringList paths;
    for (int i = 1; i <= 10; ++i) paths << tagged(QStringLiteral("f%1.mp3").arg(i), "T" + QByteArray::number(i), "A");
    frmmain window;
    ManagerPanel* m = managerWith(window, paths);
    whenModalOpens([&](QDialog* opened) {
        auto* d = qobject_cast<frmRenamer*>(opened);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Rename mp3 file name");
        EXPECT_EQ(d->ComboPattern->count(), 6);
        EXPECT_EQ(d->ComboPattern->currentText(), "<Artist>-<Title>");
        vbalGrid* g = d->gridRename;
        EXPECT_EQ(g->horizontalHeaderItem(0)->text(), "Source File");
        EXPECT_EQ(g->horizontalHeaderItem(1)->text(), "Rename mp3 name to ");
        EXPECT_TRUE(g->ColumnHidden(3));
        EXPECT_TRUE(g->ColumnHidden(4));
        ASSERT_EQ(g->Rows(), 10);
        EXPECT_EQ(g->RowCells(1), (QStringList{"f1.mp3", "A-T1.mp3", paths[0], dir.path(QStringLiteral("A-T1.mp3"))}));
        d->ComboPattern->setCurrentIndex(4);
        EXPECT_EQ(g->CellText(9, frmRenamer::ColNewName), "09-A-T9.mp3");
        EXPECT_EQ(g->CellText(10, frmRenamer::ColNewName), "10-A-T10.mp3");
        d->close();  // the close box cancels
    });
    m->renameFiles();
    for (const QString& p : paths) EXPECT_TRUE(QFile::exists(p));
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(RenamerDialog, EmptyAndDuplicateNamesAreRefused) {
    const QString a = tagged(QStringLiteral("a.mp3"), "Same", "X");
    const QString b = tagged(QStringLiteral("b.mp3"), "same", "x");
    const QString blank = tagged(QStringLiteral("blank.mp3"), "", "X");
    frmmain window;
    ManagerPanel* m = managerWith(window, {a, b, blank});
    bool stayedOpen = false;
    whenModalOpens([&](QDialog* opened) {
        auto* d = qobject_cast<frmRenamer*>(opened);
        ASSERT_NE(d, nullptr);
        d->cmdRename->click();  // a and b coincide ignoring case
        d->ComboPattern->setCurrentIndex(0);
        d->cmdRename->click();  // the empty name is checked before duplicates
        stayedOpen = d->isVisible();
        QTest::keyClick(d->gridRename, Qt::Key_Escape);
    });
    m->renameFiles();
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(prompt.asked.size(), 2);
    EXPECT_EQ(prompt.asked[0].text,
              "there are two output renamed mp3 files have the same name,you must change one mp3's tag name!(" + a + ")");
    EXPECT_EQ(prompt.asked[1].text, "one of the output renamed mp3 file is empty!(" + blank + ")");
    for (const auto& r : prompt.asked) {
        EXPECT_EQ(r.icon, PromptIcon::Information);
        EXPECT_EQ(r.title, "Sonivex");
    }
    for (const QString& p : {a, b, blank}) EXPECT_TRUE(QFile::exists(p));
}

TEST_F(RenamerDialog, RenamesUpdatesTheRowsAndSavesThePlaylist) {
    const QString a = tagged(QStringLiteral("a.mp3"), "One", "Band");
    const QString b = tagged(QStringLiteral("b.mp3"), "Two/2", "Band");
    frmmain window;
    ManagerPanel* m = managerWith(window, {a, b});
    whenModalOpens([](QDialog* opened) { qobject_cast<frmRenamer*>(opened)->cmdRename->click(); });
    m->renameFiles();
    const QString na = dir.path(QStringLiteral("Band-One.mp3")), nb = dir.path(QStringLiteral("Band-Two_2.mp3"));
    EXPECT_TRUE(QFile::exists(na));
    EXPECT_TRUE(QFile::exists(nb));
    EXPECT_FALSE(QFile::exists(a) || QFile::exists(b));
    vbalGrid* g = m->gridmp3manage;
    EXPECT_EQ(g->CellText(1, ManagerPanel::ColFileName), "Band-One.mp3");
    EXPECT_EQ(g->CellText(1, ManagerPanel::ColPath), na);
    EXPECT_EQ(g->RowKey(2), nb);
    EXPECT_EQ(playlistFile(), (QStringList{na, nb}));
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, "Renamed 2 mp3 files successfully!");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Information);
    // The information panel once kept the old name of the selected file.
    EXPECT_TRUE(m->labelFileName->text().contains(QStringLiteral("Band-One.mp3"))) << m->labelFileName->text().toStdString();
}

// An empty playlist once gave "Renamed 0 mp3 files successfully!"; a row without tag text is
// flagged in the preview and refused.
TEST_F(RenamerDialog, EmptyListAndRowsWithoutTagTextSaySo) {
    frmmain window;
    ManagerPanel* m = managerWith(window, {});
    bool renameEnabled = true;
    whenModalOpens([&](QDialog* opened) {
        auto* d = qobject_cast<frmRenamer*>(opened);
        renameEnabled = d->cmdRename->isEnabled();
        d->renameFiles();
        d->reject();
    });
    m->renameFiles();
    EXPECT_FALSE(renameEnabled);
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, kNothingToRename);

    const QString blank = tagged(QStringLiteral("blank.mp3"), "", "");
    frmmain second;
    ManagerPanel* m2 = managerWith(second, {blank});
    QString shown;
    whenModalOpens([&](QDialog* opened) {
        auto* d = qobject_cast<frmRenamer*>(opened);
        shown = d->gridRename->CellText(1, frmRenamer::ColNewName);
        d->cmdRename->click();
        d->reject();
    });
    m2->renameFiles();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("(no tag text"))) << shown.toStdString();
    EXPECT_EQ(prompt.asked.last().text, "one of the output renamed mp3 file is empty!(" + blank + ")");
    EXPECT_TRUE(QFile::exists(blank));
}

// A name taken by a file outside the list: that row fails with the "Error#" message, the rows
// before it are renamed (in the grid and the playlist file), the rest stay, nothing is replaced.
TEST_F(RenamerDialog, FailureStopsAndKeepsTheDialogOpen) {
    const QString a = tagged(QStringLiteral("a.mp3"), "One", "Band");
    const QString b = tagged(QStringLiteral("b.mp3"), "Two", "Band");
    const QString c = tagged(QStringLiteral("c.mp3"), "Three", "Band");
    const QString taken = dir.path(QStringLiteral("Band-Two.mp3"));
    writeAll(taken, "not mine");
    frmmain window;
    ManagerPanel* m = managerWith(window, {a, b, c});
    bool open = false, renamedFlag = true;
    QString firstSource;
    whenModalOpens([&](QDialog* opened) {
        auto* d = qobject_cast<frmRenamer*>(opened);
        d->cmdRename->click();
        open = d->isVisible();
        renamedFlag = d->reallydo();
        firstSource = d->gridRename->CellText(1, frmRenamer::ColSourcePath);
        d->cmdCancel->click();
    });
    m->renameFiles();
    EXPECT_TRUE(open);
    EXPECT_FALSE(renamedFlag);
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_TRUE(prompt.asked[0].text.startsWith(QStringLiteral("Error#17,"))) << prompt.asked[0].text.toStdString();
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Critical);
    const QString na = dir.path(QStringLiteral("Band-One.mp3"));
    EXPECT_TRUE(QFile::exists(na));
    EXPECT_TRUE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(c));
    EXPECT_EQ(readAll(taken), "not mine");
    EXPECT_EQ(firstSource, na);  // the preview shows the list as it now stands
    EXPECT_EQ(m->gridmp3manage->CellText(1, ManagerPanel::ColPath), na);
    EXPECT_EQ(playlistFile(), (QStringList{na, b, c}));
}

// A playlist file that cannot be rewritten is reported once for the whole run, not per file.
TEST_F(RenamerDialog, UnwritablePlaylistIsReportedOnce) {
    QStringList paths;
    for (int i = 1; i <= 5; ++i) paths << tagged(QStringLiteral("f%1.mp3").arg(i), "T" + QByteArray::number(i), "A");
    frmmain window;
    ManagerPanel* m = managerWith(window, paths);
    QFile::remove(PlaylistPath(QStringLiteral("p")));
    QDir().mkpath(PlaylistPath(QStringLiteral("p")));
    whenModalOpens([](QDialog* opened) { qobject_cast<frmRenamer*>(opened)->cmdRename->click(); });
    m->renameFiles();
    QDir(PlaylistPath(QStringLiteral("p"))).removeRecursively();
    ASSERT_EQ(prompt.asked.size(), 2) << prompt.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompt.asked[0].text.startsWith(QStringLiteral("The playlist \"p\" could not be saved: ")));
    EXPECT_EQ(prompt.asked[1].text, "Renamed 5 mp3 files successfully!");
    EXPECT_EQ(m->playlist().path(4), dir.path(QStringLiteral("A-T5.mp3")));
}

}  // namespace
