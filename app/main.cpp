// tarnwick: the Sonivex window, or one of its headless commands.
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

#include "AppIdentity.h"
#include "Commands.h"
#include "Gui.h"
#include "Version.h"

using namespace sonivex;

namespace {

int printUsage(FILE* to) {
    std::fprintf(to, "usage: tarnwick [FILE|FOLDER]...\n");
    std::fprintf(to, "       tarnwick [--version] [--screenshot FILE.png [--tab N] [--add FILE]...]\n");
    for (const Command* c = commands(); c->name; ++c) std::fprintf(to, "       tarnwick %s\n", c->usage);
    return to == stdout ? 0 : 2;
}

const Command* findCommand(const char* name) {
    for (const Command* c = commands(); c->name; ++c) {
        if (std::strcmp(c->name, name) == 0) return c;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", versionLine().toUtf8().constData());
        return 0;
    }
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        return printUsage(stdout);
    }
    if (argc >= 2 && argv[1][0] != '-') {
        const Command* command = findCommand(argv[1]);
        // Files and folders to open (as the desktop's "Open with" passes them) start the window.
        if (!command && (QFileInfo::exists(QString::fromLocal8Bit(argv[1])) || std::strchr(argv[1], '/'))) {
            return runGui(argc, argv);
        }
        if (!command) {
            std::fprintf(stderr, "tarnwick: unknown command \"%s\"\n", argv[1]);
            return printUsage(stderr);
        }
        QCoreApplication app(argc, argv);
        applyAppIdentity();
        QStringList args = app.arguments().mid(2);
        return command->run(args);
    }
    return runGui(argc, argv);
}
