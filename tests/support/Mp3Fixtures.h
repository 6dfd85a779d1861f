// Tiny MP3-like files built from byte literals, for the header and tag tests.
#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>

namespace sonivex::test {

QByteArray bytes(std::initializer_list<int> values);
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& data);

// One MPEG-1 Layer III frame, 128 kbit/s, 44.1 kHz, joint stereo, no CRC: header + zero body.
QByteArray silentFrame();

// An ID3v2.3 tag with a body of `body` (size written sync-safe); `footer` sets the footer flag
// and appends the 10-byte footer.
QByteArray id3v2Tag(const QByteArray& body, bool footer = false);
// The start of a JPEG picture: markers and data full of 0xFF bytes, `size` bytes long.
QByteArray jpegLikeData(int size);

// A 128-byte ID3v1 record; texts are Latin-1, padded with `pad` to their widths.
QByteArray id3v1Record(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                       const QByteArray& year, const QByteArray& comment, int genre,
                       const QByteArray& identifier = "TAG", char pad = ' ');

// A temporary folder per test.
class TempFolder {
public:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

}  // namespace sonivex::test
