#include <cstdio>
#include <iterator>

#include "DefaultTags.h"
#include "Genres.h"
#include "Mp3Commands.h"
#include "StartupFiles.h"

namespace sonivex {
namespace {

int runDefaultsCommand(const CommandLine& commandLine) {
    // In the order of kTagFieldOptions.
    QString DefaultTagValues::*const members[] = {&DefaultTagValues::title, &DefaultTagValues::artist,
                                                  &DefaultTagValues::album, &DefaultTagValues::year,
                                                  &DefaultTagValues::comment, &DefaultTagValues::genre};
    bool anyGiven = false;
    for (const CommandOption& o : kTagFieldOptions) anyGiven = anyGiven || commandLine.isSet(o.longName);

    // The data folder and its installed default-tag file, as the window prepares them.
    // A folder that cannot be made shows when the defaults are read or saved.
    (void)prepareDataFolder();
    const QString file = DefaultTagFilePath();
    DefaultTagValues values = ReadDefaultTags(file);

    if (!anyGiven) {
        printLine(stdout, QStringLiteral("Title: ") + values.title);
        printLine(stdout, QStringLiteral("Artist: ") + values.artist);
        printLine(stdout, QStringLiteral("Album: ") + values.album);
        printLine(stdout, QStringLiteral("Year: ") + values.year);
        printLine(stdout, QStringLiteral("Genre: ") + values.genre);
        printLine(stdout, QStringLiteral("Comment: ") + values.comment);
        return 0;
    }

    for (std::size_t i = 0; i < std::size(members); ++i) {
        const char* option = kTagFieldOptions[i].longName;
        if (commandLine.isSet(option)) values.*(members[i]) = commandLine.value(option).trimmed();
    }
    // The genre as the settings dialog's list offers it: a list name in any letter case.
    if (const QString genre = values.genre; !genre.isEmpty()) {
        const int entry = GenreComboIndex(genre);
        if (entry == 0) return commandLine.usageError(QStringLiteral("unknown genre \"") + genre + QLatin1Char('"'));
        values.genre = GenreNames().at(entry - 1);
    }
    if (!SaveDefaultTags(values, file)) {
        printLine(stderr, QLatin1String(kDefaultTagsSaveErrorText) + QLatin1Char(' ') + file);
        return 1;
    }
    return 0;
}

}  // namespace

const Command kDefaultsCommand = {
    "defaults", runDefaultsCommand, "Print the default tag that new MP3 files can receive, or set fields of it",
    "defaults [--title T] [--artist A] [--album L] [--year Y] [--comment C] [--genre G]", kTagFieldOptions,
    Operands::None,
};

}  // namespace sonivex
