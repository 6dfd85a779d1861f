// ID3v2 tags against independent tools: what tarnwick writes, mutagen and kid3-cli read back
// field by field; what mutagen, kid3-cli and lame write, tarnwick reads.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <sys/stat.h>

#include "AudioFixtures.h"
#include "Mp3Fixtures.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

ProgramRun tarnwick(const QStringList& args) { return runTarnwick(args); }

// The system's Python, the one python3-mutagen installs into (a python3 earlier on PATH may
// be another).
QString python() {
    // The test machine may have more than one Python, and the helpers below need the interpreter
    // that can import mutagen. Falling back to a bare "python3" leaves the choice to a PATH
    // lookup.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

ProgramRun runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // The tools get no input, so the write side is closed at once. A tool that reads from standard
    // input then sees end of input instead of waiting for it.
    p.closeWriteChannel();
    return finishRun(p, 60000);
}

// Every frame of a file's ID3v2 tag as mutagen sees it: {"version": [2, 4, 0], "frames":
// [{"id", "encoding", "text", "mime", "type", "data"(hex)}]}.
QJsonObject mutagenFrames(const QString& path) {
    // The script turns the tag into JSON. "encoding" appears only on frames that have one. APIC
    // bytes go out as hex so binary data survives JSON. Each text frame keeps its whole list of
    // strings.
    static const char* const script = R"(
import json, sys
from mutagen.id3 import ID3
tag = ID3(sys.argv[1])
out = {"version": list(tag.version), "frames": []}
for f in tag.values():
    d = {"id": f.FrameID, "desc": getattr(f, "desc", "")}
    if hasattr(f, "encoding"): d["encoding"] = int(f.encoding)
    if f.FrameID == "APIC":
        d.update(mime=f.mime, type=int(f.type), data=f.data.hex())
    elif hasattr(f, "text"):
        d["text"] = [str(t) for t in f.text]
    out["frames"].append(d)
print(json.dumps(out))
)";
    // The script goes in through -c and the file path becomes sys.argv[1]. The script is plain
    // ASCII, so Latin-1 decoding leaves it unchanged.
    const ProgramRun r = runTool(python(), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // This is EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. On failure the output is not a JSON object, so an empty object comes back
    // and later lookups find nothing.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

// Only the first frame with that id is returned. When no frame matches, the result is an empty
// object, which lets callers test for absence with isEmpty().
QJsonObject frame(const QJsonObject& tag, const QString& id) {
    for (const QJsonValue v : tag.value(QStringLiteral("frames")).toArray())
        if (v.toObject().value(QStringLiteral("id")).toString() == id) return v.toObject();
    return {};
}

QString frameText(const QJsonObject& tag, const QString& id) {
    // Only the first string of a multi-value frame is taken. A missing frame or text list yields
    // an Undefined value from at(), so the result is an empty string rather than a crash.
    return frame(tag, id).value(QStringLiteral("text")).toArray().at(0).toString();
}

// Runs a python script with mutagen on `path` (argv[1]).
void mutagenWrite(const QString& path, const char* script) {
    // Every mutagenWrite script can use ID3, the listed frame classes and the name p without
    // importing them, because this prelude supplies them.
    const QString prelude = QStringLiteral("import sys\nfrom mutagen.id3 import ID3, TIT2, TPE1, TALB, TDRC, TRCK, TCON, COMM, PRIV, USLT, APIC\np = sys.argv[1]\n");
    const ProgramRun r =
        runTool(python(), {QStringLiteral("-c"), prelude + QString::fromUtf8(script), path});
    // This ASSERT sits in a void helper, so a failure ends only this helper. The calling test
    // keeps running against whatever the file holds.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

QString kid3Get(const QString& path, const char* field) {
    const ProgramRun r = runTool(QStringLiteral("kid3-cli"),
                                 {QStringLiteral("-c"), QStringLiteral("get %1 2").arg(QLatin1String(field)), path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The trailing newline of kid3-cli's output is dropped before comparing.
    return r.out.trimmed();
}

QByteArray coverImage() {
    // The data starts with the 8-byte PNG signature, so tools that look at the content can treat
    // it as PNG.
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    // This adds 3000 deterministic bytes, giving 3008 in all; for example i = 40 gives 280 % 251 =
    // 29. Each call builds the same bytes, so a picture read back can be compared with a fresh
    // call.
    for (int i = 0; i < 3000; ++i) png.append(char(i * 7 % 251));
    return png;
}

// The same three frames are used to write each test file and later to search the tagged file,
// which shows the audio came through a tag write unchanged.
QByteArray audio() { return silentFrame() + silentFrame() + silentFrame(); }

// The fields-only read of list rows finds what the full read finds in `path`.
void expectRowReadSame(const QString& path) {
    // Two separate objects are used, so neither read can reuse state left by the other.
    cMP3Info full, row;
    full.setFileName(path);
    row.setFileName(path);
    full.ReadTag();
    row.ReadTagFields();
    // The cover is not compared, because the fields-only read does not load it (see
    // LameCoverAndUserTextReadForARow).
    EXPECT_EQ(row.Id3v2Texts(), full.Id3v2Texts()) << path.toStdString();
    EXPECT_EQ(row.id3v2().userTexts, full.id3v2().userTexts) << path.toStdString();
    EXPECT_EQ(row.id3v2().majorVersion, full.id3v2().majorVersion) << path.toStdString();
    EXPECT_EQ(row.title(), full.title()) << path.toStdString();
    EXPECT_EQ(row.Genre(), full.Genre()) << path.toStdString();
}

class Id3v2Interop : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing tool skips the whole test instead of failing it. All three command-line tools
        // and the mutagen module are checked up front.
        for (const char* tool : {"kid3-cli", "lame", "mid3v2"})
            if (!haveProgram(tool)) SONIVEX_SKIP_WITHOUT_ORACLE(tool << " is not installed");
        // Whether mutagen is present is judged only by the exit code of a bare import.
        if (runTool(python(), {QStringLiteral("-c"), QStringLiteral("import mutagen")}).exitCode != 0)
            SONIVEX_SKIP_WITHOUT_ORACLE("python3-mutagen is not installed");
    }
    // Every test gets its own temporary folder, so file names such as o.mp3 never meet a file from
    // another test.
    TempFolder dir;
};

// tarnwick tag writes ID3v2.4 in UTF-8 with every field, the picture, and the ID3v1 record.
TEST_F(Id3v2Interop, WhatWeWriteMutagenAndKid3Read) {
    const QString file = dir.path("w.mp3"), cover = dir.path("cover.png");
    writeAll(file, audio());
    writeAll(cover, coverImage());
    const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--id3v2"), QStringLiteral("--title"),
                                   QString::fromUtf8("Ångström Song 日本"), QStringLiteral("--artist"),
                                   QString::fromUtf8("Zoë Artist"), QStringLiteral("--album"),
                                   QStringLiteral("A very long album name that ID3v1 cannot hold"),
                                   QStringLiteral("--year"), QStringLiteral("2004"), QStringLiteral("--genre"),
                                   QStringLiteral("synth pop"), QStringLiteral("--track"), QStringLiteral("3/12"),
                                   QStringLiteral("--comment"), QStringLiteral("Nice"), QStringLiteral("--picture"),
                                   cover, file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    const QJsonObject tag = mutagenFrames(file);
    // mutagen reports the version as [2, minor, revision], so index 1 holds the major version 4
    // that "ID3v2.4" names.
    EXPECT_EQ(tag.value(QStringLiteral("version")).toArray().at(1).toInt(), 4);
    const struct {
        const char* id;
        const char* text;
    } texts[] = {{"TIT2", "Ångström Song 日本"}, {"TPE1", "Zoë Artist"},
                 {"TALB", "A very long album name that ID3v1 cannot hold"},
                 {"TDRC", "2004"}, {"TCON", "Synth Pop"}, {"TRCK", "3/12"}, {"COMM", "Nice"}};
    for (const auto& t : texts) {
        EXPECT_EQ(frameText(tag, QLatin1String(t.id)), QString::fromUtf8(t.text)) << t.id;
        EXPECT_EQ(frame(tag, QLatin1String(t.id)).value(QStringLiteral("encoding")).toInt(), 3) << t.id;  // UTF-8
    }
    const QJsonObject apic = frame(tag, QStringLiteral("APIC"));
    // Picture type 3 is the front-cover type of the ID3v2 APIC frame.
    EXPECT_EQ(apic.value(QStringLiteral("type")).toInt(), 3);
    EXPECT_EQ(apic.value(QStringLiteral("mime")).toString(), "image/png");
    // The hex data from the script is turned back into bytes and must equal the cover file
    // exactly.
    EXPECT_EQ(QByteArray::fromHex(apic.value(QStringLiteral("data")).toString().toLatin1()), coverImage());

    // kid3-cli is a second reader, independent of mutagen, for the same ID3v2 fields.
    EXPECT_EQ(kid3Get(file, "title"), QString::fromUtf8("Ångström Song 日本"));
    EXPECT_EQ(kid3Get(file, "artist"), QString::fromUtf8("Zoë Artist"));
    EXPECT_EQ(kid3Get(file, "genre"), "Synth Pop");
    EXPECT_EQ(kid3Get(file, "track"), "3/12");

    // The ID3v1 record as ever: Latin-1, cut to its fields, track 3, genre byte.
    QByteArray record = id3v1Record("\xC5ngstr\xF6m Song ??", "Zo\xEB Artist", "A very long album name that ID3",
                                    "2004", "Nice", 147);
    record[125] = 0;
    record[126] = 3;
    // The ID3v1 record must be the last 128 bytes of the file.
    EXPECT_EQ(readAll(file).right(128), record);
    EXPECT_TRUE(readAll(file).contains(audio()));

    // --remove-picture takes it out again; the text frames stay.
    ASSERT_EQ(tarnwick({QStringLiteral("tag"), QStringLiteral("--remove-picture"), file}).exitCode, 0);
    const QJsonObject after = mutagenFrames(file);
    // After the picture is removed, frame() finds no APIC, so an empty object comes back.
    EXPECT_TRUE(frame(after, QStringLiteral("APIC")).isEmpty());
    EXPECT_EQ(frameText(after, QStringLiteral("TIT2")), QString::fromUtf8("Ångström Song 日本"));
}

// Tags written by mutagen in both versions and encodings, and by kid3-cli and lame, read right.
TEST_F(Id3v2Interop, WhatOthersWriteWeRead) {
    const struct {
        const char* name;
        const char* script;  // writes the tag of p
        int version;
        const char* genre;
    } cases[] = {
        {"mutagen 2.4 UTF-8",
         "t = ID3(); [t.add(f) for f in [TIT2(encoding=3, text='Ångström Song'), TPE1(encoding=3, text='Zoë Artist'),"
         " TALB(encoding=3, text='Älbum'), TDRC(encoding=3, text='2004'), TRCK(encoding=3, text='3/12'),"
         " TCON(encoding=3, text='Synth Pop'), COMM(encoding=3, lang='eng', desc='', text='Cömment')]]; t.save(p, v2_version=4)",
         4, "Synth Pop"},
        {"mutagen 2.4 UTF-16",
         "t = ID3(); [t.add(f) for f in [TIT2(encoding=1, text='Ångström Song'), TPE1(encoding=1, text='Zoë Artist'),"
         " TALB(encoding=1, text='Älbum'), TDRC(encoding=1, text='2004'), TRCK(encoding=1, text='3/12'),"
         " TCON(encoding=1, text='Synth Pop'), COMM(encoding=1, lang='eng', desc='', text='Cömment')]]; t.save(p, v2_version=4)",
         4, "Synth Pop"},
        {"mutagen 2.3 UTF-16 numeric genre",
         "t = ID3(); [t.add(f) for f in [TIT2(encoding=1, text='Ångström Song'), TPE1(encoding=1, text='Zoë Artist'),"
         " TALB(encoding=1, text='Älbum'), TDRC(encoding=1, text='2004'), TRCK(encoding=1, text='3/12'),"
         " TCON(encoding=1, text='(17)'), COMM(encoding=1, lang='eng', desc='', text='Cömment')]]; t.save(p, v2_version=3)",
         3, "Rock"},
        {"mutagen 2.3 Latin-1",
         "t = ID3(); [t.add(f) for f in [TIT2(encoding=0, text='Ångström Song'), TPE1(encoding=0, text='Zoë Artist'),"
         " TALB(encoding=0, text='Älbum'), TDRC(encoding=0, text='2004'), TRCK(encoding=0, text='3/12'),"
         " TCON(encoding=0, text='Synth Pop'), COMM(encoding=0, lang='eng', desc='', text='Cömment')]]; t.save(p, v2_version=3)",
         3, "Synth Pop"},
    };
    for (const auto& c : cases) {
        // Each case reuses one file name. Audio is written again first, so the tag mutagen saves
        // is the one read below.
        const QString file = dir.path(QStringLiteral("o.mp3"));
        writeAll(file, audio());
        mutagenWrite(file, c.script);
        cMP3Info info;
        info.setFileName(file);
        info.ReadTag();
        EXPECT_TRUE(info.Id3v2Present()) << c.name;
        EXPECT_EQ(info.id3v2().majorVersion, c.version) << c.name;
        EXPECT_EQ(info.title(), QString::fromUtf8("Ångström Song")) << c.name;
        EXPECT_EQ(info.Artist(), QString::fromUtf8("Zoë Artist")) << c.name;
        EXPECT_EQ(info.Album(), QString::fromUtf8("Älbum")) << c.name;
        EXPECT_EQ(info.Year(), "2004") << c.name;
        // The single TRCK text "3/12" has to split into the track 3 and the total 12.
        EXPECT_EQ(info.track(), 3) << c.name;
        EXPECT_EQ(info.trackTotal(), 12) << c.name;
        EXPECT_EQ(info.Genre(), QLatin1String(c.genre)) << c.name;
        EXPECT_EQ(info.Comment(), QString::fromUtf8("Cömment")) << c.name;
        // Every case also checks that a fields-only read agrees with the full read.
        expectRowReadSame(file);
    }

    // The mid3v2 command itself, and kid3-cli.
    const QString byMid3v2 = dir.path("mid.mp3"), byKid3 = dir.path("kid.mp3");
    writeAll(byMid3v2, audio());
    writeAll(byKid3, audio());
    // mid3v2 sets title (-t), artist (-a) and "5/9" as the track (-T) through its own command line
    // instead of a script.
    ASSERT_EQ(runTool(QStringLiteral("mid3v2"), {QStringLiteral("-t"), QString::fromUtf8("Ångström"), QStringLiteral("-a"),
                                                 QString::fromUtf8("Zoë"), QStringLiteral("-T"), QStringLiteral("5/9"), byMid3v2})
                  .exitCode,
              0);
    ASSERT_EQ(runTool(QStringLiteral("kid3-cli"),
                      {QStringLiteral("-c"), QString::fromUtf8("set title 'Ångström' 2"), QStringLiteral("-c"),
                       QString::fromUtf8("set artist 'Zoë' 2"), QStringLiteral("-c"), QStringLiteral("set track 5/9 2"),
                       byKid3})
                  .exitCode,
              0);
    for (const QString& file : {byMid3v2, byKid3}) {
        cMP3Info info;
        info.setFileName(file);
        info.ReadTag();
        EXPECT_EQ(info.title(), QString::fromUtf8("Ångström")) << file.toStdString();
        EXPECT_EQ(info.Artist(), QString::fromUtf8("Zoë")) << file.toStdString();
        EXPECT_EQ(info.track(), 5) << file.toStdString();
        EXPECT_EQ(info.trackTotal(), 9) << file.toStdString();
        expectRowReadSame(file);
    }
}

// The file a new user has: lame --id3v2-only with UTF-8 text; `info` shows its fields.
TEST_F(Id3v2Interop, LameId3v2OnlyFileShowsInInfo) {
    const QString wav = dir.path("in.wav"), mp3 = dir.path("lame.mp3");
    writeToneWav(wav, 1.0);
    const ProgramRun lame = runTool(QStringLiteral("lame"),
                                    {QStringLiteral("--quiet"), QStringLiteral("--id3v2-only"), QStringLiteral("--id3v2-utf16"),
                                     QStringLiteral("--tt"), QString::fromUtf8("Ångström Song"), QStringLiteral("--ta"),
                                     QString::fromUtf8("Zoë Artist"), QStringLiteral("--tl"), QStringLiteral("Disc"),
                                     QStringLiteral("--ty"), QStringLiteral("2011"), QStringLiteral("--tn"),
                                     QStringLiteral("3/12"), QStringLiteral("--tg"), QStringLiteral("Rock"), wav, mp3});
    ASSERT_EQ(lame.exitCode, 0) << lame.err.toStdString();
    const ProgramRun r = tarnwick({QStringLiteral("info"), mp3});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // "Tags: ID3v2." stops before the minor version, so any ID3v2 version lame chooses will pass.
    for (const char* line : {"Title: Ångström Song\n", "Artist: Zoë Artist\n", "Album: Disc\n", "Year: 2011\n",
                             "Genre: Rock\n", "Track: 3/12\n", "Tags: ID3v2."})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(line))) << line << "\n" << r.out.toStdString();
    expectRowReadSame(mp3);
}

