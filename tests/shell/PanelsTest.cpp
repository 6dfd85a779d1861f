// The subsystems' panels inside the main window: menus reach the manager, tabs refresh.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "ModalDriver.h"
#include "FilePicker.h"
#include "ManagerPanel.h"
#include "OutputFormatBlock.h"
#include "PictureButton.h"
#include "PlaylistDialogs.h"
#include "PlaylistStore.h"
#include "Panels.h"
#include "ScriptedPrompt.h"
#include "frmmain.h"
#include "ConvertPanel.h"
#include "JoinPanel.h"
#include "SplitPanel.h"

using namespace sonivex;

// The playlist folder is emptied, then one playlist named first is written. An empty return from
// WritePlaylist is taken as success, so the manager should start with that playlist selected.
TEST(Panels, InstalledPanelsAndMenuRouting) {
    QDir(PlaylistFolder()).removeRecursively();
    EnsurePlaylistFolder();
    ASSERT_EQ(WritePlaylist(QStringLiteral("first"), {}), QString());
    frmmain w;
    InstallPanels(w);
    auto* manager = qobject_cast<ManagerPanel*>(w.panel(0));
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(qobject_cast<ConvertPanel*>(w.panel(1)), nullptr);
    EXPECT_NE(qobject_cast<SplitPanel*>(w.panel(2)), nullptr);
    auto* join = qobject_cast<JoinPanel*>(w.panel(3));
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(manager->selectedPlaylist(), "first");

    // A menu item of the main window runs the manager's operation.
    bool dialogShown = false;
    // Answers the modal add-playlist dialog by clicking Cancel, so triggering the menu item
    // returns without a user.
    test::whenModalOpens([&](QDialog* d) {
        auto* dialog = qobject_cast<frmAddProject*>(d);
        ASSERT_NE(dialog, nullptr);
        dialogShown = true;
        dialog->cmdCancel->click();
    });
    QMenu* menu = w.popupMenu(QStringLiteral("AddProject"));
    ASSERT_NE(menu, nullptr);
    QAction* add = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == "Add new playlist") add = a;
    }
    ASSERT_NE(add, nullptr);
    add->trigger();
    EXPECT_TRUE(dialogShown);

    test::ScriptedPrompt prompt;
    QString pickedTitle;
    // The handler records the picker's title and returns a default result. Because the prompt
    // stays empty, nothing was reported after the pick.
    SetFilePickHandler([&](const FilePickRequest& r) {
        pickedTitle = r.title;
        return FilePickResult{};
    });
    for (QAction* a : w.popupMenu(QStringLiteral("AddMp3"))->actions()) {
        if (a->text() == "Import m3u playlist") a->trigger();
    }
    // Puts back the default handler so that later tests see real file picking.
    SetFilePickHandler({});
    EXPECT_EQ(pickedTitle, "Choose Winamp Playlist File(*.m3u)");
    EXPECT_TRUE(prompt.asked.isEmpty());

    // Switching to a job tab refreshes its summary: the MP3 lines whatever button is pressed.
    join->pressFormat(1);
    w.SelectTab(3);
    EXPECT_TRUE(join->outputFormat->labelInfo->text().startsWith("MPEG Version: MPEG1"));
    EXPECT_FALSE(join->outputFormat->cmdEncodingSettings->isHidden());
    EXPECT_FALSE(w.panel(3)->isHidden());
}
