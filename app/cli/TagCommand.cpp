/*
 * Implements the tag command. It parses the field, genre, track and picture options into a
 * TagEdits. Then, for each operand, it checks that the file exists, is a regular file and, unless
 * --force is given, holds an MPEG audio frame, and writes either the edits or the default tag. One
 * cMP3Info serves every file, and writeEdits sets its file name and reads the tag anew each time.
 * A file that fails sets the status to 1 and is named on standard error, but the loop goes on with
 * the rest.
 */
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>
#include <sys/stat.h>

#include "DefaultTags.h"
#include "Id3v2Tag.h"
#include "RegularFile.h"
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
    {nullptr, "track", "N[/M]", "the track number, and the number of tracks (ID3v2 keeps M)"},
    {nullptr, "picture", "FILE", "embed a JPEG or PNG image as the front cover (ID3v2)"},
    {nullptr, "remove-picture", nullptr, "remove the embedded pictures (ID3v2)"},
    {nullptr, "id3v2", nullptr, "add an ID3v2.4 tag to files that have none (files with one always get it updated)"},
    {nullptr, "from-defaults", nullptr, "copy the default tag instead of setting fields"},
    {nullptr, "force", nullptr, "write a tag into a file without an MPEG audio frame too"},
};
// The first six options, title through genre, are the fields kTagFieldOptions exposes.
// runTagCommand also indexes the first five by position, so their order must stay.
constexpr qsizetype kTagFieldCount = 6;

struct TagEdits {
    std::optional<QString> title, artist, album, year, comment;
    std::optional<int> genre;  // the genre byte
    std::optional<int> track, trackTotal;
    std::optional<Id3v2Picture> cover;  // a null picture removes the pictures
    bool id3v2 = false;                 // add an ID3v2 tag where there is none
    // trackTotal and id3v2 are left out. A total always comes with a track, and --id3v2 alone is
    // not a field edit, so it may go with --from-defaults.
    bool any() const { return title || artist || album || year || comment || genre || track || cover; }
};

// "N" or "N/M" with N 0-9999 (0 removes the number) and M 0-9999.
bool parseTrack(const QString& text, TagEdits& edits) {
    // " 3/12" gives track 3 of 12. "3/" fails because the empty total is not a number, and "1/2/3"
    // fails on its part count.
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() > 2) return false;
    bool ok = false;
    const int number = parts.at(0).trimmed().toInt(&ok);
    if (!ok || number < 0 || number > 9999) return false;
    edits.track = number;
    if (parts.size() == 2) {
        const int total = parts.at(1).trimmed().toInt(&ok);
        if (!ok || total < 0 || total > 9999) return false;
        edits.trackTotal = total;
    }
    return true;
}

// The image of --picture as a front cover; a usage error text when it cannot be.
std::optional<Id3v2Picture> readPicture(const QString& path, QString* error) {
    // The limit is 16 MiB, that is 16,777,216 bytes.
    constexpr qint64 kMaxPicture = 16 * 1024 * 1024;
    const std::optional<QByteArray> data = readRegularFile(path, kMaxPicture, error);
    if (!data) return std::nullopt;
    const QString mime = ImageMimeType(*data);
    if (mime.isEmpty()) {
        *error = QStringLiteral("%1 is not a JPEG or PNG image").arg(path);
        return std::nullopt;
    }
    return Id3v2Picture{*data, mime, Id3v2Picture::kFrontCover, QString()};
}

