// Tag half of cMP3Info: the 128-byte ID3v1 record at the end of a file.
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Genres.h"
#include "cMP3Info.h"
#include "RegularFile.h"
#include "mainbas.h"

namespace sonivex {
namespace {

// Offsets of the record's fields.
constexpr int kIdOffset = 0, kTitleOffset = 3, kArtistOffset = 33, kAlbumOffset = 63,
              kYearOffset = 93, kCommentOffset = 97, kGenreOffset = 127;

// Latin-1 bytes of `text`, one "?" for each character outside Latin-1.
QByteArray toLatin1Bytes(const QString& text) {
    // Characters below 0x20 and from 0x7F to 0x9F become a blank, so the fixed-width record never
    // holds a control byte. Anything above 0xFF becomes "?". For example, "é" (U+00E9) stays the
    // single byte 0xE9, and "€" (U+20AC) becomes "?".
    QByteArray out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) out.append(' ');  // control characters
        else out.append(c <= 0xFF ? static_cast<char>(c) : '?');
    }
    return out;
}

// The ID3v1 text encoding; empty for Latin-1.
QByteArray& id3v1Codec() {
    // A function-local static, so one encoding is shared by every cMP3Info in the process. It is
    // empty for Latin-1 and is changed only by setId3v1Encoding.
    static QByteArray name;
    return name;
}

// The bytes of `text` in the ID3v1 encoding, at most `width` of them and never half a
// character; "?" for a character the encoding lacks, a blank for a control character.
QByteArray encodeField(const QString& text, int width) {
    // Latin-1 has one byte per character, so cutting with left(width) can never split a character.
    if (id3v1Codec().isEmpty()) return toLatin1Bytes(text).left(width);
    // Each character is encoded on its own, so the width check below sees whole characters,
    // including multi-byte ones.
    QStringEncoder encoder(id3v1Codec().constData(), QStringConverter::Flag::Stateless);
    QByteArray out;
    for (const char32_t c : text.toUcs4()) {
        QByteArray bytes;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            bytes = " ";
        } else {
            bytes = encoder.encode(QString::fromUcs4(&c, 1));
            // A character the codec cannot encode either sets the error or yields no bytes. The
            // state is reset so the next character starts clean.
            if (encoder.hasError() || bytes.isEmpty()) {
                encoder.resetState();
                bytes = "?";
            }
        }
        // Stops at the first character that does not fit, and later shorter ones are not tried.
        // For example, with width 30, 29 bytes taken and a 2-byte character next, the result is 29
        // bytes, and setField pads the rest with a blank.
        if (out.size() + bytes.size() > width) break;
        out += bytes;
    }
    return out;
}

// Decodes with the same encoding encodeField uses, so a field read back matches what was written
// in that encoding.
QString decodeField(const QByteArray& bytes) {
    if (id3v1Codec().isEmpty()) return QString::fromLatin1(bytes);
    QStringDecoder decoder(id3v1Codec().constData(), QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// Leaves the file position just after the three bytes read, so callers seek again before using the
// file.
bool lastBlockIsTag(QFile& file, qint64 length) {
    if (length < cMP3Info::kTagSize) return false;
    if (!file.seek(length - cMP3Info::kTagSize)) return false;
    return file.read(3) == "TAG";
}

}  // namespace

// The blank record has spaces everywhere and a zero genre byte, with no "TAG" id. The id is
// stamped only when the record is written, and the cleared flags make field() return empty
// strings.
void cMP3Info::clearRecord() {
    record_ = QByteArray(kTagSize, ' ');
    record_[kGenreOffset] = '\0';
    tagPresent_ = false;
    recordEdited_ = false;
}

// Resets both tags and pending changes. The ID3v2 tag is read by path before the descriptor is
// opened, so if the open or fstat fails, the ID3v2 texts remain while the ID3v1 record stays
// blank.
void cMP3Info::ReadTag() {
    clearRecord();
    changes_ = {};
    id3v2_ = ReadId3v2(fileName_);
    const UniqueFd fd = openRegularFileDescriptor(fileName_);
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0) return;
    readRecord(fd.get(), st.st_size);
}

