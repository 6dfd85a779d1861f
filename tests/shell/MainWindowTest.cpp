/*
 * Tests for the main window frmmain: its fixed geometry, the tab it starts on, what switching tabs
 * and closing ask of each panel, its popup menus, the About box, and the built program's
 * command-line options. The Window fixture puts a CountingPanel in each of the five slots. Tests
 * call SelectTab, close or menu actions on the window, then read the panels' counters to see which
 * hooks ran and how often. The last test stores an output folder through Registry before building
 * a window, and watches a ScriptedPrompt to see whether the user is told.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include "MciCommand.h"
#include "PictureButton.h"
#include "Registry.h"
#include "ScriptedPrompt.h"
#include "AppIdentity.h"
#include "Settings.h"
#include "frmAbout.h"
#include "frmmain.h"

#include <QLabel>
#include <QDir>
#include <QFile>
#include <QProcess>

using namespace sonivex;

namespace {

// A tab panel that counts what the window asks of it.
class CountingPanel : public TabPanel {
public:
    // Each counter goes up by one in its override, so a test can check both that the window called
    // a hook and how many times it did.
    int stops = 0, outputInfo = 0, cdRefreshes = 0, shutdowns = 0;
    void stopPlayback() override { ++stops; }
    void refreshOutputInfo() override { ++outputInfo; }
    void refreshCdInfo() override { ++cdRefreshes; }
    void shutdown() override { ++shutdowns; }
};

// Replaces all five panels of a fresh frmmain with counting panels, and keeps them in p by tab
// index 0 to 4 so tests can read them later.
struct Window {
    frmmain w;
    CountingPanel* p[5];
    Window() {
        for (int i = 0; i < 5; ++i) {
            p[i] = new CountingPanel;
            w.setPanel(i, p[i]);
        }
    }
};

}  // namespace

TEST(MainWindow, GeometryOfWindowPanelsAndButtons) {
    frmmain w;
    EXPECT_EQ(w.size(), QSize(630, 476));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // All five panels share one rectangle, so only which one is hidden tells the tabs apart.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.panel(i)->geometry(), QRect(10, 68, 610, 365));
    // Four bottom buttons of width 61 centred at y 441, neighbours overlapping by one pixel.
    const int xs[4] = {193, 253, 313, 373};
    // The x values step by 60 while each button is 61 wide, so 193 + 61 = 254 runs one pixel past
    // the next button's start at 253.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(w.bottomButton(k)->geometry(), QRect(xs[k], 441, 61, 22)) << k;
    EXPECT_EQ(w.webButton()->geometry(), QRect(563, 4, 15, 16));
    EXPECT_EQ(w.minimiseButton()->geometry(), QRect(582, 4, 15, 16));
    // The close button sits one pixel lower than the web and minimise buttons and is one pixel
    // narrower.
    EXPECT_EQ(w.closeButton()->geometry(), QRect(600, 5, 15, 15));
    EXPECT_EQ(w.webButton()->toolTip(), "Visit our website");
}

TEST(MainWindow, StartsOnTheManagerTab) {
    frmmain w;
    EXPECT_EQ(w.currentTab(), 0);
    EXPECT_TRUE(w.tabButton(0)->isShownDown());
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(w.tabButton(i)->isShownDown());
    EXPECT_FALSE(w.panel(0)->isHidden());
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(w.panel(i)->isHidden());
}

TEST(MainWindow, TabSwitchStopsPlaybackOnlyWhenTheTabChanges) {
    Window t;
    t.w.SelectTab(0);  // the tab already shown: nothing stops
    EXPECT_EQ(t.p[0]->stops, 0);
    t.w.SelectTab(1);  // leaving the manager stops manager, split and CD playback
    EXPECT_EQ(t.p[0]->stops, 1);
    EXPECT_EQ(t.p[2]->stops, 1);
    EXPECT_EQ(t.p[4]->stops, 1);
    EXPECT_EQ(t.p[1]->stops, 0);
    EXPECT_EQ(t.p[1]->outputInfo, 1);  // the convert tab's summary is refreshed
    EXPECT_EQ(t.w.currentTab(), 1);
    EXPECT_TRUE(t.w.tabButton(1)->isShownDown());
    EXPECT_FALSE(t.w.tabButton(0)->isShownDown());
    EXPECT_TRUE(t.p[0]->isHidden());
    EXPECT_FALSE(t.p[1]->isHidden());
    // Selecting the tab already shown stops nothing, but it still refreshes the convert summary,
    // so the count goes from 1 to 2.
    t.w.SelectTab(1);
    EXPECT_EQ(t.p[0]->stops, 1);
    EXPECT_EQ(t.p[1]->outputInfo, 2);
    t.w.SelectTab(0);
    EXPECT_EQ(t.p[0]->outputInfo, 0);  // the manager has no summary
}

// The CD timer starts only when tab 4 is entered, with a 1000 ms interval, and stops when another
// tab is selected.
TEST(MainWindow, CdTimerRunsOnlyOnTheCdTab) {
    Window t;
    EXPECT_FALSE(t.w.cdInfoTimer()->isActive());
    t.w.SelectTab(4);
    EXPECT_TRUE(t.w.cdInfoTimer()->isActive());
    EXPECT_EQ(t.w.cdInfoTimer()->interval(), 1000);
    EXPECT_EQ(t.p[4]->cdRefreshes, 1);  // refreshed at once
    EXPECT_EQ(t.p[4]->outputInfo, 1);   // CD output format set to MP3
    t.w.SelectTab(3);
    EXPECT_FALSE(t.w.cdInfoTimer()->isActive());
}

// The window is shown so that the press reaches the button, and the tab is checked before the
// release.
TEST(MainWindow, TabButtonsSwitchOnMouseDown) {
    Window t;
    t.w.show();
    QTest::mousePress(t.w.tabButton(2), Qt::LeftButton);
    EXPECT_EQ(t.w.currentTab(), 2);
    QTest::mouseRelease(t.w.tabButton(2), Qt::LeftButton);
}

// Only counts are checked: panels 0, 2 and 4 are each stopped once and all five are shut down
// once.
TEST(MainWindow, ClosingStopsPlaybackBeforeUnloading) {
    Window t;
    t.w.show();
    t.w.close();
    EXPECT_EQ(t.p[0]->stops, 1);
    EXPECT_EQ(t.p[2]->stops, 1);
    EXPECT_EQ(t.p[4]->stops, 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t.p[i]->shutdowns, 1);
}

TEST(MainWindow, PopupMenusHoldTheirItems) {
    frmmain w;
    struct Case { const char* menu; QStringList items; };
    const Case cases[] = {{"AddProject", {"Add new playlist", "Delete playlist", "Rename playlist",
                                          "Measure loudness (tracks)", "Measure loudness (as one album)"}},
                          {"AddMp3", {"Add mp3 file(s)", "Add directory", "Import m3u playlist"}}};
    for (const Case& c : cases) {
        QMenu* m = w.popupMenu(c.menu);
        ASSERT_NE(m, nullptr);
        QStringList captions;
        int separators = 0;
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) ++separators;
            else captions << a->text();
        }
        EXPECT_EQ(captions, c.items);
        // Items are separated pairwise, so n captions come with n - 1 separators.
        EXPECT_EQ(separators, c.items.size() - 1);
        QSignalSpy spy(&w, &frmmain::menuItemChosen);
        // Triggering the last item must emit menuItemChosen once, carrying the menu name and that
        // item's caption.
        m->actions().last()->trigger();
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy[0][0].toString(), c.menu);
        EXPECT_EQ(spy[0][1].toString(), c.items.last());
    }
}

TEST(MainWindow, AboutShowsTheVersionDigits) {
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), "About Sonivex");
    EXPECT_TRUE(about.versionLabel()->text().startsWith("Sonivex V"));
    // The arguments 1, 0 and 0 fill the template as "V1.00", with the last two digits run together
    // after the dot.
    EXPECT_EQ(about.versionLabel()->text(), QString("Sonivex V%1.%2%3").arg(1).arg(0).arg(0));
}

TEST(Program, VersionAndScreenshotCommands) {
    // Runs the built executable from the build directory given at compile time, as a separate
    // process.
    const QString exe = QStringLiteral(SONIVEX_BUILD_DIR) + "/bin/tarnwick";
    QProcess p;
    p.start(exe, {"--version"});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), "Sonivex V1.00");

    for (int tab = 0; tab < 5; ++tab) {
        // The test's own process id and the tab number go into the file name, so runs and tabs
        // never share a file.
        const QString png = QDir::tempPath() + QStringLiteral("/shot-%1-%2.png").arg(QCoreApplication::applicationPid()).arg(tab);
        QProcess s;
        s.start(exe, {"--screenshot", png, "--tab", QString::number(tab)});
        ASSERT_TRUE(s.waitForFinished(30000));
        EXPECT_EQ(s.exitCode(), 0) << s.readAllStandardError().toStdString();
        QImage img(png);
        // Every tab's screenshot must come out at the window's full 630 by 476 size.
        EXPECT_EQ(img.size(), QSize(630, 476)) << tab;
        QFile::remove(png);
    }
    // The first start installed the default-tag file into the data folder.
    EXPECT_TRUE(QFile::exists(QDir::homePath() + "/.local/share/Velmora/Sonivex/zqdata.dat"));
}

// A stored output folder that is empty or relative falls back to the music folder; the user
// is told once, after the window is shown, and not again when it is shown a second time.
TEST(MainWindow, OutputFolderFallbackIsToldOnceAfterTheWindowShows) {
    // told says whether the stored value should lead to a notice.
    struct Case {
        const char* name;
        QString stored;
        bool told;
    };
    const Case cases[] = {
        {"relative", QStringLiteral("relative/dir"), true},
        {"empty", QString(), true},
        {"full path", QStringLiteral("/tmp"), false},
    };
    for (const Case& c : cases) {
        // The folder is stored before Window is built, so the window meets it while it is being
        // set up.
        Registry::CreateKey(kSettingsKey);
        Registry::WriteText(kSettingsKey, QStringLiteral("DefaultOutputDirectory"), c.stored);
        test::ScriptedPrompt prompt;
        Window win;
        EXPECT_TRUE(prompt.asked.isEmpty()) << c.name;  // not while the window is being built
        win.w.show();
        // The short wait lets queued events run, because the notice is due only after the window
        // has been shown.
        QTest::qWait(20);
        // Hiding and showing again checks that a second show brings no second notice.
        win.w.hide();
        win.w.show();
        QTest::qWait(20);
        if (!c.told) {
            EXPECT_TRUE(prompt.asked.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(prompt.asked.size(), 1) << c.name;
        EXPECT_EQ(prompt.asked[0].text, programValues().outputFolderNotice) << c.name;
        EXPECT_TRUE(prompt.asked[0].text.contains(defaultMusicFolder())) << c.name;
        // The stored text is looked for in the notice only when it is non-empty.
        if (!c.stored.isEmpty()) {
            EXPECT_TRUE(prompt.asked[0].text.contains(c.stored)) << c.name;
        }
        EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::Ok) << c.name;
    }
}
