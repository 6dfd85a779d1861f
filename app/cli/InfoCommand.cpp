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

// The six text lines of a tag, then its track when it has one.
void printTexts(const QString& prefix, const TagTexts& t) {
    printLine(stdout, prefix + QStringLiteral("Title: ") + escapeControls(t.title));
    printLine(stdout, prefix + QStringLiteral("Artist: ") + escapeControls(t.artist));
    printLine(stdout, prefix + QStringLiteral("Album: ") + escapeControls(t.album));
    printLine(stdout, prefix + QStringLiteral("Year: ") + escapeControls(t.year));
    printLine(stdout, prefix + QStringLiteral("Genre: ") + escapeControls(t.genre));
    printLine(stdout, prefix + QStringLiteral("Comment: ") + escapeControls(t.comment));
    if (t.track > 0) printLine(stdout, prefix + QStringLiteral("Track: ") + TrackText(t.track, t.trackTotal));
}

// What an ID3v2 tag adds: its version, the ID3v1 fields when they say something else, the
// cover and the loudness values; the ID3v1 text encoding when it is not Latin-1.
void printTagExtras(const cMP3Info& info) {
    for (const QString& line : TagDetailLines(info)) printLine(stdout, escapeControls(line));
    if (!info.Id3v2Present() || !info.TagPresent()) return;
    TagTexts v1 = info.Id3v1Texts(), v2 = info.Id3v2Texts();
    v2.trackTotal = 0;
    if (v1 != v2) printTexts(QStringLiteral("ID3v1 "), v1);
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
        printTexts(QString(), {info.title(), info.Artist(), info.Album(), info.Year(), info.Genre(), info.Comment(),
                               info.track(), info.trackTotal()});
        printTagExtras(info);
        std::fflush(stdout);
    }
    return status;
}

}  // namespace

const Command kInfoCommand = {
    "info", runInfoCommand, "Print each MP3 file's stream information and its ID3v2 and ID3v1 tags", "info FILE...", {}, Operands::Files,
};

}  // namespace sonivex