// lame's tag with a cover and a ReplayGain user text: a list row reads its fields, not the cover.
TEST_F(Id3v2Interop, LameCoverAndUserTextReadForARow) {
    const QString wav = dir.path("in.wav"), mp3 = dir.path("lame-cover.mp3"), cover = dir.path("cover.png");
    writeToneWav(wav, 1.0);
    writeAll(cover, coverImage());
    const ProgramRun lame = runTool(
        QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("--ti"), cover, QStringLiteral("--tt"),
                                 QString::fromUtf8("Ångström Song"), QStringLiteral("--ta"), QString::fromUtf8("Zoë Artist"),
                                 QStringLiteral("--tv"), QStringLiteral("TXXX=REPLAYGAIN_TRACK_GAIN=-3.10 dB"), wav, mp3});
    ASSERT_EQ(lame.exitCode, 0) << lame.err.toStdString();
    cMP3Info full, row;
    full.setFileName(mp3);
    row.setFileName(mp3);
    full.ReadTag();
    row.ReadTagFields();
    EXPECT_EQ(full.id3v2().cover.data, coverImage());
    // The fields-only read leaves the cover null even though the full read loads all 3008 bytes.
    EXPECT_TRUE(row.id3v2().cover.isNull());
    EXPECT_EQ(row.title(), QString::fromUtf8("Ångström Song"));
    // The user text is looked up by its description and must yield only the value after the '='.
    EXPECT_EQ(row.id3v2().userTexts.value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")), "-3.10 dB");
    expectRowReadSame(mp3);
}

