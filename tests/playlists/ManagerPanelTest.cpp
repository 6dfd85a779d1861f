// The manager tab driven offscreen: playlists, rows, the information panel, the dialogs.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "AudioFixtures.h"
#include "BrowseFolder.h"
#include "FilePicker.h"
#include "InfoText.h"
#include "ManagerPanel.h"
#include "ModalDriver.h"
#include "PictureButton.h"
#include "PlaylistDialogs.h"
#include "PlaylistStore.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "cMP3Info.h"
#include "vbalGrid.h"

using namespace sonivex;
using sonivex::test::fileBytes;
using sonivex::test::ScriptedPrompt;
using sonivex::test::whenModalOpens;
using sonivex::test::writeFile;

namespace {

// Two tagged MP3s, one untagged and a text file, made once for all tests.
struct Media {
    QTemporaryDir dir;
    QString a, b, c, text;
    bool ok = false;
    Media() {
        a = dir.filePath(QStringLiteral("a.mp3"));
        b = dir.filePath(QStringLiteral("b.mp3"));
        c = dir.filePath(QStringLiteral("c.mp3"));
        text = dir.filePath(QStringLiteral("notes.mp3"));
        ok = test::makeMp3(a, 2.0, QStringLiteral("Alpha"), QStringLiteral("Ann")) &&
             test::makeMp3(b, 3.0, QStringLiteral("Beta"), QStringLiteral("Bob")) && test::makeMp3(c, 1.0);
        writeFile(text, "this is not an mp3 file at all");
    }
};

Media& media() {
    static Media m;
    return m;
}

class Manager : public ::testing::Test {
protected:
    void SetUp() override {
        if (!media().ok) SONIVEX_SKIP_WITHOUT_ORACLE("the lame program is needed to make test MP3s");
        QDir(PlaylistFolder()).removeRecursively();
        EnsurePlaylistFolder();
    }
    void TearDown() override {
        SetFilePickHandler({});
        SetBrowseFolderHandler({});
    }
    static void pick(const QStringList& paths) {
        SetFilePickHandler([paths](const FilePickRequest&) {
            FilePickResult r;
            r.accepted = !paths.isEmpty();
            r.paths = paths;
            if (!paths.isEmpty()) r.folder = paths.first().section(QLatin1Char('/'), 0, -2);
            return r;
        });
    }
    static QByteArray lines(const QStringList& paths) {
        QByteArray out;
        for (const QString& p : paths) out += p.toUtf8() + "\r\n";
        return out;
    }
    static QByteArray playlistBytes(const QString& name) { return fileBytes(PlaylistPath(name)); }
};

}  // namespace

TEST_F(Manager, GridColumnsAndTexts) {
    ManagerPanel m;
    vbalGrid* g = m.gridmp3manage;
    ASSERT_EQ(g->Columns(), 4);
    const char* headers[] = {"File Name", "Artist - Title", "Time", "Path"};
    const int widths[] = {130, 220, 60};
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(g->horizontalHeaderItem(c - 1)->text(), headers[c - 1]);
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(g->columnWidth(c - 1), widths[c - 1]);
    // The last visible column fills the grid's width.
    EXPECT_GE(g->columnWidth(2), widths[2]);
    EXPECT_TRUE(g->ColumnHidden(4));
    EXPECT_EQ(m.cmdProject->toolTip(), "Add/Del/Rename project");
    EXPECT_EQ(m.cmdAdd->toolTip(), "Add mp3 files/directory");
    EXPECT_EQ(m.cmdDelete->toolTip(), "Delete mp3 file");
    EXPECT_EQ(m.cmdClear->toolTip(), "Clear mp3 playlist");
    EXPECT_EQ(m.cmdRename->toolTip(), "Rename mp3 file name");
    EXPECT_EQ(m.cmdTagEdit->toolTip(), "edit mp3 tags");
    EXPECT_EQ(m.cmdPlay->toolTip(), "Play mp3 file");
    EXPECT_EQ(m.cmdStop->toolTip(), "Stop playing");
}

