#include <cstdio>
#include <optional>

#include "DefaultTags.h"
#include "Genres.h"
#include "Mp3Commands.h"
#include "StartupFiles.h"

namespace sonivex {
namespace {

void print(FILE* to, const QString& line) {
    std::fputs(line.toUtf8().constData(), to);
    std::fputc('\n', to);
}

int usage(const QString& problem) {
    print(stderr, QStringLiteral("tarnwick defaults: ") + problem);
    print(stderr, QStringLiteral("usage: tarnwick defaults [--title T] [--artist A] [--album L] [--year Y] "
                                 "[--comment C] [--genre G]"));
    return 2;
}

}  // namespace

int runDefaultsCommand(const QStringList& args) {
    struct Field {
        const char* option;
        QString DefaultTagValues::*member;
        std::optional<QString> value;
    };
    Field fields[] = {
        {"--title", &DefaultTagValues::title, {}},     {"--artist", &DefaultTagValues::artist, {}},
        {"--album", &DefaultTagValues::album, {}},     {"--year", &DefaultTagValues::year, {}},
        {"--comment", &DefaultTagValues::comment, {}}, {"--genre", &DefaultTagValues::genre, {}},
    };
    bool anyGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const QString name = eq >= 0 ? a.left(eq) : a;
        Field* field = nullptr;
        for (Field& f : fields) {
            if (name == QLatin1String(f.option)) field = &f;
        }
        if (!field) return usage(QStringLiteral("unknown argument ") + a);
        if (eq >= 0) {
            field->value = a.mid(eq + 1);
        } else if (i + 1 < args.size()) {
            field->value = args.at(++i);
        } else {
            return usage(QStringLiteral("missing value for ") + a);
        }
        anyGiven = true;
    }

    // The data folder and its installed default-tag file, as the window prepares them.
    // A folder that cannot be made shows when the defaults are read or saved.
    (void)prepareDataFolder();
    const QString file = DefaultTagFilePath();
    DefaultTagValues values = ReadDefaultTags(file);

    if (!anyGiven) {
        print(stdout, QStringLiteral("Title: ") + values.title);
        print(stdout, QStringLiteral("Artist: ") + values.artist);
        print(stdout, QStringLiteral("Album: ") + values.album);
        print(stdout, QStringLiteral("Year: ") + values.year);
        print(stdout, QStringLiteral("Genre: ") + values.genre);
        print(stdout, QStringLiteral("Comment: ") + values.comment);
        return 0;
    }

    for (const Field& f : fields) {
        if (f.value) values.*(f.member) = f.value->trimmed();
    }
    // The genre as the settings dialog's list offers it: a list name in any letter case.
    if (const QString genre = values.genre; !genre.isEmpty()) {
        const int entry = GenreComboIndex(genre);
        if (entry == 0) return usage(QStringLiteral("unknown genre \"") + genre + QLatin1Char('"'));
        values.genre = GenreNames().at(entry - 1);
    }
    if (!SaveDefaultTags(values, file)) {
        print(stderr, QLatin1String(kDefaultTagsSaveErrorText) + QLatin1Char(' ') + file);
        return 1;
    }
    return 0;
}

}  // namespace sonivex
