// Everyday desktop use, offscreen: the keyboard path of a whole convert, files and folders
// dropped onto the lists, the window state kept between runs, failures to open help reported,
// and an install into a temporary prefix that runs and validates.
#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <QUrl>

#include "AppIdentity.h"
#include "AudioFixtures.h"
#include "CommandLine.h"
#include "ConvertPanel.h"
#include "DroppedFiles.h"
#include "FilePicker.h"
#include "frmConvertStatus.h"
#include "frmmain.h"
#include "frmSettings.h"
#include "HelpWindow.h"
#include "JoinPanel.h"
#include "ManagerPanel.h"
#include "ModalDriver.h"
#include "Panels.h"
#include "PictureButton.h"
#include "PlaylistDialogs.h"
#include "PlaylistStore.h"
#include "Registry.h"
#include "Remembered.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SplitPanel.h"
#include "vbalGrid.h"

using namespace sonivex;
using sonivex::test::ScriptedPrompt;
using sonivex::test::whenModalOpens;

namespace {

struct Media {
    QTemporaryDir dir;
    QString mp3, mp3b, wav, text, folder;
    bool ok = false;
    Media() {
        mp3 = dir.filePath(QStringLiteral("Song.mp3"));
        mp3b = dir.filePath(QStringLiteral("Other.mp3"));
        wav = dir.filePath(QStringLiteral("Take.wav"));
        text = dir.filePath(QStringLiteral("notes.txt"));
        folder = dir.filePath(QStringLiteral("album"));
        QDir().mkpath(folder + QStringLiteral("/inner"));
        ok = test::makeMp3(mp3, 1.0) && test::makeMp3(mp3b, 1.0) &&
             test::makeMp3(folder + QStringLiteral("/b.MP3"), 1.0) &&
             test::makeMp3(folder + QStringLiteral("/a.mp3"), 1.0) &&
             test::makeMp3(folder + QStringLiteral("/inner/deep.mp3"), 1.0);
        test::writeToneWav(wav, 1.0);
        test::writeToneWav(folder + QStringLiteral("/c.wav"), 0.5);
        test::writeFile(text, "not audio");
        test::writeFile(folder + QStringLiteral("/cover.jpg"), "not audio");
    }
};

Media& media() {
    static Media m;
    return m;
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!media().ok) {
            if (qEnvironmentVariable("SONIVEX_REQUIRE_ORACLES") == QLatin1String("1")) FAIL() << "lame is missing";
            GTEST_SKIP() << "the lame program is needed to make test MP3s";
        }
        programValues() = ProgramValues{};
        programValues().convertOutputFolder = out.path();
        programValues().splitOutputFolder = out.path();
        programValues().joinOutputFile = out.filePath(QStringLiteral("output.mp3"));
        programValues().lastAddFolder = QStringLiteral("/");
    }
    void TearDown() override { SetFilePickHandler({}); }

    static QStringList column(vbalGrid* g, int c) {
        QStringList cells;
        for (int r = 1; r <= g->Rows(); ++r) cells << g->CellText(r, c);
        return cells;
    }
    // Presses Tab until `target` has the focus; false when it never comes.
    static bool tabTo(QWidget* window, QWidget* target) {
        for (int i = 0; i < 60 && QApplication::focusWidget() != target; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        }
        return QApplication::focusWidget() == target;
    }
    // A drag from a file manager carrying `paths`, entering and dropping on `view`'s surface.
    static bool drop(vbalGrid* grid, const QStringList& paths) { return dropOn(grid->viewport(), paths); }
    static bool dropOn(QWidget* surface, const QStringList& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        const QPointF at(10, 10);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &dropped);
        return dropped.isAccepted();
    }

    QTemporaryDir out;
};

