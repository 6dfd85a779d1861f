/*
 * Gives the job commands their output folder, their gapless-decoding setting and a made folder.
 * applyDecodingOptions has to run after anything that reloads the program's values, because it
 * only overrides gaplessDecoding after loadDecodingValues has set it.
 */
#include "JobCommand.h"

#include "ConvertJob.h"

namespace sonivex {

QString commandOutputFolder(const CommandLine& commandLine, const char* command, QString ProgramValues::*stored) {
    QString folder = commandLine.value("output");
    // The stored values load only without -o; either way trailing slashes are trimmed afterwards,
    // though a lone "/" stays.
    if (!commandLine.isSet("output")) {
        loadStartupValues();
        folder = programValues().*stored;
        if (!programValues().outputFolderNotice.isEmpty())
            printLine(stderr, QStringLiteral("tarnwick %1: %2").arg(QLatin1String(command), programValues().outputFolderNotice));
    }
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

void applyDecodingOptions(const CommandLine& commandLine) {
    loadDecodingValues();
    if (commandLine.isSet("no-gapless")) programValues().gaplessDecoding = false;
}

bool prepareCommandFolder(const CommandLine& commandLine, const char* command, const QString& folder) {
    const QString error = PrepareOutputFolder(folder);
    if (error.isEmpty()) return true;
    printLine(stderr, QStringLiteral("tarnwick %1: %2").arg(QLatin1String(command), error));
    // The status it returns is dropped; callers see only false.
    refuseJob(commandLine, 1, error);
    return false;
}

}  // namespace sonivex