// A genre as the user gives it: a name in any letter case, or a number 0-255.
std::optional<int> parseGenre(const QString& text) {
    bool isNumber = false;
    const int number = text.trimmed().toInt(&isNumber);
    // A number outside 0-255 fails here instead of falling through to the name search, so "300" is
    // an error.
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
    // When stat fails nothing is recorded and the destructor does nothing; otherwise only the
    // permission bits are kept.
    explicit WritableForTheWrite(const QString& file) : name_(QFile::encodeName(file)) {
        struct stat st;
        if (::stat(name_.constData(), &st) != 0) return;
        mode_ = st.st_mode & 07777;
        known_ = true;
        // Owner write permission is added only when it is missing.
        if (!(mode_ & S_IWUSR)) ::chmod(name_.constData(), mode_ | S_IWUSR);
    }
    ~WritableForTheWrite() {
        struct stat st;
        // The mode is restored only when it now differs. For example, 0444 made 0644 for the write
        // goes back to 0444.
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
    info.startId3v1FromId3v2();
    const auto pick = [](const std::optional<QString>& given, const QString& current) {
        // Given and kept values are both trimmed, so a value made only of spaces clears the field.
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
    if (edits.genre && *edits.genre < GenreNames().size()) info.setGenre(GenreNames().at(*edits.genre));
    else if (edits.genre) info.setGenreByte(quint8(*edits.genre));
    else if (!info.TagPresent() && !info.Id3v2Present()) info.setGenreByte(quint8(kNoGenre));
    // -1 is passed as the total when only N was given.
    if (edits.track) info.setTrack(*edits.track, edits.trackTotal.value_or(-1));
    if (edits.cover) info.setCover(*edits.cover);
    // A cover or its removal, a track total, or --id3v2 forces an ID3v2 write; otherwise ID3v2 is
    // updated only where the file already has one.
    const bool needsId3v2 = edits.id3v2 || edits.cover || edits.trackTotal;
    return info.WriteTags(file, needsId3v2 ? Id3v2Write::Always : Id3v2Write::WhenPresent);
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
    if (commandLine.isSet("track") && !parseTrack(commandLine.value("track"), edits))
        return commandLine.usageError(QStringLiteral("--track takes N or N/M (numbers 0-9999)"));
    if (commandLine.isSet("picture") && commandLine.isSet("remove-picture"))
        return commandLine.usageError(QStringLiteral("--picture and --remove-picture exclude each other"));
    if (commandLine.isSet("picture")) {
        QString error;
        edits.cover = readPicture(commandLine.value("picture"), &error);
        if (!edits.cover) return commandLine.usageError(error);
    }
    // The empty picture passes as the cover, so a removal also forces the ID3v2 write in
    // writeEdits.
    if (commandLine.isSet("remove-picture")) edits.cover = Id3v2Picture{};
    edits.id3v2 = commandLine.isSet("id3v2");
    const bool fromDefaults = commandLine.isSet("from-defaults");
    const bool force = commandLine.isSet("force");
    const QStringList files = commandLine.operands();
    const bool anyField = edits.any();
    // --id3v2 may still go with --from-defaults; it chooses Always for the default copy.
    if (fromDefaults && anyField) {
        return commandLine.usageError(QStringLiteral("--from-defaults takes no tag fields"));
    }

    int status = 0;
    cMP3Info info;
    for (const QString& file : files) {
        bool ok = false;
        QString reason;
        // The checks run in order and stop at the first reason; a file that fails any of them is
        // not opened for writing.
        if (!FileExists(file)) {
            reason = QStringLiteral("no such file");
        } else if (!QFileInfo(file).isFile()) {
            reason = QStringLiteral("not a regular file");
        } else if (!force && !cMP3Info::HasMpegFrame(file)) {
            reason = QStringLiteral("no MPEG audio frame found; --force writes the tag anyway");
        } else {
            // Lives for the whole write branch, so the mode is put back after either the default
            // copy or the edits.
            const WritableForTheWrite writable(file);
            if (fromDefaults) {
                switch (CopyDefaultTags(info, file, DefaultTagFilePath(),
                                        edits.id3v2 ? Id3v2Write::Always : Id3v2Write::WhenPresent)) {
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
            // One message per failing file, with the reason in brackets when there is one.
            printLine(stderr, QStringLiteral("Update mp3 tag information error! ") + file +
                                  (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')));
        }
    }
    return status;
}

}  // namespace

// A view over the first kTagFieldCount entries of kTagOptions, title through genre.
const std::span<const CommandOption> kTagFieldOptions(kTagOptions, kTagFieldCount);

const Command kTagCommand = {
    "tag", runTagCommand, "Write tag fields (ID3v1, and ID3v2 where there is one) into MP3 files, or copy the default tag",
    "tag [--title T] [--artist A] [--album L] [--year Y] [--comment C] [--genre G] [--track N[/M]]\n"
    "    [--picture FILE | --remove-picture] [--id3v2] [--from-defaults] [--force] FILE...",
    kTagOptions, Operands::Files,
};

}  // namespace sonivex
