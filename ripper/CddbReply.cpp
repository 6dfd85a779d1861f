/*
 * Turns the raw bytes of a CDDB server's reply into checked values. CddbReplyCode reads the
 * three-digit status, and CddbReplyWhole tells whether enough bytes have arrived to parse. The two
 * parsers split the reply with linesOf and bodyOf into the status line and the body that ends at
 * the "." line. Every text passes through decode, which falls back from UTF-8 to Latin-1, strips
 * controls and caps the length. Categories and disc IDs must be plain words to be kept, and an
 * entry without track offsets, a disc length or any title gives nothing.
 */
#include "CddbReply.h"

#include "CdInformation.h"

namespace sonivex {

namespace {

// Upper bound on the frame offsets and TTITLE indexes kept, the most tracks a CD can hold; higher
// indexes are skipped.
constexpr int kMaxTracks = 99;
// Cap on each decoded text, applied after its controls are removed.
constexpr int kMaxTextChars = 4096;

QString decode(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 shows up as U+FFFD, so such bytes are read one by one as Latin-1 instead,
    // which never fails; valid UTF-8 that really holds U+FFFD also takes this path.
    if (text.contains(QChar::ReplacementCharacter)) text = QString::fromLatin1(bytes);
    return WithoutControls(text).left(kMaxTextChars);
}

// The reply's lines without their line ends.
QList<QByteArray> linesOf(const QByteArray& reply) {
    // Splitting on LF and then chopping one CR accepts both CRLF and bare LF line ends.
    QList<QByteArray> lines = reply.split('\n');
    for (QByteArray& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    return lines;
}

// The lines between the status line and the "." line.
QList<QByteArray> bodyOf(const QByteArray& reply) {
    QList<QByteArray> lines = linesOf(reply);
    QList<QByteArray> body;
    // Index 0 is the status line. Without a "." line the body runs to the end, including the empty
    // piece after a final newline.
    for (qsizetype i = 1; i < lines.size() && lines[i] != "."; ++i) body << lines[i];
    return body;
}

// Reads "category discid title": the first two words, then everything after the second space. For
// example, "rock 7a0b1c0d Artist / Album" gives "rock", "7a0b1c0d" and "Artist / Album".
CddbMatch matchOf(const QByteArray& line) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    CddbMatch m;
    m.category = decode(words.value(0));
    m.discId = decode(words.value(1));
    // Looks for the space that ends the disc ID, starting just past the category and its space;
    // without one the title is empty.
    const qsizetype titleAt = line.trimmed().indexOf(' ', words.value(0).size() + 1);
    m.title = titleAt < 0 ? QString() : decode(line.trimmed().mid(titleAt + 1)).trimmed();
    return m;
}

// Accepts 1 to 64 letters or digits, so a category or disc ID with spaces, slashes or dots is
// dropped.
bool plainWord(const QString& w) {
    if (w.isEmpty() || w.size() > 64) return false;
    for (QChar c : w)
        if (!c.isLetterOrNumber()) return false;
    return true;
}

}  // namespace

// Three leading digits, followed by the end of the input, a space, a line end or '-', make the
// code. "211 close matches" gives 211, while "2112" or "HTTP/1.0" give 0.
int CddbReplyCode(const QByteArray& reply) {
    if (reply.size() < 3) return 0;
    for (int i = 0; i < 3; ++i)
        if (reply[i] < '0' || reply[i] > '9') return 0;
    if (reply.size() > 3 && reply[3] != ' ' && reply[3] != '\r' && reply[3] != '\n' && reply[3] != '-') return 0;
    return reply.left(3).toInt();
}

bool CddbReplyWhole(const QByteArray& reply) {
    const qsizetype firstEnd = reply.indexOf('\n');
    if (firstEnd < 0) return false;
    const int code = CddbReplyCode(reply);
    // A middle digit of 1 (210, 211) means a body follows. For 200, 200/10 = 20 and 20 % 10 = 0,
    // so the reply is whole once its first line has ended; code 0 is treated the same way.
    if (code / 10 % 10 != 1) return true;
    // The terminator must stand alone on a line, with either kind of line end.
    return reply.startsWith(".\r\n") || reply.startsWith(".\n") || reply.contains("\n.\r\n") || reply.contains("\n.\n");
}

CddbQueryReply ParseCddbQueryReply(const QByteArray& reply) {
    CddbQueryReply r;
    r.code = CddbReplyCode(reply);
    if (r.code == 200) {
        // A 200 carries its single match on the status line itself, after the code and its space.
        const CddbMatch m = matchOf(linesOf(reply).value(0).mid(4));
        if (plainWord(m.category) && plainWord(m.discId)) r.matches << m;
    } else if (r.code == 210 || r.code == 211) {
        // Lines that fail the word checks are skipped one by one and do not fail the whole reply;
        // any other code leaves the list empty but keeps the code.
        for (const QByteArray& line : bodyOf(reply)) {
            const CddbMatch m = matchOf(line);
            if (plainWord(m.category) && plainWord(m.discId)) r.matches << m;
        }
    }
    return r;
}

std::optional<CddbEntry> ParseCddbEntry(const QByteArray& reply) {
    // Only 210 carries an entry body.
    if (CddbReplyCode(reply) != 210) return std::nullopt;
    CddbEntry e;
    QList<int> offsets;
    bool inOffsets = false;
    QList<QByteArray> titleBytes;
    QByteArray dtitle;
    for (const QByteArray& line : bodyOf(reply)) {
        // Offsets and the disc length come only from '#' lines. After a "Track frame offsets"
        // header, each comment that is just a non-negative number is one offset, and the first
        // other comment ends the list.
        if (line.startsWith('#')) {
            const QByteArray comment = line.mid(1).trimmed();
            if (comment.startsWith("Track frame offsets")) {
                inOffsets = true;
                continue;
            }
            bool ok = false;
            const int offset = comment.toInt(&ok);
            if (inOffsets && ok && offset >= 0 && offsets.size() < kMaxTracks) {
                offsets << offset;
                continue;
            }
            inOffsets = false;
            if (comment.startsWith("Disc length:")) {
                // mid(12) skips "Disc length:", so "# Disc length: 2712 seconds" gives 2712.
                // Values of 100 minutes (6000 s) or more are ignored.
                const int seconds = comment.mid(12).trimmed().split(' ').value(0).toInt(&ok);
                if (ok && seconds > 0 && seconds < 100 * 60) e.discSeconds = seconds;
            }
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = line.left(eq).trimmed(), value = line.mid(eq + 1);
        // A value may go on over several lines of the same key.
        if (key == "DISCID" && e.discId.isEmpty()) e.discId = decode(value).trimmed();
        else if (key == "DTITLE") dtitle += value;
        else if (key == "DYEAR") e.year = decode(value).trimmed();
        else if (key == "DGENRE") e.genre = decode(value).trimmed();
        else if (key.startsWith("TTITLE")) {
            bool ok = false;
            const int n = key.mid(6).toInt(&ok);
            // toInt would accept a sign, so "+" and "-" are refused; an empty suffix fails toInt.
            if (!ok || n < 0 || n >= kMaxTracks || key.mid(6).startsWith('+') || key.mid(6).startsWith('-')) continue;
            while (titleBytes.size() <= n) titleBytes << QByteArray();
            titleBytes[n] += value;
        }
    }
    // Without offsets or a disc length, no track lengths can be worked out.
    if (offsets.isEmpty() || e.discSeconds == 0) return std::nullopt;
    const QString both = decode(dtitle).trimmed();
    // DTITLE is "artist / album". Without that separator, both artist and album take the whole
    // text.
    const qsizetype slash = both.indexOf(QStringLiteral(" / "));
    e.artist = slash < 0 ? both : both.left(slash).trimmed();
    e.album = slash < 0 ? both : both.mid(slash + 3).trimmed();
    bool anyTitle = false;
    // One title and one length per offset; TTITLE entries beyond the offsets are dropped.
    for (int i = 0; i < offsets.size(); ++i) {
        const QString t = decode(titleBytes.value(i)).trimmed();
        anyTitle = anyTitle || !t.isEmpty();
        e.titles << t;
        // Offsets are frames of 1/75 s, and the last track runs to the disc length. Offsets 150
        // and 22650 with a 600 s disc give (22650-150)/75 = 300 s and (45000-22650)/75 = 298 s;
        // out-of-order offsets clamp to 0.
        const int end = i + 1 < offsets.size() ? offsets[i + 1] : e.discSeconds * 75;
        e.trackSeconds << std::max(0, (end - offsets[i]) / 75);
    }
    // An entry whose titles are all empty names nothing.
    if (!anyTitle) return std::nullopt;
    return e;
}

}  // namespace sonivex
