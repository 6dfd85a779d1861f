// The fields-only ID3v2 read of list rows gives the same text fields, track and user texts as
// the full read, over tags of every version, text encoding and layout, and leaves the
// pictures out.
#include <gtest/gtest.h>

#include <QDir>
#include <QStringConverter>
#include <optional>

#include "Mp3Fixtures.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

QByteArray be32(quint32 v) {
    return bytes({int(v >> 24) & 0xFF, int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF});
}
QByteArray syncSafe(quint32 v) {
    return bytes({int(v >> 21) & 0x7F, int(v >> 14) & 0x7F, int(v >> 7) & 0x7F, int(v) & 0x7F});
}

// A 0 byte after every 0xFF: an unsynchronised copy of `data`.
QByteArray unsynchronised(const QByteArray& data) {
    QByteArray out;
    for (const char c : data) {
        out.append(c);
        if (static_cast<quint8>(c) == 0xFF) out.append('\0');
    }
    return out;
}

QByteArray utf16(QStringConverter::Encoding byteOrder, const QString& text) {
    QStringEncoder encoder(byteOrder);
    const QByteArray out = encoder.encode(text);
    return out;
}

enum Encoding { Latin1 = 0, Utf16 = 1, Utf16Be = 2, Utf8 = 3 };

// `text` in `encoding`, with its terminator when `terminated`.
QByteArray encoded(Encoding encoding, const QString& text, bool terminated) {
    QByteArray out;
    switch (encoding) {
    case Latin1: out = text.toLatin1(); break;
    case Utf8: out = text.toUtf8(); break;
    case Utf16: out = QByteArray("\xFF\xFE", 2) + utf16(QStringConverter::Utf16LE, text); break;
    case Utf16Be: out = utf16(QStringConverter::Utf16BE, text); break;
    }
    if (terminated) out.append(encoding == Utf16 || encoding == Utf16Be ? QByteArray(2, '\0') : QByteArray(1, '\0'));
    return out;
}

QByteArray textBody(Encoding e, const QString& text) { return char(e) + encoded(e, text, false); }
QByteArray commentBody(Encoding e, const QString& description, const QString& text) {
    return char(e) + QByteArray("eng") + encoded(e, description, true) + encoded(e, text, false);
}
QByteArray userTextBody(Encoding e, const QString& description, const QString& value) {
    return char(e) + encoded(e, description, true) + encoded(e, value, false);
}
QByteArray pictureBody(int type, const QByteArray& image) {
    return QByteArray(1, '\0') + QByteArray("image/jpeg", 11) + char(type) + QByteArray("cover", 6) + image;
}

// Frames of the three versions: 2.2 (3-byte id and size), 2.3 (4-byte size), 2.4 (sync-safe).
QByteArray frame22(const char* id, const QByteArray& body) {
    return QByteArray(id) + be32(quint32(body.size())).mid(1) + body;
}
QByteArray frame23(const char* id, const QByteArray& body) { return QByteArray(id) + be32(quint32(body.size())) + QByteArray(2, '\0') + body; }
QByteArray frame24(const char* id, const QByteArray& body, bool unsync = false) {
    const QByteArray data = unsync ? unsynchronised(body) : body;
    return QByteArray(id) + syncSafe(quint32(data.size())) + QByteArray("\0", 1) + char(unsync ? 0x02 : 0) + data;
}

QByteArray tag(int major, quint8 flags, const QByteArray& body) {
    return QByteArray("ID3") + char(major) + '\0' + char(flags) + syncSafe(quint32(body.size())) + body;
}

const QString kTitle = QString::fromUtf8("Ångström ÿ Song");
const QString kArtist = QString::fromUtf8("Zoë Artist");
const QString kAlbum = QString::fromUtf8("Älbum");

// Every row field in one encoding as 2.3 frames, a cover ahead of them.
QByteArray frames23(Encoding e) {
    return frame23("APIC", pictureBody(3, jpegLikeData(60000))) + frame23("TIT2", textBody(e, kTitle)) +
           frame23("TPE1", textBody(e, kArtist)) + frame23("TALB", textBody(e, kAlbum)) +
           frame23("TYER", textBody(e, QStringLiteral("1999"))) + frame23("TCON", textBody(e, QStringLiteral("(17)"))) +
           frame23("COMM", commentBody(e, QString(), QStringLiteral("Nice"))) +
           frame23("TRCK", textBody(e, QStringLiteral("3/12"))) +
           frame23("TXXX", userTextBody(e, QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("-6.20 dB"))) +
           frame23("TXXX", userTextBody(e, QStringLiteral("REPLAYGAIN_ALBUM_GAIN"), QStringLiteral("-5.10 dB")));
}

