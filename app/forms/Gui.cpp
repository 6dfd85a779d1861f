#include "Gui.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QSplashScreen>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "AppIdentity.h"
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
    prepareDataFolder();

    if (shot.wanted) return takeScreenshot(shot);

    try {
        QSplashScreen splash(Skin::splash(versionLine()), Qt::WindowStaysOnTopHint);
        splash.show();
        app.processEvents();
        frmmain window;
        InstallPanels(window);
        if (QScreen* screen = window.screen()) {
            window.move(screen->availableGeometry().center() - window.rect().center());
        }
        window.show();
        splash.finish(&window);
        const int rc = app.exec();
        Prompt::install(nullptr);
        return rc;
    } catch (const std::exception& e) {
        inform(QStringLiteral("Error#1,") + QString::fromLocal8Bit(e.what()));
        Prompt::install(nullptr);
        return 1;
    }
}

}  // namespace sonivex
