// What an MP3 file is: its first frame header, its bit rate and playing time (measured by
// running libquavex over the first good frame), its ID3v1 tag and its ID3v2 tag.
//
// Usual order: setFileName(); ReadMP3Header(); ReadTag(); test ValidHeader(); read the rest.
// One instance is reused for file after file; every parse overwrites every header field.
#pragma once
#include <QByteArray>
#include <QString>
#include <utility>

#include <QStringList>

#include "Id3v2Tag.h"
#include "Probe.h"

namespace sonivex {

// The text fields of one tag, as `tarnwick info` shows them.
struct TagTexts {
    QString title, artist, album, year, genre, comment;
    int track = 0, trackTotal = 0;
    bool operator==(const TagTexts&) const = default;
};

// When WriteTags writes an ID3v2 tag besides the ID3v1 record.
enum class Id3v2Write {
    WhenPresent,  // only into a file that has one (others get the ID3v1 record alone)
    Always,       // a new ID3v2.4 tag when the file has none
};

class cMP3Info {
public:
    // Size of the ID3v1 record at the end of a file, and the widths of its text fields.
    static constexpr int kTagSize = 128;
    static constexpr int kTitleWidth = 30, kArtistWidth = 30, kAlbumWidth = 30, kYearWidth = 4,
                         kCommentWidth = 30;

    cMP3Info();

    // --- stream information ---
    QString FileName() const { return fileName_; }
    void setFileName(const QString& path) { fileName_ = path; }

    // Finds and decodes the first frame header of FileName() and probes the bit rate.
    // A leading ID3v2 tag is skipped by its declared size (when its size is not sync-safe,
    // or no frame follows it, the search starts right after the tag's 10-byte header); the
    // header is the first 0xFF followed by the top three sync bits, a defined version and
    // layer, a bit rate index other than 0 and 15 and a defined sample rate. Only a regular
    // file is read. ValidHeader() is false when no such header exists.
    void ReadMP3Header();

    bool ValidHeader() const { return validHeader_; }
    QString id() const { return id_; }                  // "MPEG 1.0", "MPEG 2.0", "MPEG 2.5", "Not defined"
    QString Layer() const { return layer_; }            // "Layer 1".."Layer 3", "Not defined"
    bool ProtectionBitSet() const { return protectionBitSet_; }  // set = no CRC
    QString ProtectionChecksum() const { return protectionChecksum_; }  // "A 3F"; empty when no CRC
    int Bitrate() const { return bitrate_; }            // kbit/s, measured by the decoder
    // Average kbit/s from a Xing or VBRI frame that counts the stream's frames and bytes;
    // 0 for other files (constant rate, an "Info" frame, or no counts).
    int AverageBitrate() const { return averageBitrate_; }
    // The bit rate as shown: "VBR 37kbps" when AverageBitrate() is known, else "128kbps".
    QString BitrateText() const;
    int Frequency() const { return frequency_; }        // Hz; 0 for reserved values
    bool Padded() const { return padded_; }
    bool PrivateBitSet() const { return privateBitSet_; }
    QString Mode() const { return mode_; }              // "Stereo", "Joint stereo", "Dual channel", "Mono"
    qint16 ModeExt() const { return modeExt_; }
    bool Copyrighted() const { return copyrighted_; }
    bool Original() const { return original_; }
    QString Emphasis() const { return emphasis_; }      // "None", "50/15 ms", "Not defined", "CCITT j. 17"

    // Probes run on a decoder of this reader's own (no scratch file, no events run) instead of
    // the process's one: for a reader on another thread. The probe ReadMP3Header runs then also
    // serves the next totaltime() of the same file.
    void useOwnDecoder() { ownDecoder_ = true; }

    // Whether `path` is a regular file holding an MPEG audio frame header (the search above).
    static bool HasMpegFrame(const QString& path);

    // Size of FileName() in bytes; 0 when it does not exist.
    qint64 FileLength() const;
    // Playing time in whole seconds, measured anew (a decoder run) at every call; 0 on failure.
    double totaltime();
    // totaltime() as "mm:ss", or "hh:mm:ss" from one hour on.
    QString TotalTimeInCode();
    // The clock text for a number of whole seconds (the rule of TotalTimeInCode).
    static QString FormatClock(long long seconds);

    // --- tags ---
    // Loads the last 128 bytes of FileName() (TagPresent() tells whether they begin with
    // "TAG") and the ID3v2 tag at its start (Id3v2Present()).
    void ReadTag();
    // ReadTag for showing a list row, on one open file. title() and Artist() give what they
    // give after ReadTag, the ID3v1 record included. Of a long ID3v2 tag only the first
    // kId3v2RowPartBytes are read, unless the title or the artist is missing from them (see
    // ReadId3v2RowFields): the other ID3v2 fields and user texts are those of ReadTag when
    // the tag fits in that part or their frames come before its end, and may be empty
    // otherwise. Pictures and other binary frames are passed over (id3v2().cover stays null).
    void ReadTagFields();
    // Writes the record (identifier set to "TAG") into `path`: over its tag when its last 128
    // bytes begin with "TAG", else appended. A missing file is created. On failure the file
    // is left as it was and false is returned.
    bool WriteTag(const QString& path);
    // Why the last WriteTag failed (the system's reason, or "not a regular file").
    QString WriteError() const { return writeError_; }