// 2.4 frames with binary frames of every kind between the texts.
QByteArray frames24(Encoding e, bool unsync) {
    return frame24("PRIV", QByteArray("owner\0", 6) + jpegLikeData(500)) +
           frame24("GEOB", QByteArray(1, '\0') + QByteArray("application/x-thing\0file\0desc\0", 30) + jpegLikeData(900)) +
           frame24("APIC", pictureBody(4, jpegLikeData(2000)), unsync) +
           frame24("TIT2", textBody(e, kTitle), unsync) + frame24("APIC", pictureBody(3, jpegLikeData(40000)), unsync) +
           frame24("TPE1", textBody(e, kArtist + QChar(0) + QStringLiteral("Second"))) +
           frame24("TALB", textBody(e, kAlbum)) + frame24("TDRC", textBody(e, QStringLiteral("2004-05-06"))) +
           frame24("TCON", textBody(e, QStringLiteral("Synth Pop"))) +
           frame24("COMM", commentBody(e, QStringLiteral("other"), QStringLiteral("Not this"))) +
           frame24("COMM", commentBody(e, QString(), QString::fromUtf8("Cömment"))) +
           frame24("USLT", commentBody(e, QString(), QStringLiteral("la la"))) +
           frame24("TRCK", textBody(e, QStringLiteral("7"))) +
           frame24("TXXX", userTextBody(e, QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("+1.50 dB")));
}

QByteArray frames22() {
    return frame22("PIC", QByteArray(1, '\0') + QByteArray("JPG") + char(3) + QByteArray("\0", 1) + jpegLikeData(3000)) +
           frame22("TT2", textBody(Latin1, kTitle)) + frame22("TP1", textBody(Utf16, kArtist)) +
           frame22("TAL", textBody(Latin1, kAlbum)) + frame22("TYE", textBody(Latin1, QStringLiteral("1987"))) +
           frame22("TCO", textBody(Latin1, QStringLiteral("(13)"))) +
           frame22("COM", commentBody(Latin1, QString(), QStringLiteral("Old"))) +
           frame22("TRK", textBody(Latin1, QStringLiteral("2/5"))) +
           frame22("TXX", userTextBody(Latin1, QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("-2.00 dB")));
}

struct Case {
    const char* name;
    QByteArray head;       // the start of a file
    std::optional<QString> title;  // what both reads find; not set: whatever it is, the same
    bool hasPicture;
};

std::vector<Case> cases() {
    // The 2.3 extended header's size leaves out its own four bytes; the tag library counts them.
    const QByteArray ext23("\0\0\0\x06\0\0\0\0\0\0", 10), ext23Counted("\0\0\0\x0A\0\0\0\0\0\0", 10),
        ext24("\0\0\0\x06\x01\0", 6);
    const QByteArray cover23 = tag(3, 0, frames23(Latin1));
    return {
        {"2.3 Latin-1, cover first, ReplayGain", cover23 + silentFrame(), kTitle, true},
        {"2.3 UTF-16", tag(3, 0, frames23(Utf16)) + silentFrame(), kTitle, true},
        {"2.3 UTF-16, unsynchronised tag", tag(3, 0x80, unsynchronised(frames23(Utf16))) + silentFrame(), kTitle, true},
        {"2.3 extended header", tag(3, 0x40, ext23 + frames23(Latin1)) + silentFrame(), std::nullopt, false},
        {"2.3 extended header, size counting itself", tag(3, 0x40, ext23Counted + frames23(Latin1)) + silentFrame(),
         kTitle, true},
        {"2.4 UTF-8, binary frames, extended header", tag(4, 0x40, ext24 + frames24(Utf8, false)), kTitle, true},
        {"2.4 UTF-16", tag(4, 0, frames24(Utf16, false)) + silentFrame(), kTitle, true},
        {"2.4 UTF-16BE, frames unsynchronised", tag(4, 0, frames24(Utf16Be, true)) + silentFrame(), kTitle, true},
        {"2.4 Latin-1 with padding", tag(4, 0, frames24(Latin1, false) + QByteArray(4096, '\0')), kTitle, true},
        {"2.2 with a picture", tag(2, 0, frames22()) + silentFrame(), kTitle, true},
        {"2.3 cut short inside the fields", cover23.left(cover23.size() - 60), kTitle, true},
        {"2.3 cut short inside the cover", cover23.left(30000), QString(), false},
        {"2.4 a broken frame ends the fields",
         tag(4, 0, frame24("TIT2", textBody(Utf8, kTitle)) + frame24("AP\x01" "C", pictureBody(3, jpegLikeData(100))) +
                       frame24("TPE1", textBody(Utf8, kArtist))),
         kTitle, false},
        {"2.4 a cover larger than the tag",
         tag(4, 0, frame24("TIT2", textBody(Utf8, kTitle)) +
                       (QByteArray("APIC") + syncSafe(90000) + QByteArray(2, '\0') + pictureBody(3, jpegLikeData(100)))),
         kTitle, false},
        {"no tag", silentFrame() + silentFrame(), QString(), false},
    };
}

