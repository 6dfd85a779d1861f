#include <QFile>
#include <cstdio>

#include "RegularFile.h"

#include "InfoText.h"
#include "Mp3Commands.h"
#include "cMP3Info.h"
#include "mainbas.h"

namespace sonivex {
namespace {
// Control characters of a tag field as "\xNN", so that a field cannot move the cursor or
// forge output lines.
QString escapeControls(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0)) out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else out += c;
    }
    return out;
}

int runInfoCommand(const CommandLine& commandLine) {
    const QStringList args = commandLine.operands();
    int status = 0;
    cMP3Info info;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& file = args.at(i);
        if (i > 0) printLine(stdout, QString());
        QFile probe;
        QString error;
        const bool readable = openRegularFile(probe, file, &error);
        probe.close();
        if (!readable) printLine(stderr, QStringLiteral("tarnwick info: ") + error);
        info.setFileName(file);
        info.ReadMP3Header();
        info.ReadTag();
        if (!info.ValidHeader()) {
            status = 1;
            if (readable) printLine(stderr, QStringLiteral("tarnwick info: no MPEG audio frame found: ") + file);
        }
        for (const QString& line : Mp3InformationText(info).split(QStringLiteral("\r\n"))) printLine(stdout, line);
        printLine(stdout, QStringLiteral("Title: ") + escapeControls(info.title()));
        printLine(stdout, QStringLiteral("Artist: ") + escapeControls(info.Artist()));
        printLine(stdout, QStringLiteral("Album: ") + escapeControls(info.Album()));
        printLine(stdout, QStringLiteral("Year: ") + escapeControls(info.Year()));
        printLine(stdout, QStringLiteral("Genre: ") + info.Genre());
        printLine(stdout, QStringLiteral("Comment: ") + escapeControls(info.Comment()));
        std::fflush(stdout);
    }
    return status;
}

}  // namespace

const Command kInfoCommand = {
    "info", runInfoCommand, "Print each MP3 file's stream information and ID3v1 tag", "info FILE...", {}, Operands::Files,
};

}  // namespace sonivex
