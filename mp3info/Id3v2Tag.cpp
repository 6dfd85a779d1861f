#include "Id3v2Tag.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "RegularFile.h"

namespace sonivex {
namespace {

using TagLib::ByteVector;
using TagLib::String;

QString fromTagLib(const String& s) { return QString::fromStdString(s.to8Bit(true)); }
String toTagLib(const QString& s) { return String(s.toStdString(), String::UTF8); }
ByteVector toBytes(const QByteArray& a) { return ByteVector(a.constData(), static_cast<unsigned>(a.size())); }
QByteArray fromBytes(const ByteVector& v) { return QByteArray(v.data(), static_cast<qsizetype>(v.size())); }

// The text of the first frame `id`, "" without one.
QString frameText(const TagLib::ID3v2::Tag& tag, const char* id) {
    const auto& frames = tag.frameList(id);
    return frames.isEmpty() ? QString() : fromTagLib(frames.front()->toString());
}

// Bytes of the tag at the start of the `count` bytes `head`, header and footer included; 0
// without one.
qint64 tagLength(const char* head, qint64 count) {
    if (count < 10 || std::memcmp(head, "ID3", 3) != 0) return 0;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) size = (size << 7) | (static_cast<quint8>(head[i]) & 0x7F);
    const bool footer = static_cast<quint8>(head[5]) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}
qint64 tagLength(const QByteArray& head) { return tagLength(head.constData(), head.size()); }

void readPictures(const TagLib::ID3v2::Tag& tag, Id3v2Info& info) {
    const auto& frames = tag.frameList("APIC");
    info.pictureCount = static_cast<int>(frames.size());
    for (auto* frame : frames) {
        const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (!picture) continue;
        const bool front = picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover;
        if (!info.cover.isNull() && !front) continue;
        info.cover = {fromBytes(picture->picture()), fromTagLib(picture->mimeType()), static_cast<int>(picture->type()),
                      fromTagLib(picture->description())};
        if (front) break;
    }
}

void readUserTexts(const TagLib::ID3v2::Tag& tag, Id3v2Info& info) {
    for (auto* frame : tag.frameList("TXXX")) {
        const auto* text = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
        if (!text) continue;
        const TagLib::StringList fields = text->fieldList();
        // The first field is the description; the values follow.
        const QString value = fields.size() > 1 ? fromTagLib(fields[1]) : QString();
        info.userTexts.insert(fromTagLib(text->description()), value);
    }
}

void parseTrack(const QString& text, Id3v2Info& info) {
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    info.track = text.left(slash < 0 ? text.size() : slash).trimmed().toInt();
    if (slash >= 0) info.trackTotal = text.mid(slash + 1).trimmed().toInt();
}

void setTextFrame(TagLib::ID3v2::Tag& tag, const char* id, const QString& text) {
    tag.removeFrames(id);
    if (text.isEmpty()) return;
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, String::UTF8);
    frame->setText(toTagLib(text));
    tag.addFrame(frame);
}

void setComment(TagLib::ID3v2::Tag& tag, const QString& text) {
    const TagLib::ID3v2::FrameList frames = tag.frameList("COMM");
    for (auto* frame : frames) {
        const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame);
        if (comment && comment->description().isEmpty()) tag.removeFrame(frame);
    }
    if (text.isEmpty()) return;
    auto* frame = new TagLib::ID3v2::CommentsFrame(String::UTF8);
    frame->setLanguage("eng");
    frame->setText(toTagLib(text));
    tag.addFrame(frame);
}

void setCover(TagLib::ID3v2::Tag& tag, const Id3v2Picture& cover) {
    const TagLib::ID3v2::FrameList frames = tag.frameList("APIC");
    for (auto* frame : frames) {
        const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (cover.isNull() || (picture && static_cast<int>(picture->type()) == cover.type)) tag.removeFrame(frame);
    }
    if (cover.isNull()) return;
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setTextEncoding(String::UTF8);
    frame->setMimeType(toTagLib(cover.mimeType));
    frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(cover.type));
    frame->setDescription(toTagLib(cover.description));
    frame->setPicture(toBytes(cover.data));
    tag.addFrame(frame);
}

void setUserText(TagLib::ID3v2::Tag& tag, const QString& description, const QString& value) {
    while (auto* old = TagLib::ID3v2::UserTextIdentificationFrame::find(&tag, toTagLib(description)))
        tag.removeFrame(old);
    if (value.isEmpty()) return;
    tag.addFrame(new TagLib::ID3v2::UserTextIdentificationFrame(toTagLib(description),
                                                                TagLib::StringList(toTagLib(value)), String::UTF8));
}