TEST_F(Manager, StartsOnTheFirstPlaylistAndLoadsItsRows) {
    WritePlaylist(QStringLiteral("b-list"), {media().b});
    WritePlaylist(QStringLiteral("a-list"), {media().a, media().text, QStringLiteral("/no/such/file.mp3"), media().c});
    ManagerPanel m;
    ASSERT_EQ(m.listProject->count(), 2);
    EXPECT_EQ(m.selectedPlaylist(), "a-list");
    vbalGrid* g = m.gridmp3manage;
    ASSERT_EQ(g->Rows(), 4);
    EXPECT_EQ(g->RowCells(1), (QStringList{"a.mp3", "Ann - Alpha", "00:02", media().a}));
    EXPECT_EQ(g->RowCells(2), (QStringList{"notes.mp3", "Not a valid MP3 file!", "", media().text}));
    EXPECT_EQ(g->RowCells(3), (QStringList{"file.mp3", "Not a valid MP3 file!", "", "/no/such/file.mp3"}));
    EXPECT_EQ(g->RowCells(4), (QStringList{"c.mp3", " - ", "00:01", media().c}));
    EXPECT_EQ(g->RowKey(1), media().a);
    // Row 1 is selected but the information panel stays clear until a row is clicked.
    EXPECT_EQ(g->SelectedRow(), 1);
    EXPECT_TRUE(m.labelFileName->text().isEmpty());
    // Loading rewrites nothing.
    EXPECT_EQ(playlistBytes(QStringLiteral("a-list")),
              lines({media().a, media().text, QStringLiteral("/no/such/file.mp3"), media().c}));
}