// A write keeps the frames it does not edit byte for byte, in the tag's own version.
TEST_F(Id3v2Interop, FramesWeDoNotEditStayByteForByte) {
    // Each version gets its own file (keep3.mp3 and keep4.mp3). Version 3 uses UTF-16 text,
    // because mutagen cannot save UTF-8 in ID3v2.3.
    for (const int version : {3, 4}) {
        const QString file = dir.path(QStringLiteral("keep%1.mp3").arg(version));
        writeAll(file, audio());
        mutagenWrite(file,
                     version == 3 ? "t = ID3(); t.add(TIT2(encoding=1, text='Old')); t.add(PRIV(owner='me', data=b'\\x00\\x01\\xff'));"
                                    " t.add(USLT(encoding=1, lang='eng', desc='', text='La la\\nla'));"
                                    " t.add(APIC(encoding=0, mime='image/jpeg', type=4, desc='back', data=b'\\xff\\xd8\\xff' + bytes(500)));"
                                    " t.save(p, v2_version=3)"
                                  : "t = ID3(); t.add(TIT2(encoding=3, text='Old')); t.add(PRIV(owner='me', data=b'\\x00\\x01\\xff'));"
                                    " t.add(USLT(encoding=3, lang='eng', desc='', text='La la\\nla'));"
                                    " t.add(APIC(encoding=3, mime='image/jpeg', type=4, desc='back', data=b'\\xff\\xd8\\xff' + bytes(500)));"
                                    " t.save(p, v2_version=4)");
        // This snapshot is taken before tarnwick touches the file and is compared frame by frame
        // after the title change.
        const QJsonObject before = mutagenFrames(file);
        const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--title"), QString::fromUtf8("Néw"), file});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject after = mutagenFrames(file);
        EXPECT_EQ(after.value(QStringLiteral("version")).toArray().at(1).toInt(), version);
        EXPECT_EQ(frameText(after, QStringLiteral("TIT2")), QString::fromUtf8("Néw"));
        // The frames must match mutagen's whole view of them: encoding, description, MIME type,
        // picture type and hex data.
        for (const char* id : {"PRIV", "USLT", "APIC"}) EXPECT_EQ(frame(after, QLatin1String(id)), frame(before, QLatin1String(id))) << id;
        // Raw bytes of the frames we did not touch.
        const QByteArray bytesBefore = QByteArray("PRIV"), data = readAll(file);
        // Only the first "PRIV" in the file is looked at. The tag is read back with mutagen before
        // this, so that first match is expected to be the frame header.
        const qsizetype at = data.indexOf("PRIV");
        ASSERT_GE(at, 0);
        // An ID3v2 frame header is 10 bytes (id, size, flags), so the body starts at at + 10. Its
        // 6 bytes are "me", the owner's terminating zero, then 00 01 FF.
        EXPECT_EQ(data.mid(at + 10, 6), QByteArray("me\0\x00\x01\xff", 6));
        // Byte 3 of an ID3v2 header, after "ID3", is the major version. It must still be 3 or 4,
        // so the tag has not been moved to another version.
        EXPECT_EQ(data.at(3), char(version));
    }
}