    // Writes the ID3v1 record as WriteTag does and, per `mode`, the ID3v2 tag: into a file
    // that has one, the fields set since ReadTag() (all fields when `path` is another file);
    // a new tag gets every field. The file is rewritten beside itself and moved into place
    // when an ID3v2 tag is written; on failure it is left as it was and false is returned.
    bool WriteTags(const QString& path, Id3v2Write mode);

    // The text encoding of ID3v1 fields for every instance: "ISO-8859-1" (Latin-1) unless
    // set to another code page the system converts (windows-1251, Shift_JIS, GBK, ...).
    // Setting a name the system does not know keeps the encoding and returns false.
    static bool setId3v1Encoding(const QString& name);
    static QString Id3v1Encoding();
    static bool Id3v1EncodingIsLatin1();
    // The code pages offered in the settings, Latin-1 first, each one the system converts.
    static QStringList Id3v1EncodingChoices();

    bool TagPresent() const { return tagPresent_; }
    void setTagPresent(bool present) {
        tagPresent_ = present;
        recordEdited_ = recordEdited_ || present;
    }
    // For a file without an ID3v1 record: starts the new record with the ID3v2 tag's track
    // number and genre (the text setters fill the rest).
    void startId3v1FromId3v2();
    bool Id3v2Present() const { return id3v2_.present; }
    const Id3v2Info& id3v2() const { return id3v2_; }
    // Either tag.
    bool AnyTagPresent() const { return tagPresent_ || id3v2_.present; }
    // Each tag's fields on its own (empty texts for an absent tag).
    TagTexts Id3v1Texts() const;
    TagTexts Id3v2Texts() const;

    // The pictures and user texts to write with the next WriteTags (ID3v2 only).
    void setCover(const Id3v2Picture& picture);
    void setUserText(const QString& description, const QString& value);

    // Readers give the ID3v2 field when the file has one that is not empty, else the ID3v1
    // field without leading and trailing blanks (the text ends at a NUL), or "" when
    // TagPresent() is false. Setters set the text of both tags; the ID3v1 record stores it in
    // the ID3v1 text encoding ("?" for other characters, a blank for control characters),
    // left-aligned, blank-filled and cut to the field's width in bytes. setComment keeps an
    // ID3v1.1 track number (a zero byte and a non-zero track in the last two comment bytes)
    // when the new comment fits in 28 bytes.
    QString title() const;
    void setTitle(const QString& text);
    QString Artist() const;
    void setArtist(const QString& text);
    QString Album() const;
    void setAlbum(const QString& text);
    QString Year() const;
    void setYear(const QString& text);
    QString Comment() const;
    void setComment(const QString& text);
    // ID3v1.1 track number: 1..255, or 0 when the record holds none. Setting one makes the
    // comment's last two bytes a zero byte and the number (the comment keeps 28 bytes);
    // 0 removes it. The ID3v2 tag holds the number and the total as "N/M"; a total below 0
    // keeps the one there is.
    int track() const;
    int trackTotal() const { return id3v2_.trackTotal; }
    void setTrack(int number, int total = -1);
    // Genre: the ID3v2 text, else the name of the ID3v1 genre byte ("" for 148..255, or
    // without a tag). setGenre sets the ID3v2 text and the ID3v1 byte of that name (255 for
    // a name not in the list exactly, case-sensitive); setGenreByte sets the byte alone.
    QString Genre() const;
    void setGenre(const QString& name);
    void setGenreByte(quint8 number);

    // The raw record as held in memory (128 bytes) and its genre byte.
    QByteArray tagRecord() const { return record_; }
    quint8 genreByte() const { return static_cast<quint8>(record_.at(127)); }

private:
    void clearHeaderFields();
    ProbeResult probe(const QString& scratchName, bool forHeader);
    void clearRecord();
    // Loads the ID3v1 record from the last 128 bytes of the open file `fd` of `length` bytes.
    void readRecord(int fd, qint64 length);
    QString field(int offset, int width) const;
    void setField(int offset, int width, const QString& text);
    Id3v2Changes allFields() const;
    int id3v1Track() const;
    QString id3v1Genre() const;

    QString fileName_;
    bool validHeader_ = false;
    QString id_, layer_;
    bool protectionBitSet_ = false;
    QString protectionChecksum_;
    int bitrate_ = 0;
    int averageBitrate_ = 0;
    // The file and the samples its information frame says a gapless decoding gives (-1: unknown).
    std::pair<QString, long long> exactSamples_{QString(), -1};
    int frequency_ = 0;
    bool padded_ = false, privateBitSet_ = false;
    QString mode_;
    qint16 modeExt_ = 0;
    bool copyrighted_ = false, original_ = false;
    QString emphasis_;
    long long totalTimeCache_ = 0;
    bool ownDecoder_ = false;
    std::pair<QString, ProbeResult> headerProbe_;  // own decoder: the last header's probe

    QByteArray record_;
    bool tagPresent_ = false;
    bool recordEdited_ = false;  // a setter changed the record since ReadTag()
    QString writeError_;
    Id3v2Info id3v2_;
    Id3v2Changes changes_;  // set since ReadTag()
};

}  // namespace sonivex