TEST_F(Manager, InformationPanelOfValidAndInvalidFiles) {
    WritePlaylist(QStringLiteral("p"), {media().b, media().text});
    ManagerPanel m;
    m.showFile(media().b);
    EXPECT_EQ(m.labelFileName->text(), "b.mp3");
    EXPECT_EQ(m.labelTitle->text(), "Beta");
    EXPECT_EQ(m.labelArtist->text(), "Bob");
    EXPECT_EQ(m.labelTotalTime->text(), "3 seconds");
    const QString gap(10, QLatin1Char(' '));
    EXPECT_EQ(m.labelStream->text(), "MPEG 1.0" + gap + "Layer 3" + gap + "128kbps" + gap + "44100Hz" + gap + "Joint stereo");
    // Grey dark enough for a 4.5:1 contrast on white.
    EXPECT_EQ(m.labelComment->palette().color(QPalette::WindowText), QColor(107, 107, 107));
    EXPECT_FALSE(m.labelFileSize->text().isEmpty());

    m.showFile(media().text);
    EXPECT_EQ(m.labelFileName->text(), "notes.mp3");
    EXPECT_EQ(m.labelComment->text(), "Invalid MP3 file!");
    EXPECT_EQ(m.labelComment->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(m.labelTitle->text().isEmpty());
    EXPECT_TRUE(m.labelStream->text().isEmpty());
    EXPECT_EQ(m.labelFileSize->text(), "1K");

    m.showFile(QStringLiteral("/no/such/file.mp3"));
    EXPECT_EQ(m.labelFileSize->text(), "0K");
    EXPECT_EQ(m.labelComment->text(), "Invalid MP3 file!");

    // Selecting a row from the program shows nothing; the selection-changed handling does.
    m.clearInfoPanel();
    m.playlist().setCurrentRow(1);
    EXPECT_EQ(m.gridmp3manage->SelectedRow(), 2);
    EXPECT_TRUE(m.labelFileName->text().isEmpty());
    m.selectionChanged();
    EXPECT_EQ(m.labelFileName->text(), "notes.mp3");
}

TEST_F(Manager, AddFilesWritesEveryRowAndSelectsTheFirst) {
    ASSERT_EQ(CreatePlaylist(QStringLiteral("p")), QString());
    ManagerPanel m;
    ScriptedPrompt prompt;
    FilePickRequest seen;
    SetFilePickHandler([&](const FilePickRequest& r) {
        seen = r;
        FilePickResult res;
        res.accepted = true;
        res.paths = {media().a};
        res.folder = QStringLiteral("/elsewhere");
        return res;
    });
    m.menuItemChosen(QStringLiteral("AddMp3"), QStringLiteral("Add mp3 file(s)"));
    EXPECT_EQ(seen.filter, "MP3 Files (*.MP3)|*.MP3");
    EXPECT_EQ(seen.defaultSuffix, "MP3");
    EXPECT_TRUE(bool(seen.preview));
    EXPECT_EQ(playlistBytes(QStringLiteral("p")), lines({media().a}));  // exactly one line
    // With one file chosen the add folder becomes that file's folder.
    EXPECT_EQ(programValues().lastAddFolder, media().dir.path());
    EXPECT_EQ(m.gridmp3manage->SelectedRow(), 1);
    EXPECT_EQ(m.labelFileName->text(), "a.mp3");

    pick({media().b, media().text});
    m.addFiles();
    EXPECT_EQ(playlistBytes(QStringLiteral("p")), lines({media().a, media().b, media().text}));
    EXPECT_EQ(m.gridmp3manage->Rows(), 3);
    EXPECT_TRUE(m.gridEventsEnabled());

    // Cancel writes nothing.
    pick({});
    m.addFiles();
    EXPECT_EQ(m.gridmp3manage->Rows(), 3);
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(Manager, AddingWithoutAPlaylistIsRefused) {
    ManagerPanel m;
    ScriptedPrompt prompt;
    bool picked = false;
    SetFilePickHandler([&](const FilePickRequest&) {
        picked = true;
        return FilePickResult{};
    });
    m.addFiles();
    m.addFolder();
    m.importM3u();
    EXPECT_FALSE(picked);
    EXPECT_EQ(prompt.texts(), (QStringList{"You must select a playlist to add mp3 files!",
                                           "You must select a playlist to add mp3 files!",
                                           "You must select a playlist to import m3u playlist files!"}));
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Information);
    EXPECT_EQ(prompt.asked[0].title, "Sonivex");
}

TEST_F(Manager, AddFolderTakesItsMp3FilesInNameOrder) {
    ASSERT_EQ(CreatePlaylist(QStringLiteral("p")), QString());
    QTemporaryDir folder;
    QFile::copy(media().b, folder.filePath(QStringLiteral("2.mp3")));
    QFile::copy(media().a, folder.filePath(QStringLiteral("1.MP3")));
    writeFile(folder.filePath(QStringLiteral("x.wav")), "RIFF");
    QDir().mkpath(folder.filePath(QStringLiteral("sub.mp3")));  // a folder is not taken
    ManagerPanel m;
    SetBrowseFolderHandler([&] { return folder.path(); });
    m.menuItemChosen(QStringLiteral("AddMp3"), QStringLiteral("Add directory"));
    EXPECT_EQ(playlistBytes(QStringLiteral("p")),
              lines({folder.filePath(QStringLiteral("1.MP3")), folder.filePath(QStringLiteral("2.mp3"))}));
    EXPECT_EQ(programValues().lastAddFolder, folder.path());
}

TEST_F(Manager, RemoveMoveAndClearRewriteThePlaylist) {
    const QStringList three{media().a, media().b, media().c};
    WritePlaylist(QStringLiteral("p"), three);
    ManagerPanel m;
    ScriptedPrompt prompt;
    vbalGrid* g = m.gridmp3manage;

    // Moving the first row up changes nothing but still rewrites the file.
    QFile::remove(PlaylistPath(QStringLiteral("p")));
    m.playlist().setCurrentRow(0);
    m.moveEntry(-1);
    EXPECT_EQ(playlistBytes(QStringLiteral("p")), lines(three));
    // Down exchanges the rows and follows the moved one.
    m.moveEntry(+1);
    EXPECT_EQ(playlistBytes(QStringLiteral("p")), lines({media().b, media().a, media().c}));
    EXPECT_EQ(g->SelectedRow(), 2);
    EXPECT_EQ(g->RowCells(1), (QStringList{"b.mp3", "Bob - Beta", "00:03", media().b}));
    EXPECT_EQ(g->RowCells(2), (QStringList{"a.mp3", "Ann - Alpha", "00:02", media().a}));
    EXPECT_EQ(g->RowKey(1), media().b);
    EXPECT_EQ(m.labelFileName->text(), "a.mp3");
    // The last row down stays.
    m.playlist().setCurrentRow(2);
    m.moveEntry(+1);
    EXPECT_EQ(playlistBytes(QStringLiteral("p")), lines({media().b, media().a, media().c}));

    // Removing the last row of three selects row 1.
    m.removeEntry();
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->SelectedRow(), 1);
    EXPECT_EQ(playlistBytes(QStringLiteral("p")), lines({media().b, media().a}));
    // Removing row 1 of two selects the new row 1.
    m.removeEntry();
    EXPECT_EQ(g->SelectedRow(), 1);
    EXPECT_EQ(playlistBytes(QStringLiteral("p")), lines({media().a}));

    // Clear asks first; No keeps everything.
    prompt.answer(PromptAnswer::No);
    m.clearPlaylist();
    EXPECT_EQ(g->Rows(), 1);
    prompt.answer(PromptAnswer::Yes);
    m.clearPlaylist();
    EXPECT_EQ(g->Rows(), 0);
    EXPECT_EQ(playlistBytes(QStringLiteral("p")), QByteArray());
    EXPECT_TRUE(QFile::exists(PlaylistPath(QStringLiteral("p"))));
    EXPECT_EQ(prompt.asked[0].text, "Really want to clear all the mp3 files in the playlist?");
    EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::YesNo);

    // Nothing selected.
    m.removeEntry();
    EXPECT_EQ(prompt.texts().last(), "You must select a mp3 file to delete!");
    m.moveEntry(-1);  // nothing happens
    m.play();
    EXPECT_EQ(prompt.texts().last(), "You must select a mp3 file to play!");
    m.tagEdit();
    EXPECT_EQ(prompt.texts().last(), "You must select a mp3 file to edit!");
}

