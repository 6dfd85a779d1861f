#include "DefaultTags.h"

#include "AppIdentity.h"
#include "mainbas.h"

namespace sonivex {

QString DefaultTagFilePath() { return programFolder() + QStringLiteral("/zqdata.dat"); }

DefaultTagCopy CopyDefaultTags(cMP3Info& reader, const QString& newMp3Path,
                               const QString& defaultTagFile, Id3v2Write id3v2) {
    reader.setFileName(defaultTagFile);
    reader.ReadMP3Header();
    reader.ReadTag();
    if (!reader.ValidHeader()) return DefaultTagCopy::NoDefaults;
    // A default file without a tag record has no defaults to copy: its last 128 bytes are
    // audio, which must not land in other files as a tag.
    if (!reader.TagPresent()) return DefaultTagCopy::NoDefaults;
    if (!FileExists(newMp3Path)) return DefaultTagCopy::NoTarget;
    return reader.WriteTags(newMp3Path, id3v2) ? DefaultTagCopy::Written : DefaultTagCopy::WriteFailed;
}

void ApplyDefaultTags(cMP3Info& reader, const QString& newMp3Path) {
    (void)CopyDefaultTags(reader, newMp3Path);
}

DefaultTagValues ReadDefaultTags(const QString& defaultTagFile, bool* found) {
    cMP3Info reader;
    reader.setFileName(defaultTagFile);
    reader.ReadMP3Header();
    reader.ReadTag();
    if (found) *found = reader.ValidHeader();
    if (!reader.ValidHeader()) return {};
    return {reader.title(), reader.Artist(), reader.Album(), reader.Year(), reader.Genre(),
            reader.Comment()};
}

bool SaveDefaultTags(const DefaultTagValues& values, const QString& defaultTagFile) {
    cMP3Info writer;
    writer.setFileName(defaultTagFile);
    writer.setTitle(values.title.trimmed());
    writer.setArtist(values.artist.trimmed());
    writer.setAlbum(values.album.trimmed());
    writer.setYear(values.year.trimmed());
    writer.setComment(values.comment.trimmed());
    writer.setGenre(values.genre);
    return writer.WriteTag(defaultTagFile);
}

}  // namespace sonivex
