// The default tags: the ID3v1 record at the end of the default-tag file in the data folder.
// The defaults count only while that file holds a frame header. The settings dialog and the
// tag editor show and save them; the jobs copy them into each MP3 they write.
#pragma once
#include <QString>

#include "cMP3Info.h"

namespace sonivex {

// programFolder() + "/zqdata.dat".
QString DefaultTagFilePath();

// The six default texts as a dialog shows them.
struct DefaultTagValues {
    QString title, artist, album, year, genre, comment;
    bool operator==(const DefaultTagValues&) const = default;
};

enum class DefaultTagCopy {
    Written,      // the target received the default record
    NoDefaults,   // the default-tag file is missing, holds no frame header or no tag record
    NoTarget,     // the target file does not exist
    WriteFailed,  // the tag could not be written
};

// Copies the default record, byte for byte as read, into the existing MP3 file `newMp3Path`
// through `reader` (whose FileName is left pointing at the default-tag file), and per `id3v2`
// the same fields into its ID3v2 tag.
DefaultTagCopy CopyDefaultTags(cMP3Info& reader, const QString& newMp3Path,
                               const QString& defaultTagFile = DefaultTagFilePath(),
                               Id3v2Write id3v2 = Id3v2Write::WhenPresent);

// The job step: CopyDefaultTags, every failure ignored.
void ApplyDefaultTags(cMP3Info& reader, const QString& newMp3Path);

// The defaults for a dialog: all texts empty when the file is missing or holds no frame
// header. `genre` is the stored genre's name ("" for none); a dialog selects the combo entry
// GenreComboIndex(genre). `found` (optional) tells whether defaults were there.
DefaultTagValues ReadDefaultTags(const QString& defaultTagFile = DefaultTagFilePath(),
                                 bool* found = nullptr);

// Saves the texts (leading and trailing blanks removed; genre by exact name, "" or an
// unknown name = none) as the record of the default-tag file, creating the file when
// missing. False when the file cannot be written. Dialogs then show the message below.
bool SaveDefaultTags(const DefaultTagValues& values,
                     const QString& defaultTagFile = DefaultTagFilePath());

// Messages of the dialogs around the defaults (title "Sonivex").
inline const char* const kDefaultTagsSavedText = "Write information to default tags successfully!";
inline const char* const kDefaultTagsSaveErrorText = "Write default mp3 tag information error!";

}  // namespace sonivex