// The import's rows go to the playlist they were read for, even when the user picks another
// playlist while the import runs; that click is acted on afterwards.
TEST_F(Manager, ImportWritesToItsOwnPlaylistWhenAnotherIsClicked) {
    WritePlaylist(QStringLiteral("a-target"), {});
    WritePlaylist(QStringLiteral("b-other"), {media().c});
    QTemporaryDir tmp;
    const QString lists = tmp.filePath(QStringLiteral("lists"));
    QDir().mkpath(lists + QStringLiteral("/sub"));
    QFile::copy(media().a, lists + QStringLiteral("/c.mp3"));
    QFile::copy(media().b, lists + QStringLiteral("/sub/b.mp3"));
    // Missing files and web addresses were once added as paths without a word.
    writeFile(lists + QStringLiteral("/list.m3u"),
              "#EXTM3U\n#EXTINF:2,x\n\\music\\a.mp3\nsub\\b.mp3\nc.mp3\n/x/d.mp3\ne.wav\n"
              "http://radio.example/live.mp3\nsub/../c.mp3\n");
    ManagerPanel m;
    ScriptedPrompt prompt;
    ASSERT_EQ(m.selectedPlaylist(), "a-target");
    FilePickRequest seen;
    int picks = 0;
    SetFilePickHandler([&](const FilePickRequest& r) {
        seen = r;
        ++picks;
        FilePickResult res;
        res.accepted = true;
        res.paths = {lists + QStringLiteral("/list.m3u")};
        return res;
    });
    // A click on the other playlist arrives while the import lets events run; so does a menu
    // item, which waits until the import is done.
    QTimer::singleShot(0, &m, [&] {
        m.listProject->setCurrentRow(1);
        m.menuItemChosen(QStringLiteral("AddMp3"), QStringLiteral("Import m3u playlist"));
    });
    m.menuItemChosen(QStringLiteral("AddMp3"), QStringLiteral("Import m3u playlist"));
    EXPECT_EQ(seen.title, "Choose Winamp Playlist File(*.m3u)");
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(seen.filter, "Winamp PlayList Files (*.M3U)|*.M3U");
    EXPECT_EQ(playlistBytes(QStringLiteral("a-target")), lines({lists + "/sub/b.mp3", lists + "/c.mp3", lists + "/c.mp3"}));
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, "3 of the entries of list.m3u were skipped (web addresses and missing files):\n"
                                    "\\music\\a.mp3\n/x/d.mp3\nhttp://radio.example/live.mp3");
    EXPECT_EQ(playlistBytes(QStringLiteral("b-other")), lines({media().c}));
    // The deferred click then loaded the other playlist.
    EXPECT_EQ(m.loadedPlaylist(), "b-other");
    EXPECT_EQ(m.playlist().paths(), QStringList{media().c});
}

