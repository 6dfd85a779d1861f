#include <cstdio>

#include "InfoText.h"
#include "Mp3Commands.h"
#include "cMP3Info.h"
#include "mainbas.h"

namespace sonivex {
namespace {
void print(FILE* to, const QString& line) {
    std::fputs(line.toUtf8().constData(), to);
    std::fputc('\n', to);
}
}  // namespace

int runInfoCommand(const QStringList& args) {
    if (args.isEmpty()) {
        print(stderr, QStringLiteral("usage: tarnwick info FILE..."));
        return 2;
    }
    int status = 0;
    cMP3Info info;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& file = args.at(i);
        if (i > 0) print(stdout, QString());
        if (!FileExists(file)) print(stderr, QStringLiteral("tarnwick info: no such file: ") + file);
        info.setFileName(file);
        info.ReadMP3Header();
        info.ReadTag();
        if (!info.ValidHeader()) status = 1;
        for (const QString& line : Mp3InformationText(info).split(QStringLiteral("\r\n"))) {
            print(stdout, line);
        }
        print(stdout, QStringLiteral("Title: ") + info.title());
        print(stdout, QStringLiteral("Artist: ") + info.Artist());
        print(stdout, QStringLiteral("Album: ") + info.Album());
        print(stdout, QStringLiteral("Year: ") + info.Year());
        print(stdout, QStringLiteral("Genre: ") + info.Genre());
        print(stdout, QStringLiteral("Comment: ") + info.Comment());
        std::fflush(stdout);
    }
    return status;
}

}  // namespace sonivex
