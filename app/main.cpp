// tarnwick: the Sonivex window, or one of its headless commands.
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

#include "AppIdentity.h"
#include "CommandLine.h"
#include "Gui.h"
#include "TagSettings.h"
#include "Version.h"

using namespace sonivex;

namespace {

bool is(const char* arg, const char* name) { return std::strcmp(arg, name) == 0; }

QStringList argumentsFrom(int first, int argc, char** argv) {
    QStringList args;
    for (int i = first; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && is(argv[1], "--version")) {
        std::printf("%s\n", versionLine().toUtf8().constData());
        return 0;
    }
    if (argc >= 2 && (is(argv[1], "--help") || is(argv[1], "-h"))) {
        std::fputs(programUsage().toUtf8().constData(), stdout);
        return 0;
    }
    // The shell completion's questions (see tarnwick.bash-completion).
    if (argc >= 2 && std::strncmp(argv[1], "--complete-", 11) == 0) return printCompletionWords(argumentsFrom(1, argc, argv));
    if (argc >= 2 && argv[1][0] != '-') {
        const Command* command = findCommand(QString::fromLocal8Bit(argv[1]));
        // Files and folders to open (as the desktop's "Open with" passes them) start the window.
        if (!command && (QFileInfo::exists(QString::fromLocal8Bit(argv[1])) || std::strchr(argv[1], '/'))) {
            return runGui(argc, argv);
        }
        if (!command) {
            std::fprintf(stderr, "tarnwick: unknown command \"%s\"\n", argv[1]);
            std::fputs(programUsage().toUtf8().constData(), stderr);
            return 2;
        }
        QCoreApplication app(argc, argv);
        applyAppIdentity();
        ApplyTagSettings();
        return runCommand(*command, app.arguments().mid(2));
    }
    return runGui(argc, argv);
}