TEST_F(Manager, NewPlaylistDialogChecksNames) {
    ManagerPanel m;
    ScriptedPrompt prompt;
    ASSERT_EQ(m.listProject->count(), 0);
    whenModalOpens([&](QDialog* d) {
        auto* dialog = qobject_cast<frmAddProject*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Add new playlist");
        dialog->txtName->setText(QStringLiteral("   "));
        dialog->cmdOK->click();  // empty: stays open
        dialog->txtName->setText(QStringLiteral("a/b"));
        dialog->cmdOK->click();  // cannot be a file name: stays open
        dialog->txtName->setText(QStringLiteral("  my.list  "));
        dialog->close();  // the close box confirms too
    });
    m.menuItemChosen(QStringLiteral("AddProject"), QStringLiteral("Add new playlist"));
    ASSERT_EQ(prompt.texts().size(), 2);
    EXPECT_EQ(prompt.texts()[0], "Please input a new playlist name!");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Critical);
    EXPECT_TRUE(QFile::exists(PlaylistPath(QStringLiteral("my.list"))));
    // The list was empty: the new playlist is selected and loaded.
    EXPECT_EQ(m.selectedPlaylist(), "my.list");
    EXPECT_EQ(m.loadedPlaylist(), "my.list");

    // An existing name is refused; the new playlist is listed and becomes the current one, so
    // the next files go into it (the selection once stayed on the old one).
    whenModalOpens([&](QDialog* d) {
        auto* dialog = qobject_cast<frmAddProject*>(d);
        dialog->txtName->setText(QStringLiteral("my.list"));
        dialog->cmdOK->click();
        dialog->txtName->setText(QStringLiteral("aaa"));
        dialog->cmdOK->click();
    });
    m.newPlaylist();
    EXPECT_EQ(prompt.texts().last(), "Playlist name already exist,please enter another!");
    EXPECT_EQ(m.listProject->count(), 2);
    EXPECT_EQ(m.selectedPlaylist(), "aaa");
    EXPECT_EQ(m.loadedPlaylist(), "aaa");
    EXPECT_EQ(QFile(PlaylistPath(QStringLiteral("aaa"))).size(), 0);
    // Cancelled: the selection stays.
    whenModalOpens([&](QDialog* d) { qobject_cast<frmAddProject*>(d)->reject(); });
    m.newPlaylist();
    EXPECT_EQ(m.selectedPlaylist(), "aaa");
}

