#include "DefaultTags.h"

#include "AppIdentity.h"
#include "mainbas.h"

namespace sonivex {

QString DefaultTagFilePath() { return programFolder() + QStringLiteral("/zqdata.dat"); }

DefaultTagCopy CopyDefaultTags(cMP3Info& reader, const QString& newMp3Path,
                               const QString& defaultTagFile) {
    reader.setFileName(defaultTagFile);
    reader.ReadMP3Header();
    reader.ReadTag();
    if (!reader.ValidHeader()) return DefaultTagCopy::NoDefaults;
    if (!FileExists(newMp3Path)) return DefaultTagCopy::NoTarget;
    return reader.WriteTag(newMp3Path) ? DefaultTagCopy::Written : DefaultTagCopy::WriteFailed;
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