void applyChanges(TagLib::ID3v2::Tag& tag, const Id3v2Changes& c) {
    const struct {
        const std::optional<QString>& value;
        const char* id;
    } texts[] = {{c.title, "TIT2"}, {c.artist, "TPE1"}, {c.album, "TALB"},
                 {c.year, "TDRC"},  {c.genre, "TCON"},  {c.track, "TRCK"}};
    for (const auto& t : texts)
        if (t.value) setTextFrame(tag, t.id, *t.value);
    if (c.comment) setComment(tag, *c.comment);
    if (c.cover) setCover(tag, *c.cover);
    for (auto it = c.userTexts.cbegin(); it != c.userTexts.cend(); ++it) setUserText(tag, it.key(), it.value());
}

// Makes every frame other than text and comment frames an unknown frame, which keeps its
// bytes as they are (shared with the tag's, not copied) instead of parsing them: a cover
// picture then costs a list row nothing. The frames kept are parsed as the standard
// factory parses them, so their values are the same.
//
// The frame header type is a protected member of TagLib's frame class, which only the
// library's own factory may name; its type is taken from the function it overrides.
template <typename F>
struct FirstParameter;
template <typename C, typename R, typename P>
struct FirstParameter<R (C::*)(P) const> {
    using type = P;
};
class FrameFactoryHook : public TagLib::ID3v2::FrameFactory {
protected:
    using FrameHeader = FirstParameter<decltype(&FrameFactoryHook::updateFrame)>::type;
};

class TextFramesOnly final : public FrameFactoryHook {
public:
    static TextFramesOnly* instance() {
        static TextFramesOnly factory;
        return &factory;
    }

protected:
    bool updateFrame(FrameHeader header) const override {
        // The standard update first: it renames the frames of older versions (PIC, TT2, COM...).
        if (!FrameFactory::updateFrame(header)) return false;
        const ByteVector id = header->frameID();
        return id.startsWith("T") || id == "COMM";
    }
};

// The bytes of the ID3v2 tag that begins the regular file `path` (header included, cut
// short by the end of the file); empty without one.
ByteVector readTagBytes(const QString& path) {
    QFile file;
    if (!openRegularFile(file, path)) return {};
    const QByteArray header = file.read(10);
    const qint64 length = std::min(tagLength(header), file.size());
    if (length < 10) return {};
    ByteVector bytes(static_cast<unsigned>(length), '\0');
    std::memcpy(bytes.data(), header.constData(), 10);
    const qint64 got = file.read(bytes.data() + 10, length - 10);
    bytes.resize(static_cast<unsigned>(10 + std::max<qint64>(got, 0)));
    return bytes;
}

// Reads up to `count` bytes of `fd` from `offset` into `into`; the bytes read (fewer at the
// end of the file), or -1 on an error.
qint64 readAt(int fd, char* into, qint64 count, qint64 offset) {
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, into + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += n;
    }
    return done;
}

// Whether the bytes given end inside the tag: the tag library then keeps a last frame cut
// short by fewer bytes than a frame header, so the last frame read is dropped (any frame
// before it ends where the next one begins, inside the bytes).
enum class TagCut { No, AtTheEnd };
Id3v2Info readTag(ByteVector bytes, TagLib::ID3v2::FrameFactory* factory, bool pictures, TagCut cut = TagCut::No);

// The buffer of the first part of a file for list rows, one per thread and read into again
// and again: the tag library's objects that share its bytes are all gone once a read
// returns, so a row neither allocates nor clears one.
ByteVector& partBuffer() {
    thread_local ByteVector kept(static_cast<unsigned>(kId3v2RowPartBytes), '\0');
    return kept;
}

// The first `count` bytes of `fd` (fewer at its end): the part buffer's, or a buffer of their
// own when more than it holds. Empty when the file cannot be read. A result sharing the
// part buffer must be gone before the next call, or that call copies the buffer.
ByteVector readStart(int fd, qint64 count) {
    ByteVector own;
    ByteVector* buffer = &partBuffer();
    if (count > static_cast<qint64>(buffer->size())) {
        own = ByteVector(static_cast<unsigned>(count), '\0');
        buffer = &own;
    }
    const qint64 got = readAt(fd, buffer->data(), count, 0);
    return got < 0 ? ByteVector() : buffer->mid(0, static_cast<unsigned>(got));
}

}  // namespace

Id3v2Info ReadId3v2RowFields(int fd, qint64 fileSize) {
    TagLib::ID3v2::FrameFactory* factory = TextFramesOnly::instance();
    qint64 length = 0;
    {
        const ByteVector part = readStart(fd, std::min(fileSize, kId3v2RowPartBytes));
        length = std::min(tagLength(part.data(), part.size()), fileSize);
        if (length < 10) return {};
        if (length <= static_cast<qint64>(part.size())) return readTag(part.mid(0, static_cast<unsigned>(length)), factory, false);
        Id3v2Info info = readTag(part, factory, false, TagCut::AtTheEnd);
        if (!info.title.isEmpty() && !info.artist.isEmpty()) return info;
    }
    // The title or the artist may lie further on (after a picture, say): the whole tag.
    return readTag(readStart(fd, length), factory, false);
}

