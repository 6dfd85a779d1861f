// libFuzzer target: arbitrary bytes as the start of an MP3 file, through the ID3v2 reader
// (TagLib behind it), the fields-only reader of list rows (which must find the same fields)
// and a write of every field, a picture and a user text.
#include "Id3v2Tag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray head(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const sonivex::Id3v2Info info = sonivex::ReadId3v2FromBytes(head);
    if (!info.present && info.majorVersion != 0) __builtin_trap();
    const sonivex::Id3v2Info fields = sonivex::ReadId3v2FieldsFromBytes(head);
    if (fields.present != info.present || fields.majorVersion != info.majorVersion || fields.title != info.title ||
        fields.artist != info.artist || fields.album != info.album || fields.year != info.year ||
        fields.comment != info.comment || fields.genre != info.genre || fields.track != info.track ||
        fields.trackTotal != info.trackTotal || fields.userTexts != info.userTexts || !fields.cover.isNull())
        __builtin_trap();
    sonivex::Id3v2Changes changes;
    changes.title = QStringLiteral("T");
    changes.track = sonivex::TrackText(3, 12);
    changes.cover = sonivex::Id3v2Picture{QByteArray("\xFF\xD8\xFF", 3), QStringLiteral("image/jpeg"), 3, QString()};
    changes.userTexts.insert(QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("-1.00 dB"));
    QString error;
    const QByteArray written = sonivex::ApplyId3v2Changes(head, changes, &error);
    if (!written.isEmpty()) {
        const sonivex::Id3v2Info back = sonivex::ReadId3v2FromBytes(written);
        if (!back.present || back.title != QStringLiteral("T")) __builtin_trap();
    }
    return 0;
}