// The playlist list on screen is a view of the tab's list of playlists: the same names, the
// same current one, after clicks and after changes.
TEST_F(Manager, PlaylistListShowsTheNamesAndTheCurrentOne) {
    WritePlaylist(QStringLiteral("one"), {media().a});
    WritePlaylist(QStringLiteral("three"), {media().c});
    WritePlaylist(QStringLiteral("two"), {media().b});
    ManagerPanel m;
    ScriptedPrompt prompt;
    auto expectShown = [&](const QStringList& names, int current, const QString& loaded) {
        QStringList items;
        for (int i = 0; i < m.listProject->count(); ++i) items << m.listProject->item(i)->text();
        EXPECT_EQ(m.playlistNames().names(), names);
        EXPECT_EQ(items, names);
        EXPECT_EQ(m.playlistNames().current(), current);
        EXPECT_EQ(m.listProject->currentRow(), current);
        EXPECT_EQ(m.loadedPlaylist(), loaded);
    };
    expectShown({"one", "three", "two"}, 0, "one");
    m.listProject->setCurrentRow(2);  // a click
    expectShown({"one", "three", "two"}, 2, "two");
    EXPECT_EQ(m.playlist().paths(), QStringList{media().b});
    prompt.answer(PromptAnswer::Yes);
    m.deletePlaylist();  // the last one: the one before it follows
    expectShown({"one", "three"}, 1, "three");
    m.listProject->setCurrentRow(0);
    prompt.answer(PromptAnswer::Yes);
    m.deletePlaylist();
    expectShown({"three"}, 0, "three");
    prompt.answer(PromptAnswer::Yes);
    m.deletePlaylist();
    expectShown({}, -1, QString());
}

TEST_F(Manager, RenameAndDeletePlaylists) {
    WritePlaylist(QStringLiteral("one"), {media().a});
    WritePlaylist(QStringLiteral("two"), {media().b});
    ManagerPanel m;
    ScriptedPrompt prompt;
    // Renaming onto an existing name once silently did nothing: it is refused, saying why.
    whenModalOpens([&](QDialog* d) {
        auto* dialog = qobject_cast<frmProjectRename*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->txtName->text(), "one");
        dialog->cmdOK->click();  // unchanged: stays open
        dialog->txtName->setText(QString());
        dialog->cmdOK->click();
        dialog->txtName->setText(QStringLiteral("two"));
        dialog->cmdOK->click();  // taken: stays open
        dialog->reject();
    });
    m.menuItemChosen(QStringLiteral("AddProject"), QStringLiteral("Rename playlist"));
    EXPECT_EQ(prompt.texts(), (QStringList{"You did not change the playlist name!", "Please input a  playlist name!",
                                           "Playlist name already exist,please enter another!"}));
    EXPECT_EQ(PlaylistNames(), (QStringList{"one", "two"}));
    EXPECT_EQ(playlistBytes(QStringLiteral("two")), lines({media().b}));

    whenModalOpens([&](QDialog* d) {
        qobject_cast<frmProjectRename*>(d)->txtName->setText(QStringLiteral("zed"));
        qobject_cast<frmProjectRename*>(d)->cmdOK->click();
    });
    m.renamePlaylist();
    EXPECT_EQ(PlaylistNames(), (QStringList{"two", "zed"}));
    // The renamed playlist stays selected under its new name.
    EXPECT_EQ(m.selectedPlaylist(), "zed");
    EXPECT_EQ(m.playlist().paths(), QStringList{media().a});
    m.listProject->setCurrentRow(0);
    EXPECT_EQ(m.selectedPlaylist(), "two");

    // Delete asks; No keeps it.
    prompt.answer(PromptAnswer::No);
    m.deletePlaylist();
    EXPECT_EQ(prompt.texts().last(), "Really want to delete the playlist: two");
    EXPECT_EQ(m.listProject->count(), 2);
    prompt.answer(PromptAnswer::Yes);
    m.deletePlaylist();
    EXPECT_FALSE(QFile::exists(PlaylistPath(QStringLiteral("two"))));
    EXPECT_EQ(m.selectedPlaylist(), "zed");
    EXPECT_EQ(m.playlist().paths(), QStringList{media().a});
    // Deleting the only playlist empties the list and the grid.
    prompt.answer(PromptAnswer::Yes);
    m.menuItemChosen(QStringLiteral("AddProject"), QStringLiteral("Delete playlist"));
    EXPECT_EQ(m.listProject->count(), 0);
    EXPECT_EQ(m.gridmp3manage->Rows(), 0);
    m.deletePlaylist();
    EXPECT_EQ(prompt.texts().last(), "Please select a playlist name to delete!");
    m.renamePlaylist();
    EXPECT_EQ(prompt.texts().last(), "Please select a playlist name to rename!");
    EXPECT_TRUE(prompt.allAnswersUsed());
}