void expectSameFields(const Id3v2Info& full, const Id3v2Info& fields, const char* name) {
    EXPECT_EQ(fields.present, full.present) << name;
    EXPECT_EQ(fields.majorVersion, full.majorVersion) << name;
    EXPECT_EQ(fields.title, full.title) << name;
    EXPECT_EQ(fields.artist, full.artist) << name;
    EXPECT_EQ(fields.album, full.album) << name;
    EXPECT_EQ(fields.year, full.year) << name;
    EXPECT_EQ(fields.comment, full.comment) << name;
    EXPECT_EQ(fields.genre, full.genre) << name;
    EXPECT_EQ(fields.track, full.track) << name;
    EXPECT_EQ(fields.trackTotal, full.trackTotal) << name;
    EXPECT_EQ(fields.userTexts, full.userTexts) << name;
}

}  // namespace

TEST(Id3v2Fields, SameFieldsAsTheFullReadWithoutThePictures) {
    for (const Case& c : cases()) {
        const Id3v2Info full = ReadId3v2FromBytes(c.head);
        const Id3v2Info fields = ReadId3v2FieldsFromBytes(c.head);
        if (c.title) {
            EXPECT_EQ(full.title, *c.title) << c.name;
            EXPECT_EQ(!full.cover.isNull(), c.hasPicture) << c.name;
        }
        expectSameFields(full, fields, c.name);
        EXPECT_TRUE(fields.cover.isNull()) << c.name;
        EXPECT_EQ(fields.pictureCount, 0) << c.name;
    }
}