TEST_F(Desktop, KeyboardDrivesAWholeConvert) {
    ScriptedPrompt prompt;
    frmmain window;
    InstallPanels(window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(window.currentTab(), 1);
    auto* convert = qobject_cast<ConvertPanel*>(window.panel(1));
    ASSERT_NE(convert, nullptr);
    convert->txtOutput->setText(out.path());  // the window's start-up read the user's music folder

    // Ctrl+O is the Add button of the tab shown.
    SetFilePickHandler([](const FilePickRequest&) {
        FilePickResult r;
        r.accepted = true;
        r.paths = QStringList{media().mp3, media().mp3b, media().wav};
        r.folder = media().dir.path();
        return r;
    });
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(convert->grid->Rows(), 3);

    // Tab reaches the grid from the tab buttons; Delete removes the selected row, as the
    // Delete button does; Tab then leaves the grid instead of walking its cells.
    window.tabButton(1)->setFocus();
    ASSERT_TRUE(tabTo(&window, convert->grid));
    convert->grid->setSelectedRow(2);
    QTest::keyClick(convert->grid, Qt::Key_Delete);
    EXPECT_EQ(convert->grid->Rows(), 2);
    EXPECT_EQ(convert->grid->RowKey(1), media().mp3);
    EXPECT_EQ(convert->grid->RowKey(2), media().wav);
    QTest::keyClick(convert->grid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), convert->grid);

    // Enter on the focused Start button opens the job window; Enter there starts the job and,
    // at its end, Enter on the OK button closes it.
    ASSERT_TRUE(tabTo(&window, convert->cmdStart));
    QString status;
    bool sawWindow = false;
    whenModalOpens([&](QDialog* d) {
        auto* job = qobject_cast<frmConvertStatus*>(d);
        ASSERT_NE(job, nullptr);
        sawWindow = true;
        job->cmdStart->setFocus();
        QTest::keyClick(job->cmdStart, Qt::Key_Return);
        status = job->labelStatus->text();
        job->cmdCancel->setFocus();
        QTest::keyClick(job->cmdCancel, Qt::Key_Return);
    });
    QTest::keyClick(convert->cmdStart, Qt::Key_Return);
    ASSERT_TRUE(sawWindow);
    EXPECT_EQ(status, "Finish Converting!") << prompt.texts().join('|').toStdString();
    EXPECT_TRUE(QFileInfo(out.filePath(QStringLiteral("Song.wav"))).isFile());
    EXPECT_TRUE(QFileInfo(out.filePath(QStringLiteral("Take.mp3"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("Other.wav"))));  // the deleted row
}

TEST_F(Desktop, PictureButtonsTakeFocusAndAnswerSpaceAndEnter) {
    frmmain window;
    InstallPanels(window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // A tab button acts when pressed: from the keyboard too.
    window.tabButton(3)->setFocus();
    QTest::keyClick(window.tabButton(3), Qt::Key_Space);
    EXPECT_EQ(window.currentTab(), 3);
    window.tabButton(2)->setFocus();
    QTest::keyClick(window.tabButton(2), Qt::Key_Enter);
    EXPECT_EQ(window.currentTab(), 2);
    // Tab order runs left to right along the tab buttons.
    window.tabButton(0)->setFocus();
    QTest::keyClick(window.tabButton(0), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.tabButton(1));
    // Ctrl+1 ... Ctrl+5 choose the tabs.
    for (int i = 4; i >= 0; --i) {
        QTest::keyClick(&window, Qt::Key(Qt::Key_1 + i), Qt::ControlModifier);
        EXPECT_EQ(window.currentTab(), i);
    }
}

TEST_F(Desktop, DropOfTwoFilesAndAFolderOntoTheConvertList) {
    ScriptedPrompt prompt;
    frmmain window;
    InstallPanels(window);
    prompt.asked.clear();  // start-up may report that there is no mixer (no audio output)
    auto* convert = qobject_cast<ConvertPanel*>(window.panel(1));
    ASSERT_NE(convert, nullptr);
    ASSERT_TRUE(drop(convert->grid, {media().mp3, media().wav, media().folder, media().text}));
    // The files in drop order, then the folder's MP3 and WAV files by name (not its sub-folder).
    const QString f = media().folder + QLatin1Char('/');
    EXPECT_EQ(column(convert->grid, 0 + 1).size(), 5);
    QStringList keys;
    for (int r = 1; r <= convert->grid->Rows(); ++r) keys << convert->grid->RowKey(r);
    EXPECT_EQ(keys, (QStringList{media().mp3, media().wav, f + "a.mp3", f + "b.MP3", f + "c.wav"}));
    // The refused file is named in one message; the taken ones are not.
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_TRUE(prompt.asked[0].text.contains(media().text));
    EXPECT_FALSE(prompt.asked[0].text.contains(media().mp3));

    // The split list takes MP3 only: the WAV file is refused, the folder gives its MP3s.
    auto* split = qobject_cast<SplitPanel*>(window.panel(2));
    ASSERT_TRUE(drop(split->grid, {media().wav, media().folder}));
    EXPECT_EQ(split->grid->Rows(), 2);
    ASSERT_EQ(prompt.asked.size(), 2);
    EXPECT_TRUE(prompt.asked[1].text.contains(media().wav));

    // A drag without local files is not taken.
    QMimeData plain;
    plain.setText(QStringLiteral("hello"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(convert->grid->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(Desktop, DropsOnTheManagerMakeAPlaylistWhenNoneAndImportM3uLists) {
    ScriptedPrompt prompt;
    for (const QString& name : PlaylistNames()) DeletePlaylist(name);  // left by earlier tests of this run
    ManagerPanel manager;
    ASSERT_FALSE(manager.playlist().isLoaded());
    ASSERT_TRUE(drop(manager.gridmp3manage, {media().mp3, media().text}));
    EXPECT_EQ(manager.loadedPlaylist(), "Opened files");
    EXPECT_EQ(manager.playlist().paths(), QStringList{media().mp3});
    QStringList stored;
    ASSERT_TRUE(ReadPlaylist(QStringLiteral("Opened files"), stored));
    EXPECT_EQ(stored, QStringList{media().mp3});
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_TRUE(prompt.asked[0].text.contains(media().text));

    const QString m3u = out.filePath(QStringLiteral("list.m3u"));
    test::writeFile(m3u, "Other.mp3\r\n" + media().mp3b.toUtf8() + "\r\n");
    QFile::copy(media().mp3b, out.filePath(QStringLiteral("Other.mp3")));
    ASSERT_TRUE(dropOn(manager.listProject->viewport(), {m3u}));
    EXPECT_EQ(manager.playlist().count(), 3);
    EXPECT_EQ(manager.playlist().path(1), out.filePath(QStringLiteral("Other.mp3")));
}

// The convert tab's buttons once changed nothing, and the value they left ("MP3" by default)
// must not turn re-encoding on; an unknown value leaves the tab's first choice.
TEST_F(Desktop, ConvertChoiceIsNotTakenFromTheOldValueOrAnUnknownOne) {
    for (const auto& [name, value] : {std::pair{QStringLiteral("ConvertOutputFormat"), QStringLiteral("MP3")},
                                      std::pair{RememberedName::ConvertMp3Output, QStringLiteral("flac")}}) {
        Remember({{QStringLiteral("ConvertOutputFormat"), QString()}, {RememberedName::ConvertMp3Output, QString()}});
        Remember(name, value);
        frmmain window;
        InstallPanels(window);
        RestoreWindowState(window);
        EXPECT_EQ(qobject_cast<JobListPanel*>(window.panel(1))->format(), OutputFormat::Wave) << name.toStdString();
    }
}

TEST_F(Desktop, RestartRestoresPositionTabOutputsAndFormats) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPoint somewhere = screen->availableGeometry().topLeft() + QPoint(13, 17);
    const QString convertOut = out.filePath(QStringLiteral("conv"));
    const QString joinOut = out.filePath(QStringLiteral("joined.wav"));
    {
        frmmain first;
        InstallPanels(first);
        first.move(somewhere);
        first.SelectTab(3);
        auto* convert = qobject_cast<JobListPanel*>(first.panel(1));
        convert->txtOutput->setText(convertOut);
        EXPECT_EQ(convert->format(), OutputFormat::Wave);  // MP3 files are decoded at first
        convert->pressFormat(int(OutputFormat::Mp3));
        auto* join = qobject_cast<JobListPanel*>(first.panel(3));
        join->pressFormat(1);
        join->txtOutput->setText(joinOut);
        RememberWindowState(first);
    }
    programValues() = ProgramValues{};
    loadStartupValues();
    frmmain second;
    InstallPanels(second);
    RestoreWindowState(second);
    EXPECT_EQ(second.pos(), somewhere);
    EXPECT_EQ(second.currentTab(), 3);
    EXPECT_EQ(qobject_cast<JobListPanel*>(second.panel(1))->txtOutput->text(), convertOut);
    // The convert tab's choice is back, and rows added now follow it.
    auto* convert = qobject_cast<JobListPanel*>(second.panel(1));
    EXPECT_EQ(convert->format(), OutputFormat::Mp3);
    convert->addRow(QStringLiteral("/music/a.mp3"));
    ASSERT_EQ(convert->rows().count(), 1);
    EXPECT_EQ(convert->rows().row(1).type, ConversionType::Mp3ToMp3);
    EXPECT_EQ(convert->rows().row(1).destination, convertOut + QStringLiteral("/a.mp3"));
    EXPECT_EQ(qobject_cast<JobListPanel*>(second.panel(3))->format(), OutputFormat::Wave);
    EXPECT_EQ(qobject_cast<JobListPanel*>(second.panel(3))->txtOutput->text(), joinOut);
    EXPECT_EQ(qobject_cast<JobListPanel*>(second.panel(2))->format(), OutputFormat::Mp3);

    // A position on a screen that is gone: the window opens centred on the primary screen.
    RememberWindowPosition(QPoint(-20000, -20000));
    frmmain third;
    InstallPanels(third);
    RestoreWindowState(third);
    EXPECT_EQ(third.geometry().center(), screen->availableGeometry().center());
}

// The default output directory was ignored by the job tabs after any run: their remembered
// folders, saved at every exit, always won; a typed bare join name became "/name.MP3".
TEST_F(Desktop, TabsFollowTheDefaultOutputDirectoryUnlessTheUserChoseAFolder) {
    const QString before = out.filePath(QStringLiteral("music")), after = out.filePath(QStringLiteral("elsewhere"));
    const QString chosen = out.filePath(QStringLiteral("mine"));
    Registry::WriteSetting(QStringLiteral("DefaultOutputDirectory"), QStringLiteral("DefaultOutputDirectory"), before);
    programValues() = ProgramValues{};
    loadStartupValues();
    {
        frmmain first;
        InstallPanels(first);
        qobject_cast<JobListPanel*>(first.panel(2))->txtOutput->setText(chosen);  // split: chosen
        RememberWindowState(first);
    }
    // The next run: convert and join still follow the default, split keeps its folder.
    programValues() = ProgramValues{};
    loadStartupValues();
    frmmain window;
    InstallPanels(window);
    auto output = [&window](int tab) { return qobject_cast<JobListPanel*>(window.panel(tab))->txtOutput->text(); };
    EXPECT_EQ(output(1), before);
    EXPECT_EQ(output(2), chosen);
    EXPECT_EQ(output(3), before + QStringLiteral("/output.") + OutputExtension(OutputFormat::Mp3));

    // The user changes the default in the settings dialog: the following tabs move with it.
    ScriptedPrompt prompt;
    whenModalOpens([&](QDialog* d) {
        auto* settings = qobject_cast<frmSettings*>(d);
        ASSERT_NE(settings, nullptr);
        settings->txtOutputDirectory->setText(after);
        settings->cmdOK->click();
    });
    window.openSettings(&window);
    EXPECT_EQ(output(1), after);
    EXPECT_EQ(output(2), chosen);
    EXPECT_EQ(output(3), after + QStringLiteral("/output.") + OutputExtension(OutputFormat::Mp3));
    EXPECT_EQ(programValues().convertOutputFolder, after);

    // Typed relative outputs are taken in the default output directory, and shown in full.
    auto* join = qobject_cast<JoinPanel*>(window.panel(3));
    join->txtOutput->setText(QStringLiteral("mix"));
    join->RefreshJoinRows();
    EXPECT_EQ(output(3), after + QStringLiteral("/mix.") + OutputExtension(OutputFormat::Mp3));
    auto* convert = qobject_cast<ConvertPanel*>(window.panel(1));
    convert->txtOutput->setText(QStringLiteral("sub/../wavs"));
    convert->outputChanged();
    EXPECT_EQ(output(1), after + QStringLiteral("/wavs"));
}

TEST(WindowPlace, SavedPositionOnlyWhereTheTitleAreaIsOnAScreen) {
    const QSize size(630, 476);
    const QRect left(0, 0, 1920, 1080), right(1920, 0, 1280, 1024);
    const QPoint centred = left.center() - QRect(QPoint(), size).center();
    struct Case {
        const char* what;
        std::optional<QPoint> saved;
        QList<QRect> screens;
        QPoint expected;
    } cases[] = {
        {"nothing saved", std::nullopt, {left}, centred},
        {"on the first screen", QPoint(100, 200), {left}, QPoint(100, 200)},
        {"on the second screen", QPoint(2000, 100), {left, right}, QPoint(2000, 100)},
        {"the second screen was removed", QPoint(2000, 100), {left}, centred},
        {"title above every screen", QPoint(100, -10), {left}, centred},
        {"mostly off the right edge", QPoint(1700, 100), {left}, centred},
        {"a little off the right edge", QPoint(1500, 100), {left}, QPoint(1500, 100)},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceWindow(c.saved, size, c.screens, left), c.expected) << c.what;
}

TEST(DroppedFiles, OnlyRegularFilesOfTheTakenKindsAndFolderContents) {
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    test::writeFile(d + "x.MP3", "a");
    test::writeFile(d + "y.wav", "a");
    QDir().mkpath(d + "empty");
    const QString fifo = d + "pipe.mp3";
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {fifo}), 0);
    const SortedFiles s = SortFiles({d + "x.MP3", d + "y.wav", fifo, d + "missing.mp3", d + "empty"}, {"mp3"});
    EXPECT_EQ(s.accepted, QStringList{d + "x.MP3"});
    EXPECT_EQ(s.refused, (QStringList{d + "y.wav", fifo, d + "missing.mp3", d + "empty"}));
    // A folder gives its regular files only: the FIFO inside is left out.
    const SortedFiles inFolder = SortFiles({dir.path()}, {"mp3", "wav"});
    EXPECT_EQ(inFolder.accepted, (QStringList{d + "x.MP3", d + "y.wav"}));

    QStringList many;
    for (int i = 0; i < 13; ++i) many << QStringLiteral("/f%1").arg(i);
    const QString text = RefusedFilesMessage(many, QStringLiteral("MP3 only"));
    EXPECT_TRUE(text.contains("/f9"));
    EXPECT_FALSE(text.contains("/f10"));
    EXPECT_TRUE(text.contains("3 more"));
    EXPECT_TRUE(RefusedFilesMessage({}, QStringLiteral("MP3 only")).isEmpty());
}

TEST(HonestFeedback, OpeningWithoutALauncherIsReported) {
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        GTEST_SKIP() << "a launcher exists here; opening would start it";
    }
    ScriptedPrompt prompt;
    EXPECT_FALSE(frmmain::openExternal(QUrl(QStringLiteral("https://sonivex.velmora.example/")), "the web page"));
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_TRUE(prompt.asked[0].text.contains("could not open the web page"));
}

// The help once said playing, tagging, renaming, split and join were "not part of this version
// yet", and F1 without a browser only showed an error. The page names every tab and command,
// and F1 opens it in a window of the program's own when no browser opens it.
TEST(HonestFeedback, HelpDescribesTheProgramAndOpensWithoutABrowser) {
    QFile page(installedDataFolder() + QStringLiteral("/help/index.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_FALSE(html.contains(QStringLiteral("not part of this version")));
    for (const char* tab : frmmain::kTabCaptions) EXPECT_TRUE(html.contains(QString::fromLatin1(tab))) << tab;
    for (const Command* c : commands()) {
        if (QLatin1String(c->name) == QLatin1String("help")) continue;  // the help of the help
        EXPECT_TRUE(html.contains(QStringLiteral("tarnwick ") + QString::fromLatin1(c->name))) << c->name;
    }
    for (const char* window : {"tag editor", "renamer", "job window", "encoding settings"}) {
        EXPECT_TRUE(html.contains(QString::fromLatin1(window), Qt::CaseInsensitive)) << window;
    }

    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        GTEST_SKIP() << "a launcher exists here; F1 would start it";
    }
    ScriptedPrompt prompt;
    frmmain window;
    auto pressF1 = [&window] {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_F1);
    };
    pressF1();
    QPointer<HelpWindow> help = window.findChild<HelpWindow*>(QStringLiteral("HelpWindow"));
    ASSERT_FALSE(help.isNull());
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->browser->toPlainText().contains(QStringLiteral("The five tabs")));
    EXPECT_TRUE(prompt.asked.isEmpty());  // no error box
    pressF1();  // a second F1 raises the same window
    EXPECT_EQ(window.findChildren<HelpWindow*>().size(), 1);
    EXPECT_TRUE(help->isVisible());
    QTest::keyClick(help->browser, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(help.isNull() || !help->isVisible());
}

// Every button of the manager, the settings button and the job tabs' Start buttons have their
// work behind them: none is left disabled with a "not part of this version" note.
TEST(HonestFeedback, ButtonsWithWorkBehindThemAreEnabled) {
    frmmain window;
    InstallPanels(window);
    auto* manager = qobject_cast<ManagerPanel*>(window.panel(0));
    QList<PictureButton*> buttons{manager->cmdPlay, manager->cmdStop, manager->cmdTagEdit, manager->cmdRename,
                                  manager->cmdAdd, window.bottomButton(2)};
    for (int tab = 1; tab <= 3; ++tab) buttons << qobject_cast<JobListPanel*>(window.panel(tab))->cmdStart;
    for (PictureButton* b : buttons) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(b->toolTip().contains("not part of this version")) << b->toolTip().toStdString();
    }
}

TEST(Install, IntoATemporaryPrefixGivesAWorkingProgram) {
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStringLiteral(SONIVEX_CMAKE), {"--install", SONIVEX_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    const QString p = prefix.path();
    for (const char* file : {"/bin/tarnwick", "/lib/libquavex.so", "/share/sonivex/zqdata.dat",
                             "/share/sonivex/help/index.html", "/share/applications/tarnwick.desktop",
                             "/share/icons/hicolor/scalable/apps/tarnwick.svg",
                             "/share/metainfo/tarnwick.metainfo.xml", "/share/man/man1/tarnwick.1"}) {
        EXPECT_TRUE(QFileInfo(p + QLatin1String(file)).isFile()) << file;
    }

    // The installed program finds its library from there.
    QProcess version;
    version.start(p + "/bin/tarnwick", {"--version"});
    ASSERT_TRUE(version.waitForFinished(60000));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_TRUE(version.readAllStandardOutput().startsWith("Sonivex V"));
    QProcess info;
    info.start(p + "/bin/tarnwick", {"info", p + "/share/sonivex/zqdata.dat"});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    EXPECT_TRUE(info.readAllStandardOutput().contains("MPEG"));

    // The man page names every command the program has.
    QProcess help;
    help.start(p + "/bin/tarnwick", {"--help"});
    ASSERT_TRUE(help.waitForFinished(60000));
    QFile man(p + "/share/man/man1/tarnwick.1");
    ASSERT_TRUE(man.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(man.readAll());
    int commands = 0;
    for (const QString& line : QString::fromUtf8(help.readAllStandardOutput()).split('\n')) {
        const QStringList words = line.simplified().split(' ');
        if (words.size() < 2 || words[0] != "tarnwick" || words[1].startsWith('-') || words[1].startsWith('[')) continue;
        ++commands;
        EXPECT_TRUE(page.contains(".B tarnwick " + words[1])) << words[1].toStdString();
        for (const QString& w : words) {
            const QString option = QString(w).remove('[').remove(']');
            if (option.startsWith("--")) {
                EXPECT_TRUE(page.contains(QString(option).replace("-", "\\-"))) << option.toStdString();
            }
        }
    }
    EXPECT_GE(commands, 1);

    const QString desktopValidate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!desktopValidate.isEmpty()) {
        QProcess v;
        v.start(desktopValidate, {p + "/share/applications/tarnwick.desktop"});
        ASSERT_TRUE(v.waitForFinished(60000));
        EXPECT_EQ(v.exitCode(), 0);
        EXPECT_TRUE(v.readAllStandardOutput().trimmed().isEmpty());
    }
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (!appstream.isEmpty()) {
        QProcess v;
        v.start(appstream, {"validate", "--no-net", p + "/share/metainfo/tarnwick.metainfo.xml"});
        ASSERT_TRUE(v.waitForFinished(60000));
        EXPECT_EQ(v.exitCode(), 0) << v.readAllStandardOutput().toStdString();
    }
}

}  // namespace

namespace {

TEST(PlaylistDialogs, OpenWithTheFocusInTheNameFieldAndEnterConfirms) {
    ScriptedPrompt prompt;
    for (const QString& name : PlaylistNames()) DeletePlaylist(name);
    frmAddProject add;
    add.show();
    add.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&add));
    EXPECT_EQ(QApplication::focusWidget(), add.txtName);
    QTest::keyClicks(add.txtName, QStringLiteral("Evening"));
    QTest::keyClick(add.txtName, Qt::Key_Return);
    EXPECT_EQ(add.result(), QDialog::Accepted);
    EXPECT_TRUE(PlaylistNames().contains(QStringLiteral("Evening")));

    frmProjectRename rename(QStringLiteral("Evening"));
    rename.show();
    rename.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rename));
    EXPECT_EQ(QApplication::focusWidget(), rename.txtName);
    QTest::keyClicks(rename.txtName, QStringLiteral("Night"));  // replaces the selected name
    QTest::keyClick(rename.txtName, Qt::Key_Return);
    EXPECT_EQ(rename.result(), QDialog::Accepted);
    EXPECT_EQ(rename.newName(), "Night");
}

}  // namespace