TEST_F(Manager, SelectPlaylistDialog) {
    WritePlaylist(QStringLiteral("one"), {});
    WritePlaylist(QStringLiteral("two"), {});
    ScriptedPrompt prompt;
    whenModalOpens([&](QDialog* d) {
        auto* dialog = qobject_cast<frmSelectProject*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Select Playlist");
        dialog->cmdOK->click();  // nothing selected: stays open
        dialog->listProjects->setCurrentRow(1);
        dialog->close();
    });
    EXPECT_EQ(ChoosePlaylist(nullptr), "two");
    EXPECT_EQ(prompt.texts(), QStringList{"Please select a playlist!"});
    whenModalOpens([&](QDialog* d) {
        auto* dialog = qobject_cast<frmSelectProject*>(d);
        dialog->listProjects->setCurrentRow(0);
        dialog->cmdCancel->click();
    });
    EXPECT_EQ(ChoosePlaylist(nullptr), "");
}

TEST_F(Manager, TagEditRefreshesTheRowFromTheStoredTag) {
    QTemporaryDir tmp;
    const QString copy = tmp.filePath(QStringLiteral("t.mp3"));
    QFile::copy(media().a, copy);
    WritePlaylist(QStringLiteral("p"), {copy});
    ManagerPanel m;
    QString opened;
    m.openTagEditor = [&](QWidget*, const QString& path) {
        opened = path;
        cMP3Info info;
        info.setFileName(path);
        info.ReadTag();
        info.setTitle(QStringLiteral("New Title"));
        info.WriteTag(path);
    };
    m.tagEdit();
    EXPECT_EQ(opened, copy);
    EXPECT_EQ(m.gridmp3manage->CellText(1, ManagerPanel::ColArtistTitle), "Ann - New Title");
    EXPECT_EQ(m.labelTitle->text(), "New Title");
    EXPECT_EQ(playlistBytes(QStringLiteral("p")), lines({copy}));
}

