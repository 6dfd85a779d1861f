// The ID3v1 text encoding setting: fields read and written in another code page, never half
// a character at a field's end, and `info` naming the encoding.
#include <gtest/gtest.h>

#include "Mp3Fixtures.h"
#include "ProgramRun.h"
#include "TagSettings.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

class Id3v1Encoding : public ::testing::Test {
protected:
    void TearDown() override { ASSERT_TRUE(cMP3Info::setId3v1Encoding(QString())); }
    TempFolder dir;
};

TEST_F(Id3v1Encoding, FieldsReadAndWrittenInTheCodePage) {
    const struct {
        const char* codec;
        const char* text;  // UTF-8
        QByteArray bytes;  // the same text in the code page
    } cases[] = {{"windows-1251", "Привет", QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2")},
                 {"windows-1250", "Łódź", QByteArray("\xA3\xF3\x64\x9F")},
                 {"Shift_JIS", "日本", QByteArray("\x93\xFA\x96\x7B")},
                 {"GBK", "中文", QByteArray("\xD6\xD0\xCE\xC4")}};
    for (const auto& c : cases) {
        ASSERT_TRUE(cMP3Info::setId3v1Encoding(QLatin1String(c.codec))) << c.codec;
        EXPECT_TRUE(cMP3Info::Id3v1EncodingChoices().contains(QLatin1String(c.codec))) << c.codec;
        const QString file = dir.path("cp.mp3");
        writeAll(file, silentFrame() + id3v1Record(c.bytes, "", "", "", "", 255));
        cMP3Info info;
        info.setFileName(file);
        info.ReadTag();
        EXPECT_EQ(info.title(), QString::fromUtf8(c.text)) << c.codec;

        info.setArtist(QString::fromUtf8(c.text));
        ASSERT_TRUE(info.WriteTag(file));
        EXPECT_EQ(readAll(file).right(128).mid(33, c.bytes.size()), c.bytes) << c.codec;
    }
}

TEST_F(Id3v1Encoding, CutsBetweenCharactersAndMarksMissingOnes) {
    ASSERT_TRUE(cMP3Info::setId3v1Encoding(QStringLiteral("Shift_JIS")));
    cMP3Info info;
    info.setTitle(QString(16, QChar(0x65E5)));  // 16 two-byte characters, 30 bytes of room
    info.setArtist(QString::fromUtf8("Ω€"));      // no euro sign in Shift_JIS
    info.setTagPresent(true);
    const QByteArray record = info.tagRecord();
    EXPECT_EQ(record.mid(3, 30), QByteArray("\x93\xFA").repeated(15));
    EXPECT_EQ(record.mid(33, 3), QByteArray("\x83\xB6?"));
    EXPECT_EQ(info.title(), QString(15, QChar(0x65E5)));

    // A name the system does not convert is refused and changes nothing.
    EXPECT_FALSE(cMP3Info::setId3v1Encoding(QStringLiteral("no-such-code-page")));
    EXPECT_EQ(cMP3Info::Id3v1Encoding(), "Shift_JIS");
    EXPECT_EQ(cMP3Info::Id3v1EncodingChoices().front(), "ISO-8859-1");
}

// The stored setting reaches the program: info reads the field in it and names it.
TEST_F(Id3v1Encoding, InfoUsesAndNamesTheStoredEncoding) {
    const QString file = dir.path("ru.mp3");
    writeAll(file, silentFrame() + id3v1Record("\xCF\xF0\xE8\xE2\xE5\xF2", "", "", "", "", 255));
    ASSERT_TRUE(StoreId3v1Encoding(QStringLiteral("windows-1251")));
    const ProgramRun r = runTarnwick({QStringLiteral("info"), file});
    ASSERT_TRUE(StoreId3v1Encoding(QStringLiteral("ISO-8859-1")));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QString::fromUtf8("Title: Привет\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("ID3v1 text encoding: windows-1251\n"))) << r.out.toStdString();
    const ProgramRun latin = runTarnwick({QStringLiteral("info"), file});
    EXPECT_FALSE(latin.out.contains(QStringLiteral("text encoding"))) << latin.out.toStdString();
}

}  // namespace
