// Tag half of cMP3Info: the 128-byte ID3v1 record at the end of a file.
#include <QFile>
#include <QFileInfo>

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
    QByteArray out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) out.append(' ');  // control characters
        else out.append(c <= 0xFF ? static_cast<char>(c) : '?');
    }
    return out;
}

bool lastBlockIsTag(QFile& file, qint64 length) {
    if (length < cMP3Info::kTagSize) return false;
    if (!file.seek(length - cMP3Info::kTagSize)) return false;
    return file.read(3) == "TAG";
}

}  // namespace

void cMP3Info::clearRecord() {
    record_ = QByteArray(kTagSize, ' ');
    record_[kGenreOffset] = '\0';
    tagPresent_ = false;
}

void cMP3Info::ReadTag() {
    clearRecord();
    QFile file;
    if (!openRegularFile(file, fileName_)) return;
    const qint64 length = file.size();
    if (length < kTagSize || !file.seek(length - kTagSize)) return;
    const QByteArray block = file.read(kTagSize);
    if (block.size() != kTagSize) return;
    record_ = block;
    tagPresent_ = record_.startsWith("TAG");
}

bool cMP3Info::WriteTag(const QString& path) {
    writeError_.clear();
    const QByteArray name = QFile::encodeName(path);
    // The name is opened once and tested on the descriptor: only a regular file takes a tag
    // (a FIFO must not block, a device must not be written).
    bool existed = true;
    int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) {
        existed = false;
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
    if (!file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        writeError_ = file.errorString();
        return false;
    }
    const qint64 length = file.size();
    const bool replace = lastBlockIsTag(file, length);
    const qint64 at = replace ? length - kTagSize : length;

    QByteArray out = record_;
    out.replace(kIdOffset, 3, "TAG");
    QByteArray previous;
    if (replace) {
        if (!file.seek(at)) return false;
        previous = file.read(kTagSize);
    }
    if (!file.seek(at)) return false;
    const bool written = file.write(out) == kTagSize && file.flush();
    if (written) return true;

    // Put the file back as it was: drop an appended part, or restore the old record.
    writeError_ = file.errorString();
    file.unsetError();
    if (replace) {
        if (file.seek(at)) file.write(previous);
        file.flush();
    }
    file.resize(length);
    file.close();
    if (!existed) QFile::remove(path);
    return false;
}

QString cMP3Info::field(int offset, int width) const {
    if (!tagPresent_) return QString();
    QByteArray bytes = record_.mid(offset, width);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    qsizetype begin = 0, end = bytes.size();
    while (begin < end && bytes.at(begin) == ' ') ++begin;
    while (end > begin && bytes.at(end - 1) == ' ') --end;
    return QString::fromLatin1(bytes.mid(begin, end - begin));
}

void cMP3Info::setField(int offset, int width, const QString& text) {
    QByteArray bytes = toLatin1Bytes(text).left(width);
    bytes.append(QByteArray(width - bytes.size(), ' '));
    record_.replace(offset, width, bytes);
}

QString cMP3Info::title() const { return field(kTitleOffset, kTitleWidth); }
void cMP3Info::setTitle(const QString& text) { setField(kTitleOffset, kTitleWidth, text); }
QString cMP3Info::Artist() const { return field(kArtistOffset, kArtistWidth); }
void cMP3Info::setArtist(const QString& text) { setField(kArtistOffset, kArtistWidth, text); }
QString cMP3Info::Album() const { return field(kAlbumOffset, kAlbumWidth); }
void cMP3Info::setAlbum(const QString& text) { setField(kAlbumOffset, kAlbumWidth, text); }
QString cMP3Info::Year() const { return field(kYearOffset, kYearWidth); }
void cMP3Info::setYear(const QString& text) { setField(kYearOffset, kYearWidth, text); }
QString cMP3Info::Comment() const { return field(kCommentOffset, kCommentWidth); }
void cMP3Info::setComment(const QString& text) {
    // ID3v1.1: byte 28 of the comment is zero and byte 29 the track number.
    constexpr int kTrackMarker = kCommentOffset + 28, kTrack = kCommentOffset + 29;
    const bool hasTrack = record_.at(kTrackMarker) == '\0' && record_.at(kTrack) != '\0';
    if (hasTrack && toLatin1Bytes(text).size() <= 28) {
        setField(kCommentOffset, 28, text);
        return;
    }
    setField(kCommentOffset, kCommentWidth, text);
}

int cMP3Info::track() const {
    if (!tagPresent_ || record_.at(kCommentOffset + 28) != '\0') return 0;
    return static_cast<quint8>(record_.at(kCommentOffset + 29));
}

void cMP3Info::setTrack(int number) {
    if (number < 1 || number > 255) {
        if (track() != 0) {
            // The comment may use both bytes again.
            record_[kCommentOffset + 28] = ' ';
            record_[kCommentOffset + 29] = ' ';
        }
        return;
    }
    record_[kCommentOffset + 28] = '\0';
    record_[kCommentOffset + 29] = static_cast<char>(number);
}

QString cMP3Info::Genre() const {
    if (!tagPresent_) return QString();
    return GenreConvert(static_cast<int>(genreByte())).trimmed();
}

void cMP3Info::setGenre(const QString& name) {
    record_[kGenreOffset] = static_cast<char>(GenreConvert(name));
}

void cMP3Info::setGenreByte(quint8 number) { record_[kGenreOffset] = static_cast<char>(number); }

}  // namespace sonivex