// A user's click on a row runs the selection-changed handling.
TEST_F(Manager, ClickingARowShowsItsFile) {
    WritePlaylist(QStringLiteral("p"), {media().a, media().b});
    ManagerPanel m;
    m.resize(610, 365);
    m.show();
    vbalGrid* g = m.gridmp3manage;
    const QRect cell = g->visualItemRect(g->item(1, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(g->SelectedRow(), 2);
    EXPECT_EQ(m.labelFileName->text(), "b.mp3");
}

// The real add-files dialog, driven: the highlighted file's information shows beside the list.
TEST_F(Manager, AddFilesDialogPreviewsTheHighlightedFile) {
    FilePickRequest request;
    request.mode = FilePickRequest::Mode::OpenMany;
    request.filter = QStringLiteral("MP3 Files (*.MP3)|*.MP3");
    request.startFolder = media().dir.path();
    request.defaultSuffix = QStringLiteral("MP3");
    request.preview = Mp3PreviewText;
    QString preview;
    QStringList filters;
    whenModalOpens([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        dialog->selectFile(media().b);
        emit dialog->currentChanged(media().b);
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("filePreview"))) preview = label->text();
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const FilePickResult picked = PickFiles(request, nullptr);
    EXPECT_EQ(filters, QStringList{"MP3 Files (*.MP3 *.mp3)"});
    EXPECT_EQ(QtNameFilters(QStringLiteral("Music Files(*.MP3;*.WAV)|*.WAV;*.MP3|Wave Files(*.WAV)|*.WAV")),
              (QStringList{"Music Files (*.WAV *.wav *.MP3 *.mp3)", "Wave Files (*.WAV *.wav)"}));
    EXPECT_TRUE(preview.contains("Layer 3")) << preview.toStdString();
    EXPECT_TRUE(preview.contains("Beta")) << preview.toStdString();
    ASSERT_TRUE(picked.accepted);
    EXPECT_EQ(picked.paths, QStringList{media().b});
    EXPECT_EQ(picked.folder, media().dir.path());
}

// A rewrite that cannot be written is reported, and the rows stay in the grid.
TEST_F(Manager, FailedRewriteIsReported) {
    WritePlaylist(QStringLiteral("p"), {media().a});
    ManagerPanel m;
    ScriptedPrompt prompt;
    // Something that is not a file now stands where the playlist file was.
    QFile::remove(PlaylistPath(QStringLiteral("p")));
    QDir().mkpath(PlaylistPath(QStringLiteral("p")));
    pick({media().b});
    m.addFiles();
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_TRUE(prompt.texts()[0].startsWith("The playlist \"p\" could not be saved: ")) << prompt.texts()[0].toStdString();
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Critical);
    EXPECT_EQ(m.playlist().paths(), (QStringList{media().a, media().b}));
}

namespace {

void clickRow(vbalGrid* grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

}  // namespace

// Up, Down and Delete once took only the current row: they take every row the user selected.
// Moved rows keep their order and stay selected; the playlist file is rewritten; the
// information panel shows the focus row.
TEST_F(Manager, SeveralSelectedRowsMoveAndGoTogether) {
    WritePlaylist(QStringLiteral("p"), {media().a, media().b, media().c, media().text});
    ManagerPanel m;
    m.show();
    ScriptedPrompt prompt;
    vbalGrid* g = m.gridmp3manage;
    clickRow(g, 1);
    clickRow(g, 3, Qt::ControlModifier);
    ASSERT_EQ(g->SelectedRows(), (QList<int>{1, 3}));
    EXPECT_EQ(m.playlist().currentRow(), 2);
    EXPECT_EQ(m.labelFileName->text(), "c.mp3");

    m.cmdDown->click();
    EXPECT_EQ(playlistBytes(QStringLiteral("p")), lines({media().b, media().a, media().text, media().c}));
    EXPECT_EQ(g->SelectedRows(), (QList<int>{2, 4}));
    EXPECT_EQ(g->SelectedRow(), 4);
    EXPECT_EQ(m.playlist().currentRow(), 3);
    EXPECT_EQ(g->RowCells(4), (QStringList{"c.mp3", " - ", "00:01", media().c}));
    EXPECT_EQ(m.labelFileName->text(), "c.mp3");
    // The block at the bottom: row 4 stays, row 2 passes row 3.
    m.cmdDown->click();
    EXPECT_EQ(playlistBytes(QStringLiteral("p")), lines({media().b, media().text, media().a, media().c}));
    EXPECT_EQ(g->SelectedRows(), (QList<int>{3, 4}));
    m.cmdUp->click();
    EXPECT_EQ(playlistBytes(QStringLiteral("p")), lines({media().b, media().a, media().c, media().text}));
    EXPECT_EQ(g->SelectedRows(), (QList<int>{2, 3}));
    EXPECT_EQ(g->SelectedRow(), 3);

    // Shift+click selects from the moved block's first row, then Delete on the grid: three rows
    // go without a question.
    clickRow(g, 4, Qt::ShiftModifier);
    ASSERT_EQ(g->SelectedRows(), (QList<int>{2, 3, 4}));
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Delete);
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_EQ(playlistBytes(QStringLiteral("p")), lines({media().b}));
    EXPECT_EQ(g->Rows(), 1);
    EXPECT_EQ(g->SelectedRows(), (QList<int>{1}));
    EXPECT_EQ(m.playlist().currentRow(), 0);
    EXPECT_EQ(m.labelFileName->text(), "b.mp3");
}
