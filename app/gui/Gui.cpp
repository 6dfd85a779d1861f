#include "Gui.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QImage>
#include <QSplashScreen>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "AppIdentity.h"
#include "DefaultFont.h"
#include "DesktopNotifier.h"
#include "ManagerPanel.h"
#include "MessageBoxPrompt.h"
#include "MprisService.h"
#include "Prompt.h"
#include "SingleInstance.h"
#include "Skin.h"
#include "StartupFiles.h"
#include "Version.h"
#include "Panels.h"
#include "frmmain.h"

namespace sonivex {
namespace {

// The prompt service while the splash shows: closes the splash before the first message.
class SplashClosingPrompt final : public Prompt {
public:
    SplashClosingPrompt(QSplashScreen& splash, Prompt& inner) : splash_(splash), inner_(inner) {}
    PromptAnswer ask(const PromptRequest& request) override {
        splash_.close();
        return inner_.ask(request);
    }

private:
    QSplashScreen& splash_;
    Prompt& inner_;
};

struct ScreenshotRequest {
    QString file;
    int tab = 0;
    QStringList add;  // files put into the job lists first
    bool wanted = false;
    QStringList open;  // files and folders named to be opened (added to the manager's playlist)
};

ScreenshotRequest parseScreenshot(int argc, char** argv) {
    ScreenshotRequest r;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            r.wanted = true;
            r.file = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--tab") == 0 && i + 1 < argc) {
            r.tab = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--add") == 0 && i + 1 < argc) {
            r.add << QString::fromLocal8Bit(argv[++i]);
        } else if (argv[i][0] != '-') {
            r.open << QString::fromLocal8Bit(argv[i]);
        }
    }
    return r;
}

int takeScreenshot(const ScreenshotRequest& r) {
    if (r.tab < 0 || r.tab >= frmmain::kTabCount) {
        std::fprintf(stderr, "tarnwick: --tab must be 0 to 4\n");
        return 2;
    }
    frmmain window;
    InstallPanels(window, r.add, true);
    const QImage image = window.render(r.tab);
    if (!image.save(r.file, "PNG")) {
        std::fprintf(stderr, "tarnwick: cannot write %s\n", r.file.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

}  // namespace

int runGui(int argc, char** argv) {
    const ScreenshotRequest shot = parseScreenshot(argc, argv);
    if (shot.wanted) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    applyAppIdentity();
    QApplication::setApplicationDisplayName(QStringLiteral("Sonivex"));
    MessageBoxPrompt prompt;
    Prompt::install(&prompt);
    // A folder that cannot be made shows when the defaults are read or saved.
    (void)prepareDataFolder();
    // Every window, the plain Qt dialogs too, takes the skin's colours and the program's font.
    QApplication::setPalette(Skin::palette());
    QApplication::setFont(ProgramFont());

    if (shot.wanted) return takeScreenshot(shot);

    // A window already runs in this session: it takes the files and this start ends.
    if (SingleInstance::handOver(shot.open)) {
        Prompt::install(nullptr);
        return 0;
    }

    try {
        // Serve later starts at once; what they hand over while the window is still being
        // made waits for it.
        SingleInstance instance;
        QStringList handedOver = shot.open;
        frmmain* ready = nullptr;
        auto openInManager = [&ready](const QStringList& paths) {
            if (!ready) return;
            if (!paths.isEmpty()) {
                ready->SelectTab(0);
                if (auto* manager = qobject_cast<ManagerPanel*>(ready->panel(0))) manager->addOutsidePaths(paths);
            }
            if (ready->isMinimized()) ready->showNormal();
            ready->raise();
            ready->activateWindow();
        };
        if (!instance.listen([&](const QStringList& paths) {
                if (ready) openInManager(paths);
                else handedOver += paths;
            })) {
            std::fprintf(stderr, "tarnwick: later starts cannot reach this window (%s)\n",
                         QFile::encodeName(SingleInstance::socketPath()).constData());
        }

        QSplashScreen splash(Skin::splash(versionLine()), Qt::WindowStaysOnTopHint);
        // A message during start-up (no mixer, ...) must not wait hidden behind the splash.
        SplashClosingPrompt startupPrompt(splash, prompt);
        Prompt::install(&startupPrompt);
        splash.show();
        app.processEvents();
        frmmain window;
        InstallPanels(window);
        RestoreWindowState(window);
        window.show();
        splash.finish(&window);
        Prompt::install(&prompt);
        ready = &window;
        if (!handedOver.isEmpty()) openInManager(handedOver);
        // Media keys and desktop shells reach the manager's playback over the session bus;
        // without a bus the program runs on without them.
        std::unique_ptr<MprisService> mpris;
        if (auto* manager = qobject_cast<ManagerPanel*>(window.panel(0))) {
            mpris = std::make_unique<MprisService>(QDBusConnection::sessionBus(), *manager);
            mpris->raise = [&openInManager] { openInManager({}); };
            mpris->quit = [&window] { window.close(); };
            mpris->beforeControl = [&window] {
                if (window.currentTab() != 0) window.SelectTab(0);
            };
            if (!mpris->start()) mpris.reset();
        }
        // A long job that ended while the user was in another window says so on the desktop.
        DesktopNotifier notifier(QDBusConnection::sessionBus());
        JobWindow::setEndObserver([&notifier](const JobWindow::JobEnd& end) {
            if (const std::optional<JobNotice> notice = LongJobNotice(end)) (void)notifier.notify(*notice);
        });
        const int rc = app.exec();
        JobWindow::setEndObserver({});
        mpris.reset();
        ready = nullptr;
        RememberWindowState(window);
        Prompt::install(nullptr);
        return rc;
    } catch (const std::exception& e) {
        inform(QStringLiteral("Error#1,") + QString::fromLocal8Bit(e.what()));
        Prompt::install(nullptr);
        return 1;
    }
}

}  // namespace sonivex
