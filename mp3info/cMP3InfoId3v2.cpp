// The ID3v2 half of cMP3Info's tags: both tags written together, each tag's texts.
#include "RegularFile.h"
#include "cMP3Info.h"

namespace sonivex {
namespace {

// Offsets of the ID3v1 text fields in the record.
constexpr int kTitleOffset = 3, kArtistOffset = 33, kAlbumOffset = 63, kYearOffset = 93, kCommentOffset = 97;

// Files larger than this are not rewritten in memory.
constexpr qint64 kMaxRewrite = qint64(2) << 30;

// `content` with `record` in place of its last 128 bytes when they begin with "TAG", else
// with `record` appended.
QByteArray withRecord(QByteArray content, const QByteArray& record) {
    const bool replace = content.size() >= cMP3Info::kTagSize && content.right(cMP3Info::kTagSize).startsWith("TAG");
    if (replace) content.chop(cMP3Info::kTagSize);
    return content + record;
}

}  // namespace

TagTexts cMP3Info::Id3v1Texts() const {
    return {field(kTitleOffset, kTitleWidth), field(kArtistOffset, kArtistWidth), field(kAlbumOffset, kAlbumWidth),
            field(kYearOffset, kYearWidth),   id3v1Genre(),                       field(kCommentOffset, kCommentWidth),
            id3v1Track(),                     0};
}

TagTexts cMP3Info::Id3v2Texts() const {
    const Id3v2Info& t = id3v2_;
    return {t.title, t.artist, t.album, t.year, t.genre, t.comment, t.track, t.trackTotal};
}

void cMP3Info::setCover(const Id3v2Picture& picture) {
    changes_.cover = picture;
    if (id3v2_.present) id3v2_.cover = picture;
}

void cMP3Info::setUserText(const QString& description, const QString& value) {
    changes_.userTexts.insert(description, value);
    if (id3v2_.present) id3v2_.userTexts.insert(description, value);
}

Id3v2Changes cMP3Info::allFields() const {
    Id3v2Changes all = changes_;
    all.title = changes_.title.value_or(title());
    all.artist = changes_.artist.value_or(Artist());
    all.album = changes_.album.value_or(Album());
    all.year = changes_.year.value_or(Year());
    all.comment = changes_.comment.value_or(Comment());
    all.genre = changes_.genre.value_or(Genre());
    all.track = changes_.track.value_or(TrackText(track(), trackTotal()));
    return all;
}

bool cMP3Info::WriteTags(const QString& path, Id3v2Write mode) {
    writeError_.clear();
    QString error;
    const std::optional<QByteArray> content = readRegularFile(path, kMaxRewrite, &error);
    if (!content) {
        // A missing file gets the record alone, as WriteTag makes it.
        if (!PathEntryExists(path)) return WriteTag(path);
        writeError_ = error;
        return false;
    }
    const bool hasId3v2 = ReadId3v2FromBytes(content->left(64 * 1024 * 1024)).present;
    if (!hasId3v2 && mode == Id3v2Write::WhenPresent) return WriteTag(path);

    const bool sameFile = path == fileName_ && hasId3v2 == id3v2_.present;
    const QByteArray tagged = ApplyId3v2Changes(*content, sameFile ? changes_ : allFields(), &error);
    if (tagged.isEmpty()) {
        writeError_ = error;
        return false;
    }
    // The ID3v1 record is written when the file had one or a field of it was set.
    QByteArray record = record_;
    record.replace(0, 3, "TAG");
    const bool writeRecord = tagPresent_ || recordEdited_;
    if (!ReplaceFileContent(path, writeRecord ? withRecord(tagged, record) : tagged, &error)) {
        writeError_ = error;
        return false;
    }
    if (path == fileName_) {
        id3v2_ = ReadId3v2(path);
        changes_ = {};
    }
    return true;
}

}  // namespace sonivex