// Unlike ReadTag, a failed open or fstat here leaves both tags empty.
void cMP3Info::ReadTagFields() {
    clearRecord();
    changes_ = {};
    id3v2_ = {};
    // One descriptor serves both tags of the row.
    const UniqueFd fd = openRegularFileDescriptor(fileName_);
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0) return;
    id3v2_ = ReadId3v2RowFields(fd.get(), st.st_size);
    readRecord(fd.get(), st.st_size);
}

void cMP3Info::readRecord(int fd, qint64 length) {
    // A file shorter than the record keeps the blank record.
    if (length < kTagSize) return;
    QByteArray block(kTagSize, Qt::Uninitialized);
    qint64 done = 0;
    // pread does not move the descriptor's offset, so a shared descriptor is unaffected. Short
    // reads continue at the next offset and EINTR is retried. An error or end of file returns
    // early, so record_ is replaced only when all bytes were read.
    while (done < kTagSize) {
        const ssize_t n = ::pread(fd, block.data() + done, static_cast<size_t>(kTagSize - done), length - kTagSize + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += n;
    }
    record_ = block;
    // The block is kept even without "TAG", but field() and the genre and track readers return
    // nothing while tagPresent_ is false.
    tagPresent_ = record_.startsWith("TAG");
}

bool cMP3Info::WriteTag(const QString& path) {
    writeError_.clear();
    const QByteArray name = QFile::encodeName(path);
    // The name is opened once and tested on the descriptor: only a regular file takes a tag
    // (a FIFO must not block, a device must not be written).
    bool existed = true;
    // O_NONBLOCK keeps the open of a FIFO from hanging before the fstat test.
    int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) {
        existed = false;
        // O_EXCL creates the file only if it is still absent. existed=false makes a failed write
        // remove the new file.
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        writeError_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        writeError_ = QStringLiteral("not a regular file");
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    // With AutoCloseHandle the QFile owns the descriptor from here on and closes it itself.
    if (!file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        writeError_ = file.errorString();
        return false;
    }
    const qint64 length = file.size();
    const bool replace = lastBlockIsTag(file, length);
    // The record goes over an old record or after the end. For example, a 5,000,000-byte file with
    // a tag writes at 4,999,872. Without a tag it writes at 5,000,000 and grows to 5,000,128.
    const qint64 at = replace ? length - kTagSize : length;

    QByteArray out = record_;
    out.replace(kIdOffset, 3, "TAG");
    // A copy of the old record is kept so a failed write can be undone.
    QByteArray previous;
    if (replace) {
        // A failed seek returns before anything is written, with writeError_ left empty.
        if (!file.seek(at)) return false;
        previous = file.read(kTagSize);
    }
    if (!file.seek(at)) return false;
    // Success needs all record bytes written and flushed.
    const bool written = file.write(out) == kTagSize && file.flush();
    if (written) return true;

    // Put the file back as it was: drop an appended part, or restore the old record.
    writeError_ = file.errorString();
    // The error text is saved first, then cleared, so the restoring writes start without it.
    file.unsetError();
    if (replace) {
        if (file.seek(at)) file.write(previous);
        file.flush();
    }
    // Truncates back to the old length. This drops an appended record, and leaves the size
    // unchanged when one was replaced.
    file.resize(length);
    file.close();
    if (!existed) QFile::remove(path);
    return false;
}

// Without a record every field reads as empty.
QString cMP3Info::field(int offset, int width) const {
    if (!tagPresent_) return QString();
    QByteArray bytes = record_.mid(offset, width);
    // The field is cut at the first NUL, then stripped of blanks at both ends. In an ID3v1.1
    // comment the zero at byte 28 therefore hides the track byte after it.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    qsizetype begin = 0, end = bytes.size();
    while (begin < end && bytes.at(begin) == ' ') ++begin;
    while (end > begin && bytes.at(end - 1) == ' ') --end;
    return decodeField(bytes.mid(begin, end - begin));
}

bool cMP3Info::setId3v1Encoding(const QString& name) {
    // An empty name, "ISO-8859-1" or "Latin1" in any letter case selects the Latin-1 path. Any
    // other name must both decode and encode, or false is returned and the setting stays
    // unchanged.
    const QByteArray codec = name.trimmed().toLatin1();
    if (codec.isEmpty() || codec.compare("ISO-8859-1", Qt::CaseInsensitive) == 0 ||
        codec.compare("Latin1", Qt::CaseInsensitive) == 0) {
        id3v1Codec().clear();
        return true;
    }
    if (!QStringDecoder(codec.constData()).isValid() || !QStringEncoder(codec.constData()).isValid()) return false;
    id3v1Codec() = codec;
    return true;
}

QString cMP3Info::Id3v1Encoding() {
    return id3v1Codec().isEmpty() ? QStringLiteral("ISO-8859-1") : QString::fromLatin1(id3v1Codec());
}

bool cMP3Info::Id3v1EncodingIsLatin1() { return id3v1Codec().isEmpty(); }

QStringList cMP3Info::Id3v1EncodingChoices() {
    // "ISO-8859-1" is always offered first. The others are offered only when this Qt build can
    // both decode and encode them.
    QStringList choices{QStringLiteral("ISO-8859-1")};
    for (const char* name : {"windows-1252", "windows-1250", "windows-1251", "windows-1253", "windows-1254",
                             "windows-1255", "windows-1256", "windows-1257", "ISO-8859-2", "ISO-8859-5", "KOI8-R",
                             "KOI8-U", "Shift_JIS", "EUC-JP", "GBK", "GB18030", "Big5", "EUC-KR", "windows-874"})
        if (QStringDecoder(name).isValid() && QStringEncoder(name).isValid()) choices << QString::fromLatin1(name);
    return choices;
}

void cMP3Info::setField(int offset, int width, const QString& text) {
    // Marks the record edited so WriteTags writes it even when the file had none.
    recordEdited_ = true;
    QByteArray bytes = encodeField(text, width);
    // Blank padding keeps the field at exactly width bytes, so the record keeps its size.
    bytes.append(QByteArray(width - bytes.size(), ' '));
    record_.replace(offset, width, bytes);
}

namespace {
// The ID3v2 text when there is one, else the ID3v1 field.
QString preferred(const QString& v2, const QString& v1) { return v2.isEmpty() ? v1 : v2; }
// Records a text for both tags: the pending change and, when the file has an ID3v2 tag, the
// text its readers give.
void remember(std::optional<QString>& change, QString& v2, bool present, const QString& text) {
    change = text;
    if (present) v2 = text;
}
}  // namespace

// A non-empty ID3v2 text wins, and the ID3v1 field is the fallback. The other text getters follow
// the same rule.
QString cMP3Info::title() const { return preferred(id3v2_.title, field(kTitleOffset, kTitleWidth)); }
void cMP3Info::setTitle(const QString& text) {
    setField(kTitleOffset, kTitleWidth, text);
    remember(changes_.title, id3v2_.title, id3v2_.present, text);
}
QString cMP3Info::Artist() const { return preferred(id3v2_.artist, field(kArtistOffset, kArtistWidth)); }
void cMP3Info::setArtist(const QString& text) {
    setField(kArtistOffset, kArtistWidth, text);
    remember(changes_.artist, id3v2_.artist, id3v2_.present, text);
}
QString cMP3Info::Album() const { return preferred(id3v2_.album, field(kAlbumOffset, kAlbumWidth)); }
void cMP3Info::setAlbum(const QString& text) {
    setField(kAlbumOffset, kAlbumWidth, text);
    remember(changes_.album, id3v2_.album, id3v2_.present, text);
}
QString cMP3Info::Year() const { return preferred(id3v2_.year, field(kYearOffset, kYearWidth)); }
void cMP3Info::setYear(const QString& text) {
    setField(kYearOffset, kYearWidth, text);
    remember(changes_.year, id3v2_.year, id3v2_.present, text);
}
QString cMP3Info::Comment() const { return preferred(id3v2_.comment, field(kCommentOffset, kCommentWidth)); }
void cMP3Info::setComment(const QString& text) {
    remember(changes_.comment, id3v2_.comment, id3v2_.present, text);
    // ID3v1.1: byte 28 of the comment is zero and byte 29 the track number.
    constexpr int kTrackMarker = kCommentOffset + 28, kTrack = kCommentOffset + 29;
    // The track test reads the record before it is changed.
    const bool hasTrack = record_.at(kTrackMarker) == '\0' && record_.at(kTrack) != '\0';
    // A comment that encodes to at most 28 bytes is written into 28 bytes, keeping the zero marker
    // and track byte. A longer one takes all 30 bytes and overwrites the track. For example, a
    // 29-byte comment plus one blank pad fills bytes 0–29.
    if (hasTrack && encodeField(text, kCommentWidth).size() <= 28) {
        setField(kCommentOffset, 28, text);
        return;
    }
    setField(kCommentOffset, kCommentWidth, text);
}

int cMP3Info::track() const { return id3v2_.track > 0 ? id3v2_.track : id3v1Track(); }

int cMP3Info::id3v1Track() const {
    // Only an ID3v1.1 zero marker makes byte 29 a track. The byte is read unsigned, giving 0–255.
    if (!tagPresent_ || record_.at(kCommentOffset + 28) != '\0') return 0;
    return static_cast<quint8>(record_.at(kCommentOffset + 29));
}

void cMP3Info::setTrack(int number, int total) {
    // A number below 1 clears the total. A negative total keeps the current ID3v2 total, so
    // setTrack(3, -1) with a total of 12 keeps 12.
    const int newTotal = number < 1 ? 0 : total < 0 ? id3v2_.trackTotal : total;
    changes_.track = TrackText(number, newTotal);
    if (id3v2_.present) {
        id3v2_.track = std::max(number, 0);
        id3v2_.trackTotal = newTotal;
    }
    // Numbers outside 1–255 do not fit the byte. When a track is still reported, the marker and
    // byte are blanked so the comment regains them.
    if (number < 1 || number > 255) {
        if (track() != 0) {
            // The comment may use both bytes again.
            record_[kCommentOffset + 28] = ' ';
            record_[kCommentOffset + 29] = ' ';
        }
        return;
    }
    recordEdited_ = true;
    record_[kCommentOffset + 28] = '\0';
    record_[kCommentOffset + 29] = static_cast<char>(number);
}

QString cMP3Info::Genre() const { return preferred(id3v2_.genre, id3v1Genre()); }

QString cMP3Info::id3v1Genre() const {
    if (!tagPresent_) return QString();
    // The genre byte's name, trimmed; empty when the file has no record.
    return GenreConvert(static_cast<int>(genreByte())).trimmed();
}

void cMP3Info::setGenre(const QString& name) {
    recordEdited_ = true;
    record_[kGenreOffset] = static_cast<char>(GenreConvert(name));
    remember(changes_.genre, id3v2_.genre, id3v2_.present, name);
}

// Changes only the ID3v1 byte, so the pending ID3v2 genre is left as it was.
void cMP3Info::setGenreByte(quint8 number) {
    recordEdited_ = true;
    record_[kGenreOffset] = static_cast<char>(number);
}

void cMP3Info::startId3v1FromId3v2() {
    // Runs only for a file with an ID3v2 tag and no ID3v1 record. It seeds the genre byte and a
    // 1–255 track from ID3v2 and leaves the texts to the setters. Marking the record edited makes
    // WriteTags add it.
    if (tagPresent_ || !id3v2_.present) return;
    record_[kGenreOffset] = static_cast<char>(GenreConvert(id3v2_.genre));
    if (id3v2_.track > 0 && id3v2_.track <= 255) {
        record_[kCommentOffset + 28] = '\0';
        record_[kCommentOffset + 29] = static_cast<char>(id3v2_.track);
    }
    recordEdited_ = true;
}

}  // namespace sonivex