// The values themselves for a few of the cases, so that both reads are held to them.
TEST(Id3v2Fields, ReadsTheValuesOfEveryVersion) {
    const Id3v2Info v23 = ReadId3v2FieldsFromBytes(tag(3, 0x80, unsynchronised(frames23(Utf16))));
    EXPECT_EQ(v23.majorVersion, 3);
    EXPECT_EQ(v23.artist, kArtist);
    EXPECT_EQ(v23.album, kAlbum);
    EXPECT_EQ(v23.year, "1999");
    EXPECT_EQ(v23.genre, "Rock");
    EXPECT_EQ(v23.comment, "Nice");
    EXPECT_EQ(v23.track, 3);
    EXPECT_EQ(v23.trackTotal, 12);
    EXPECT_EQ(v23.userTexts.value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")), "-6.20 dB");
    EXPECT_EQ(v23.userTexts.value(QStringLiteral("REPLAYGAIN_ALBUM_GAIN")), "-5.10 dB");

    const Id3v2Info v24 = ReadId3v2FieldsFromBytes(tag(4, 0, frames24(Utf16Be, true)));
    EXPECT_EQ(v24.title, kTitle);
    EXPECT_EQ(v24.year, "2004-05-06");
    EXPECT_EQ(v24.genre, "Synth Pop");
    EXPECT_EQ(v24.comment, QString::fromUtf8("Cömment"));
    EXPECT_EQ(v24.track, 7);
    EXPECT_EQ(v24.userTexts.value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")), "+1.50 dB");

    const Id3v2Info v22 = ReadId3v2FieldsFromBytes(tag(2, 0, frames22()));
    EXPECT_EQ(v22.artist, kArtist);
    EXPECT_EQ(v22.year, "1987");
    EXPECT_EQ(v22.comment, "Old");
    EXPECT_EQ(v22.track, 2);
    EXPECT_EQ(v22.trackTotal, 5);
}

// Through the reader of a file: ReadTagFields gives what ReadTag gives, the cover aside, and
// the ID3v1 record as well.
TEST(Id3v2Fields, ReaderOfAFileGivesTheSameFields) {
    TempFolder dir;
    for (const Case& c : cases()) {
        const QString path = dir.path(QStringLiteral("f.mp3"));
        writeAll(path, c.head + silentFrame() +
                           id3v1Record("v1 title", "v1 artist", "v1 album", "2001", "v1 comment", 17));
        cMP3Info full, fields;
        full.setFileName(path);
        fields.setFileName(path);
        full.ReadTag();
        fields.ReadTagFields();
        expectSameFields(full.id3v2(), fields.id3v2(), c.name);
        EXPECT_EQ(fields.Id3v2Texts(), full.Id3v2Texts()) << c.name;
        EXPECT_EQ(fields.Id3v1Texts(), full.Id3v1Texts()) << c.name;
        EXPECT_EQ(fields.title(), full.title()) << c.name;
        EXPECT_EQ(fields.Artist(), full.Artist()) << c.name;
        EXPECT_EQ(fields.Genre(), full.Genre()) << c.name;
        EXPECT_EQ(fields.TagPresent(), full.TagPresent()) << c.name;
        EXPECT_TRUE(fields.id3v2().cover.isNull()) << c.name;
    }
}

// Every seed of the tag fuzzers: both reads agree.
TEST(Id3v2Fields, FuzzSeedsReadTheSame) {
    int seeds = 0;
    for (const char* folder : {"id3v2", "mp3info"}) {
        const QDir dir(QStringLiteral(SONIVEX_SOURCE_DIR "/tests/fuzz/corpus/") + QLatin1String(folder));
        for (const QString& name : dir.entryList(QDir::Files)) {
            const QByteArray head = readAll(dir.filePath(name));
            const std::string label = (QLatin1String(folder) + QLatin1Char('/') + name).toStdString();
            expectSameFields(ReadId3v2FromBytes(head), ReadId3v2FieldsFromBytes(head), label.c_str());
            ++seeds;
        }
    }
    EXPECT_GT(seeds, 0);
}

namespace {

// A PRIV frame that makes the next 2.4 frame start `at` bytes into the file, after a tag
// header and the frames `before`.
QByteArray fillerTo(qint64 at, const QByteArray& before) {
    const qint64 body = at - 10 - before.size() - 10;
    return frame24("PRIV", QByteArray("filler\0", 7) + QByteArray(int(body - 7), 'x'));
}

// A row read stops at the end of the first part only when it has what it shows.
struct LongTagCase {
    const char* name;
    QByteArray tag;
    QString title, artist;  // what the full read and the row both show
};

std::vector<LongTagCase> longTagCases() {
    const qint64 part = kId3v2RowPartBytes;
    const QString longTitle = QString(1500, QLatin1Char('T')) + QStringLiteral(" end");
    const QString longArtist = QString(1500, QLatin1Char('A')) + QStringLiteral(" end");
    const QByteArray cover = frame24("APIC", pictureBody(3, jpegLikeData(60000)));
    const QByteArray artist = frame24("TPE1", textBody(Utf8, kArtist));
    const QByteArray title = frame24("TIT2", textBody(Utf8, kTitle));
    const QByteArray longTitleFrame = frame24("TIT2", textBody(Latin1, longTitle));
    const QByteArray longArtistFrame = frame24("TPE1", textBody(Utf16, longArtist));
    // Frames that start a little before the part's end and run on past it.
    const auto across = [&](const QByteArray& before, const QByteArray& frame, const QByteArray& after) {
        return tag(4, 0, before + fillerTo(part - 700, before) + frame + after);
    };
    const QByteArray ending = frame24("TALB", textBody(Utf8, kAlbum));
    return {
        {"a long title across the part's end", across(artist, longTitleFrame, cover), longTitle, kArtist},
        {"a long artist across the part's end", across(title, longArtistFrame, cover), kTitle, longArtist},
        {"title and artist after a large cover", tag(4, 0, cover + title + artist), kTitle, kArtist},
        {"2.3 title and artist after a large cover",
         tag(3, 0, frame23("APIC", pictureBody(3, jpegLikeData(60000))) + frame23("TIT2", textBody(Utf16, kTitle)) +
                       frame23("TPE1", textBody(Latin1, kArtist))),
         kTitle, kArtist},
        {"the title before the cover, the artist after it", tag(4, 0, title + cover + artist), kTitle, kArtist},
        {"both before the cover", tag(4, 0, title + artist + cover + ending), kTitle, kArtist},
        {"neither in a long tag: the ID3v1 record", tag(4, 0, cover + ending), QStringLiteral("v1 title"),
         QStringLiteral("v1 artist")},
        {"a title running 5 bytes past the part's end",
         tag(4, 0, artist + fillerTo(part + 5 - title.size(), artist) + title + cover), kTitle, kArtist},
        {"an artist running 9 bytes past the part's end",
         tag(4, 0, title + fillerTo(part + 9 - artist.size(), title) + artist + cover), kTitle, kArtist},
        {"a 2.3 artist running 1 byte past the part's end",
         [&] {
             const QByteArray t = frame23("TIT2", textBody(Latin1, kTitle)), a = frame23("TPE1", textBody(Latin1, kArtist));
             const QByteArray filler = frame23("PRIV", QByteArray(int(part + 1 - a.size() - 10 - t.size() - 10), 'x'));
             return tag(3, 0, t + filler + a + frame23("APIC", pictureBody(3, jpegLikeData(60000))));
         }(),
         kTitle, kArtist},
        {"a tag ending at the part's end",
         tag(4, 0, artist + fillerTo(part - title.size(), artist) + title), kTitle, kArtist},
        {"a tag one byte longer than the part",
         tag(4, 0, artist + fillerTo(part + 1 - title.size(), artist) + title), kTitle, kArtist},
    };
}

}  // namespace

// Rows of tags longer than the part a row reads first show what the full read shows, with a
// frame cut by the part's end never shown cut short.
TEST(Id3v2Fields, RowOfALongTagShowsWhatTheFullReadShows) {
    TempFolder dir;
    for (const LongTagCase& c : longTagCases()) {
        ASSERT_GT(c.tag.size(), kId3v2RowPartBytes - 10) << c.name;
        const QString path = dir.path(QStringLiteral("long.mp3"));
        writeAll(path, c.tag + silentFrame() + silentFrame() +
                           id3v1Record("v1 title", "v1 artist", "v1 album", "2001", "v1 comment", 17));
        cMP3Info full, row;
        full.setFileName(path);
        row.setFileName(path);
        full.ReadTag();
        row.ReadTagFields();
        EXPECT_EQ(full.title(), c.title) << c.name;
        EXPECT_EQ(full.Artist(), c.artist) << c.name;
        EXPECT_EQ(row.title(), c.title) << c.name;
        EXPECT_EQ(row.Artist(), c.artist) << c.name;
        EXPECT_EQ(row.id3v2().present, full.id3v2().present) << c.name;
        EXPECT_EQ(row.TagPresent(), full.TagPresent()) << c.name;
    }
}

// A row read of one file after another reuses its buffer: a short tag read after a long one
// shows none of the long one's frames, and a file cut inside its tag shows what is there.
TEST(Id3v2Fields, RowReadsInTurnKeepNothingOfTheFileBefore) {
    TempFolder dir;
    const QString longPath = dir.path(QStringLiteral("long.mp3")), shortPath = dir.path(QStringLiteral("short.mp3")),
                  cutPath = dir.path(QStringLiteral("cut.mp3"));
    const auto coverFirst = [](int coverBytes) {
        return tag(4, 0, frame24("APIC", pictureBody(3, jpegLikeData(coverBytes))) + frame24("TIT2", textBody(Utf8, kTitle)) +
                             frame24("TPE1", textBody(Utf8, kArtist))) +
               silentFrame();
    };
    // Tags of 200 kB and 1.2 MB, their text after the cover.
    const QString hugePath = dir.path(QStringLiteral("huge.mp3"));
    writeAll(longPath, coverFirst(200000));
    writeAll(hugePath, coverFirst(1200000));
    writeAll(shortPath, tag(4, 0, frame24("TPE1", textBody(Utf8, QStringLiteral("Short artist")))) + silentFrame());
    const QByteArray cut = tag(4, 0, frame24("TIT2", textBody(Utf8, kTitle)) +
                                         frame24("APIC", pictureBody(3, jpegLikeData(60000))) +
                                         frame24("TPE1", textBody(Utf8, kArtist)));
    writeAll(cutPath, cut.left(cut.size() - 5));
    cMP3Info row;
    for (const QString& first : {longPath, hugePath, longPath}) {
        row.setFileName(first);
        row.ReadTagFields();
        EXPECT_EQ(row.title(), kTitle);
        EXPECT_EQ(row.Artist(), kArtist);
        row.setFileName(shortPath);
        row.ReadTagFields();
        EXPECT_EQ(row.title(), QString());
        EXPECT_EQ(row.Artist(), QStringLiteral("Short artist"));
        // Cut by the end of the file, not by the part read: what the full read makes of it.
        cMP3Info full;
        full.setFileName(cutPath);
        full.ReadTag();
        row.setFileName(cutPath);
        row.ReadTagFields();
        EXPECT_EQ(row.title(), kTitle);
        EXPECT_EQ(row.Artist(), full.Artist());
        row.setFileName(dir.path(QStringLiteral("missing.mp3")));
        row.ReadTagFields();
        EXPECT_FALSE(row.AnyTagPresent());
        EXPECT_EQ(row.title(), QString());
    }
}