// A write that cannot be finished leaves the file as it was, and no file beside it: a folder
// that takes no new file, and a name too long for the copy made beside it.
TEST_F(Id3v2Interop, FailedWriteLeavesTheFileAsItWas) {
    // The tag a few bytes into the file would be rewritten in place by the tag library, where
    // no player finds it; one that claims more bytes than the file holds would be replaced
    // past the file's end.
    const struct {
        const char* name;
        QString folder, file;
        bool readOnlyFolder;
        QByteArray before;
        int cut;  // bytes cut off the end: the audio and part of the tag's padding
    } cases[] = {{"read-only folder", dir.path("ro"), QStringLiteral("f.mp3"), true, {}, 0},
                 {"long name", dir.path("long"), QString(240, QLatin1Char('n')) + QStringLiteral(".mp3"), false, {}, 0},
                 {"tag not at the start", dir.path("junk"), QStringLiteral("f.mp3"), false, QByteArray("ID"), 0},
                 {"tag longer than the file", dir.path("short"), QStringLiteral("f.mp3"), false, {},
                  int(audio().size()) + 100}};
    for (const auto& c : cases) {
        if (c.readOnlyFolder && ::geteuid() == 0) continue;  // root writes into read-only folders
        QDir().mkpath(c.folder);
        const QString file = c.folder + QLatin1Char('/') + c.file;
        writeAll(file, audio());
        mutagenWrite(file, "t = ID3(); t.add(TIT2(encoding=3, text='Old')); t.add(PRIV(owner='x', data=b'1')); t.save(p, v2_version=4)");
        // Prefixing is done after mutagen has saved its tag, so mutagen wrote the tag at the start
        // and only then did it move two bytes in.
        if (!c.before.isEmpty()) writeAll(file, c.before + readAll(file));
        if (c.cut > 0) writeAll(file, readAll(file).chopped(c.cut));
        // The snapshot is taken after every damaging step, so it is the exact content tarnwick
        // must leave unchanged.
        const QByteArray before = readAll(file);
        if (c.readOnlyFolder) {
            // Mode 0555 takes away write permission on the folder. The file itself stays writable,
            // but no new file can be created beside it.
            ASSERT_EQ(::chmod(QFile::encodeName(c.folder).constData(), 0555), 0);
        }
        const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--id3v2"), QStringLiteral("--title"), QStringLiteral("New"), file});
        ::chmod(QFile::encodeName(c.folder).constData(), 0755);
        // Exit code 1 must be returned in each case. The permission change is undone first, so a
        // failed check still lets the folder be cleaned up.
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_TRUE(r.err.contains(file)) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(readAll(file), before) << c.name;
        // Hidden files are listed too. A leftover copy beside the file, visible or hidden, makes
        // this list longer than the one original name.
        EXPECT_EQ(QDir(c.folder).entryList(QDir::Files | QDir::Hidden), QStringList{c.file}) << c.name;
    }
}

