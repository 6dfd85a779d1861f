#include "Gui.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSplashScreen>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "AppIdentity.h"
#include "DefaultFont.h"
#include "ManagerPanel.h"
#include "MessageBoxPrompt.h"
#include "Prompt.h"
#include "Skin.h"
#include "StartupFiles.h"
#include "Version.h"
#include "Panels.h"
#include "frmmain.h"

namespace sonivex {
namespace {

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

    try {
        QSplashScreen splash(Skin::splash(versionLine()), Qt::WindowStaysOnTopHint);
        splash.show();
        app.processEvents();
        frmmain window;
        InstallPanels(window);
        RestoreWindowState(window);
        window.show();
        splash.finish(&window);
        if (!shot.open.isEmpty()) {
            window.SelectTab(0);
            if (auto* manager = qobject_cast<ManagerPanel*>(window.panel(0))) manager->addOutsidePaths(shot.open);
        }
        const int rc = app.exec();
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
