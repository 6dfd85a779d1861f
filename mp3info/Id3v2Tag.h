// The ID3v2 tag at the start of an MP3 file, read and written through TagLib.
//
// Reading takes the text fields, the track as N/M, the front cover and the user texts (TXXX).
// Writing changes only what it is asked to change: every other frame (lyrics, private data,
// frames we do not know) is kept. A new tag is ID3v2.4 with UTF-8 text; an existing ID3v2.3
// tag stays ID3v2.3. The file is rewritten beside itself and moved into place, so a write
// that fails leaves it as it was.
#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace sonivex {

// An attached picture: its bytes, MIME type and ID3v2 picture type (3 = front cover).
struct Id3v2Picture {
    static constexpr int kFrontCover = 3;
    QByteArray data;
    QString mimeType;
    int type = kFrontCover;
    QString description;
    bool isNull() const { return data.isEmpty(); }
    bool operator==(const Id3v2Picture&) const = default;
};

// What a file's ID3v2 tag holds.
struct Id3v2Info {
    bool present = false;
    int majorVersion = 0;  // 2, 3 or 4
    QString title, artist, album, year, comment, genre;
    int track = 0, trackTotal = 0;  // TRCK "N/M"; 0 when absent
    Id3v2Picture cover;             // the front cover, else the first picture; null when none
    int pictureCount = 0;
    QMap<QString, QString> userTexts;  // TXXX description -> value
};

// The changes of one write; fields left empty are not touched.
struct Id3v2Changes {
    std::optional<QString> title, artist, album, year, comment, genre;
    std::optional<QString> track;                 // "N", "N/M", or "" to remove
    std::optional<Id3v2Picture> cover;            // a null picture removes every picture
    QMap<QString, QString> userTexts;             // TXXX to set; an empty value removes it
    bool any() const {
        return title || artist || album || year || comment || genre || track || cover || !userTexts.isEmpty();
    }
};

// The ID3v2 tag of a regular file; `present` is false without one (or for anything else).
Id3v2Info ReadId3v2(const QString& path);
// The ID3v2 tag of the bytes of a file's beginning (at least the whole tag).
Id3v2Info ReadId3v2FromBytes(const QByteArray& head);

// The same reads for a list row: the text fields, the track and the user texts with the
// values the full read gives, while pictures, objects, private data and the other frames
// that are not text are passed over unparsed (`cover` stays null, `pictureCount` 0).
Id3v2Info ReadId3v2Fields(const QString& path);
Id3v2Info ReadId3v2FieldsFromBytes(const QByteArray& head);

// How many bytes of a file's start a list row reads first.
constexpr qint64 kId3v2RowPartBytes = 16 * 1024;

// The read of a list row, from the open regular file `fd` of `fileSize` bytes. The first
// kId3v2RowPartBytes of the file are read at once and the frames lying wholly inside them
// are parsed as ReadId3v2Fields parses them; a frame that the end of that part cuts is left
// out, never cut short. When the tag is longer than that part and the title or the artist
// is missing from it, the whole tag is read and parsed again. So the title and the artist
// are always those ReadId3v2Fields gives. The other fields are too when the tag fits in the
// part, when the whole tag was read, or when their frames come before the part's end;
// otherwise they may be empty.
Id3v2Info ReadId3v2RowFields(int fd, qint64 fileSize);

// A file's bytes with `changes` applied to its ID3v2 tag (created when missing and
// `changes.any()`); the rest of the data is kept. Empty with `error` set when TagLib fails.
QByteArray ApplyId3v2Changes(const QByteArray& file, const Id3v2Changes& changes, QString* error);

// "image/jpeg" or "image/png" by the image's signature; "" for anything else.
QString ImageMimeType(const QByteArray& image);

// "N/M" (or "N", or "") as the TRCK text of a track number and total.
QString TrackText(int track, int total);

// Replaces the regular file `path` by `content`: written beside it, flushed to disk, given
// the file's permissions and renamed over it. False with `error` set (the system's reason)
// when any step fails; the file is then as it was.
[[nodiscard]] bool ReplaceFileContent(const QString& path, const QByteArray& content, QString* error);

}  // namespace sonivex