// `info` prints the ID3v1 fields too when they say something else than the ID3v2 tag.
TEST_F(Id3v2Interop, InfoPrintsBothTagsWhenTheyDiffer) {
    const QString file = dir.path("both.mp3");
    writeAll(file, audio());
    mutagenWrite(file, "t = ID3(); t.add(TIT2(encoding=3, text='New title')); t.add(TPE1(encoding=3, text='Band')); t.save(p, v2_version=4)");
    // The ID3v1 record is appended after mutagen's tag, with a different title and a different
    // year, and genre 17. Its artist equals the ID3v2 one.
    writeAll(file, readAll(file) + id3v1Record("Old v1 title", "Band", "", "1999", "", 17));
    const ProgramRun r = tarnwick({QStringLiteral("info"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The leading "\n" makes sure "Title:" starts a line, so no other line ending in "Title: New
    // title" can match.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\nTitle: New title\nArtist: Band\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Tags: ID3v2.4, ID3v1\n"))) << r.out.toStdString();
    // The differing ID3v1 fields are printed with an "ID3v1 " prefix, after the ID3v2 fields.
    EXPECT_TRUE(r.out.contains(QStringLiteral("ID3v1 Title: Old v1 title\nID3v1 Artist: Band\n"))) << r.out.toStdString();
}

}  // namespace