namespace {

Id3v2Info readTag(ByteVector bytes, TagLib::ID3v2::FrameFactory* factory, bool pictures, TagCut cut) {
    Id3v2Info info;
    if (bytes.size() < 10 || !bytes.startsWith("ID3")) return info;
    TagLib::ByteVectorStream stream(bytes);
    TagLib::MPEG::File file(&stream, factory, false);
    if (!file.isValid() || !file.hasID3v2Tag()) return info;
    TagLib::ID3v2::Tag& tag = *file.ID3v2Tag();
    if (cut == TagCut::AtTheEnd && !tag.frameList().isEmpty()) tag.removeFrame(tag.frameList().back());
    info.present = true;
    info.majorVersion = static_cast<int>(tag.header()->majorVersion());
    info.title = fromTagLib(tag.title());
    info.artist = fromTagLib(tag.artist());
    info.album = fromTagLib(tag.album());
    info.comment = fromTagLib(tag.comment());
    info.genre = fromTagLib(tag.genre());
    info.year = frameText(tag, "TDRC");
    if (info.year.isEmpty() && tag.year() != 0) info.year = QString::number(tag.year());
    parseTrack(frameText(tag, "TRCK"), info);
    if (pictures) readPictures(tag, info);
    readUserTexts(tag, info);
    return info;
}

}  // namespace

Id3v2Info ReadId3v2FromBytes(const QByteArray& head) { return readTag(toBytes(head), TagLib::ID3v2::FrameFactory::instance(), true); }

Id3v2Info ReadId3v2FieldsFromBytes(const QByteArray& head) { return readTag(toBytes(head), TextFramesOnly::instance(), false); }

Id3v2Info ReadId3v2(const QString& path) { return readTag(readTagBytes(path), TagLib::ID3v2::FrameFactory::instance(), true); }

Id3v2Info ReadId3v2Fields(const QString& path) { return readTag(readTagBytes(path), TextFramesOnly::instance(), false); }

QByteArray ApplyId3v2Changes(const QByteArray& content, const Id3v2Changes& changes, QString* error) {
    ByteVector bytes = toBytes(content);
    TagLib::ByteVectorStream stream(bytes);
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid()) {
        if (error) *error = QStringLiteral("the tag library cannot read the file");
        return {};
    }
    if (!changes.any()) return content;
    const bool existed = file.hasID3v2Tag();
    // The tag library also finds a tag some bytes into the file and would rewrite it there,
    // where no player looks; such a file is left as it is.
    if (existed && tagLength(content) == 0) {
        if (error) *error = QStringLiteral("its ID3v2 tag does not begin the file");
        return {};
    }
    // A tag that claims more bytes than the file holds would have the tag library replace
    // bytes past the end.
    if (tagLength(content) > content.size()) {
        if (error) *error = QStringLiteral("its ID3v2 tag claims more bytes than the file holds");
        return {};
    }
    TagLib::ID3v2::Tag& tag = *file.ID3v2Tag(true);
    const auto version = existed && tag.header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    applyChanges(tag, changes);
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate)) {
        if (error) *error = QStringLiteral("the tag library cannot write the tag");
        return {};
    }
    return fromBytes(*stream.data());
}

QString ImageMimeType(const QByteArray& image) {
    if (image.startsWith("\xFF\xD8\xFF")) return QStringLiteral("image/jpeg");
    if (image.startsWith("\x89PNG\r\n\x1A\n")) return QStringLiteral("image/png");
    return QString();
}

QString TrackText(int track, int total) {
    if (track <= 0) return QString();
    return total > 0 ? QStringLiteral("%1/%2").arg(track).arg(total) : QString::number(track);
}

bool ReplaceFileContent(const QString& path, const QByteArray& content, QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    // A symbolic link keeps pointing at the file it names: the file behind it is replaced.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    struct stat st;
    if (::stat(QFile::encodeName(target).constData(), &st) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode)) return fail(QStringLiteral("not a regular file"));

    QTemporaryFile temp(target + QStringLiteral(".XXXXXX.part"));
    if (!temp.open()) return fail(temp.errorString());
    if (temp.write(content) != content.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        return fail(temp.errorString().isEmpty() ? QString::fromLocal8Bit(std::strerror(errno)) : temp.errorString());
    if (::fchmod(temp.handle(), st.st_mode & 07777) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    temp.setAutoRemove(false);
    return true;
}

}  // namespace sonivex
