#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>
#include <sys/stat.h>

#include "DefaultTags.h"
#include "Genres.h"
#include "Mp3Commands.h"
#include "cMP3Info.h"
#include "mainbas.h"

namespace sonivex {
namespace {

// The tag fields first: defaults takes those alone.
constexpr CommandOption kTagOptions[] = {
    {nullptr, "title", "T", "the title"},
    {nullptr, "artist", "A", "the artist"},
    {nullptr, "album", "L", "the album"},
    {nullptr, "year", "Y", "the year"},
    {nullptr, "comment", "C", "the comment"},
    {nullptr, "genre", "G", "the genre: a name in any letter case (tag also takes a number 0-255)"},
    {nullptr, "from-defaults", nullptr, "copy the default tag instead of setting fields"},
    {nullptr, "force", nullptr, "write a tag into a file without an MPEG audio frame too"},
};
constexpr qsizetype kTagFieldCount = 6;

struct TagEdits {
    std::optional<QString> title, artist, album, year, comment;
    std::optional<int> genre;  // the genre byte
};

// A genre as the user gives it: a name in any letter case, or a number 0-255.
std::optional<int> parseGenre(const QString& text) {
    bool isNumber = false;
    const int number = text.trimmed().toInt(&isNumber);
    if (isNumber) return number >= 0 && number <= 255 ? std::optional<int>(number) : std::nullopt;
    const QStringList& names = GenreNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(text.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return std::nullopt;
}

// Clears the read-only state (owner write permission) for the write and puts the file's mode
// back as it was when it goes out of scope.
class WritableForTheWrite {
public:
    explicit WritableForTheWrite(const QString& file) : name_(QFile::encodeName(file)) {
        struct stat st;
        if (::stat(name_.constData(), &st) != 0) return;
        mode_ = st.st_mode & 07777;
        known_ = true;
        if (!(mode_ & S_IWUSR)) ::chmod(name_.constData(), mode_ | S_IWUSR);
    }
    ~WritableForTheWrite() {
        struct stat st;
        if (known_ && ::stat(name_.constData(), &st) == 0 && (st.st_mode & 07777) != mode_) ::chmod(name_.constData(), mode_);
    }
    WritableForTheWrite(const WritableForTheWrite&) = delete;
    WritableForTheWrite& operator=(const WritableForTheWrite&) = delete;

private:
    QByteArray name_;
    mode_t mode_ = 0;
    bool known_ = false;
};

// The tag editor's save: given fields replace the file's values, the others keep them.
bool writeEdits(cMP3Info& info, const QString& file, const TagEdits& edits) {
    info.setFileName(file);
    info.ReadTag();
    const auto pick = [](const std::optional<QString>& given, const QString& current) {
        return (given ? *given : current).trimmed();
    };
    const QString title = pick(edits.title, info.title());
    const QString artist = pick(edits.artist, info.Artist());
    const QString album = pick(edits.album, info.Album());
    const QString year = pick(edits.year, info.Year());
    const QString comment = pick(edits.comment, info.Comment());
    info.setTitle(title);
    info.setArtist(artist);
    info.setAlbum(album);
    info.setYear(year);
    info.setComment(comment);
    // The genre byte stays as it was (even a number outside the name list) unless one is given.
    if (edits.genre) info.setGenreByte(quint8(*edits.genre));
    else if (!info.TagPresent()) info.setGenreByte(quint8(kNoGenre));
    return info.WriteTag(file);
}

int runTagCommand(const CommandLine& commandLine) {
    TagEdits edits;
    std::optional<QString>* fields[] = {&edits.title, &edits.artist, &edits.album, &edits.year, &edits.comment};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        if (commandLine.isSet(kTagOptions[i].longName)) *fields[i] = commandLine.value(kTagOptions[i].longName);
    if (commandLine.isSet("genre")) {
        const QString genre = commandLine.value("genre");
        edits.genre = parseGenre(genre);
        if (!edits.genre) return commandLine.usageError(QStringLiteral("unknown genre \"%1\" (a genre name or a number 0-255)").arg(genre));
    }
    const bool fromDefaults = commandLine.isSet("from-defaults");
    const bool force = commandLine.isSet("force");
    const QStringList files = commandLine.operands();
    const bool anyField = edits.title || edits.artist || edits.album || edits.year ||
                          edits.comment || edits.genre;
    if (fromDefaults && anyField) {
        return commandLine.usageError(QStringLiteral("--from-defaults takes no tag fields"));
    }

    int status = 0;
    cMP3Info info;
    for (const QString& file : files) {
        bool ok = false;
        QString reason;
        if (!FileExists(file)) {
            reason = QStringLiteral("no such file");
        } else if (!QFileInfo(file).isFile()) {
            reason = QStringLiteral("not a regular file");
        } else if (!force && !cMP3Info::HasMpegFrame(file)) {
            reason = QStringLiteral("no MPEG audio frame found; --force writes the tag anyway");
        } else {
            const WritableForTheWrite writable(file);
            if (fromDefaults) {
                switch (CopyDefaultTags(info, file)) {
                case DefaultTagCopy::Written: ok = true; break;
                case DefaultTagCopy::NoDefaults: reason = QStringLiteral("no default tags"); break;
                case DefaultTagCopy::NoTarget: reason = QStringLiteral("no such file"); break;
                case DefaultTagCopy::WriteFailed: reason = info.WriteError(); break;
                }
            } else {
                ok = writeEdits(info, file, edits);
                if (!ok) reason = info.WriteError();
            }
        }
        if (!ok) {
            status = 1;
            printLine(stderr, QStringLiteral("Update mp3 tag information error! ") + file +
                                  (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')));
        }
    }
    return status;
}

}  // namespace

const std::span<const CommandOption> kTagFieldOptions(kTagOptions, kTagFieldCount);

const Command kTagCommand = {
    "tag", runTagCommand, "Write ID3v1 tag fields into MP3 files, or copy the default tag into them",
    "tag [--title T] [--artist A] [--album L] [--year Y] [--comment C] [--genre G] [--from-defaults] [--force] FILE...",
    kTagOptions, Operands::Files,
};

}  // namespace sonivex
