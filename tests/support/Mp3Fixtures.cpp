/*
 * Builds test bytes from literals: a zero-body MPEG frame, ID3v2 and ID3v1 tags, and 0xFF-heavy
 * picture data; file failures throw std::runtime_error.
 */
#include "Mp3Fixtures.h"

#include <QFile>
#include <stdexcept>

namespace sonivex::test {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

QByteArray silentFrame() {
    // 144 * 128000 / 44100 = 417 bytes, no padding.
    QByteArray frame = bytes({0xFF, 0xFB, 0x90, 0x44});
    frame.append(QByteArray(417 - 4, '\0'));
    return frame;
}

QByteArray id3v2Tag(const QByteArray& body, bool footer) {
    const int n = static_cast<int>(body.size());
    QByteArray tag("ID3");
    // Each size byte holds 7 bits (sync-safe), so none reaches 0x80; for example n = 200 gives 0,
    // 0, 1, 0x48, and 0x10 is the footer flag.
    tag.append(bytes({3, 0, footer ? 0x10 : 0x00, (n >> 21) & 0x7F, (n >> 14) & 0x7F,
                      (n >> 7) & 0x7F, n & 0x7F}));
    tag.append(body);
    if (footer) {
        tag.append("3DI");
        // The footer repeats the header's version, flags and size bytes (offsets 3 to 9) after its
        // own identifier.
        tag.append(tag.mid(3, 7));
    }
    return tag;
}

QByteArray jpegLikeData(int size) {
    // SOI, APP0 (0xFF 0xE0 looks like a frame sync), then 0xFF-rich entropy data.
    QByteArray out = bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0});
    // Pairs of 0xFF then 0xE0..0xFF (cycling with i) may overshoot by one byte, which truncate
    // removes; a size under 11 keeps only the header's start.
    for (int i = 0; out.size() < size; ++i) {
        out.append(static_cast<char>(0xFF));
        out.append(static_cast<char>(0xE0 | (i & 0x1F)));
    }
    out.truncate(size);
    return out;
}

QByteArray id3v1Record(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                       const QByteArray& year, const QByteArray& comment, int genre,
                       const QByteArray& identifier, char pad) {
    const auto fit = [pad](QByteArray t, int width) {
        t.truncate(width);
        // Cuts longer text to the width and pads shorter text with pad: width 3 turns "TA" into
        // "TA " with the default pad.
        return t + QByteArray(width - t.size(), pad);
    };
    QByteArray r = fit(identifier, 3) + fit(title, 30) + fit(artist, 30) + fit(album, 30) +
                   fit(year, 4) + fit(comment, 30);
    r.append(static_cast<char>(genre));
    return r;
}

}  // namespace sonivex::test
