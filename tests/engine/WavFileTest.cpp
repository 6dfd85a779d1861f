// clsFileIo, the canonical WAV header and reading a WAV file's chunks.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Each pass writes a header with no file content behind it, once for an empty data chunk and once
// for one second of CD audio, so the file is exactly the 44 header bytes.
TEST(WavHeader, WriteWavHeaderDescribesCdAudio) {
    QTemporaryDir dir;
    for (uint32_t length : {0u, 176400u}) {
        const QString path = dir.filePath(QStringLiteral("h%1.wav").arg(length));
        clsFileIo io;
        ASSERT_TRUE(io.OpenFile(path));
        ASSERT_TRUE(io.writeWavHeader(length));
        ASSERT_TRUE(io.CloseFile());
        const QByteArray h = readFile(path);
        ASSERT_EQ(h.size(), 44);
        EXPECT_EQ(h.left(4), QByteArray("RIFF"));
        // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes
        // plus the data, so 176400 gives 176436.
        EXPECT_EQ(le32At(h, 4), length + 36);
        EXPECT_EQ(h.mid(8, 8), QByteArray("WAVEfmt "));
        EXPECT_EQ(le32At(h, 16), 16u);
        EXPECT_EQ(le16At(h, 20), 1);
        EXPECT_EQ(le16At(h, 22), 2);
        EXPECT_EQ(le32At(h, 24), 44100u);
        // The byte rate is 44100 frames × 2 channels × 2 bytes = 176400, and the block align
        // checked next is 2 channels × 2 bytes = 4.
        EXPECT_EQ(le32At(h, 28), 176400u);
        EXPECT_EQ(le16At(h, 32), 4);
        EXPECT_EQ(le16At(h, 34), 16);
        EXPECT_EQ(h.mid(36, 4), QByteArray("data"));
        EXPECT_EQ(le32At(h, 40), length);
    }
}

TEST(FileIo, OpenKeepsAnExistingFilesTailAndReadsAtTheEndReadNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    ASSERT_TRUE(writeFile(path, QByteArray("0123456789")));
    clsFileIo io;
    ASSERT_TRUE(io.OpenFile(path));
    EXPECT_EQ(io.fileName(), path);
    // Opening an existing file does not truncate it: these two bytes overwrite "01" at offset 0,
    // which leaves the position at 2.
    ASSERT_TRUE(io.WriteBytes("ab", 2));
    char buffer[16] = "zzzzzzzzzzzzzzz";
    // From offset 2 of a 10-byte file only the 8 bytes "23456789" remain, and bytesTransferred
    // reports that count, not the 16 asked for.
    ASSERT_TRUE(io.ReadBytes(buffer, 16));
    EXPECT_EQ(io.bytesTransferred(), 8u);
    ASSERT_TRUE(io.ReadBytes(buffer, 4));  // at the end: true, nothing read, buffer kept
    EXPECT_EQ(io.bytesTransferred(), 0u);
    // The buffer still holds the first four bytes of the earlier read, which shows the read at the
    // end wrote nothing.
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("2345"));
    ASSERT_TRUE(io.CloseFile());
    EXPECT_EQ(readFile(path), QByteArray("ab23456789"));
    // After a close, both closing again and reading fail, because no file is open.
    EXPECT_FALSE(io.CloseFile());  // nothing open any more
    EXPECT_FALSE(io.ReadBytes(buffer, 1));
}

TEST(FileIo, FailedOpenLeavesTheInstanceUnusable) {
    clsFileIo io;
    EXPECT_FALSE(io.OpenFile(QStringLiteral("/nonexistent-folder/x.wav")));
    EXPECT_TRUE(io.fileName().isEmpty());
    EXPECT_FALSE(io.errorText().isEmpty());
    EXPECT_FALSE(io.WriteBytes("a", 1));
    clsFileIo ro;
    // With read-only access a missing file is not created, so the open fails.
    EXPECT_FALSE(ro.OpenFile(QStringLiteral("/nonexistent-file.wav"), clsFileIo::Access::ReadOnly));
}

TEST(FileIo, ReadWavHeaderTakesTheFirst44Bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.wav"));
    // The header declares 8 data bytes of mono audio at 22050 Hz, and 8 bytes follow it.
    ASSERT_TRUE(writeFile(path, makeWavHeader(8, 1, 22050) + QByteArray(8, '\1')));
    WavHeader h;
    EXPECT_TRUE(ReadWavHeader(path, h));
    EXPECT_EQ(h.sampleRate, 22050u);
    EXPECT_EQ(h.channels, 1);
    // Forty-four bytes with no RIFF signature are refused even though the length is right.
    ASSERT_TRUE(writeFile(path, QByteArray(44, 'x')));
    EXPECT_FALSE(ReadWavHeader(path, h));
    EXPECT_FALSE(ReadWavHeader(dir.filePath(QStringLiteral("missing.wav")), h));
    // After the failed reads the header holds a sample rate of 0, not the 22050 from the
    // successful read.
    EXPECT_EQ(h.sampleRate, 0u);
}

// The format and the PCM's place come from the chunks, not from fixed offsets.
TEST(WavFormatReading, FindsFormatAndDataPastOtherChunks) {
    QTemporaryDir dir;
    const QByteArray pcm = sinePcm(100, 1, 8000);
    // The expected offsets add up the chunks: 12 bytes of RIFF header, then each chunk's 8-byte
    // header and its body. The 27-byte LIST body takes 28 bytes, since a RIFF chunk with an odd
    // size is padded to an even one. The third case gives 12 + 26 + 12 + 8 = 58, and the LIST
    // after the data must not change the data length.
    struct Case {
        const char* name;
        QByteArray file;
        int64_t offset;
    } cases[] = {
        {"canonical", riff({chunk("fmt ", fmtBody(1, 1, 8000, 16)), chunk("data", pcm)}), 44},
        {"list before data", riff({chunk("fmt ", fmtBody(1, 1, 8000, 16)), chunk("LIST", QByteArray(27, 'i')), chunk("data", pcm)}),
         44 + 8 + 28},
        {"fact and long fmt", riff({chunk("fmt ", fmtBody(1, 1, 8000, 16) + QByteArray(2, '\0')), chunk("fact", QByteArray(4, '\0')),
                                    chunk("data", pcm), chunk("LIST", QByteArray(10, 'x'))}),
         12 + 8 + 18 + 8 + 4 + 8},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".wav"));
        ASSERT_TRUE(writeFile(path, c.file));
        const WavFormat w = ReadWavFormat(path);
        EXPECT_TRUE(w.error.isEmpty()) << c.name << ": " << w.error.toStdString();
        EXPECT_EQ(w.channels, 1) << c.name;
        EXPECT_EQ(w.sampleRate, 8000u) << c.name;
        EXPECT_EQ(w.dataOffset, c.offset) << c.name;
        EXPECT_EQ(w.dataLength, pcm.size()) << c.name;
    }
}

TEST(WavFormatReading, RefusesWhatIsNot16BitPcmWithAClearText) {
    QTemporaryDir dir;
    struct Case {
        QByteArray file;
        const char* error;
    } cases[] = {
        {riff({chunk("fmt ", fmtBody(1, 2, 44100, 24)), chunk("data", QByteArray(60, '\0'))}), "unsupported WAV format: 24-bit"},
        {riff({chunk("fmt ", fmtBody(1, 2, 44100, 8)), chunk("data", QByteArray(60, '\0'))}), "unsupported WAV format: 8-bit"},
        {riff({chunk("fmt ", fmtBody(1, 2, 44100, 32)), chunk("data", QByteArray(64, '\0'))}), "unsupported WAV format: 32-bit"},
        {riff({chunk("fmt ", fmtBody(3, 2, 44100, 32)), chunk("data", QByteArray(64, '\0'))}),
         "unsupported WAV format: floating point"},
        {riff({chunk("fmt ", fmtBody(1, 6, 44100, 16)), chunk("data", QByteArray(60, '\0'))}), "unsupported WAV format: 6 channels"},
    };
    // The index gives each case its own file name.
    int i = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("bad%1.wav").arg(i++));
        ASSERT_TRUE(writeFile(path, c.file));
        EXPECT_EQ(ReadWavFormat(path).error, QString::fromLatin1(c.error));
    }
    // The text is longer than a WAV header but has no RIFF signature.
    const QString notWav = dir.filePath(QStringLiteral("text.wav"));
    ASSERT_TRUE(writeFile(notWav, QByteArray("just some text, not a RIFF file at all........")));
    EXPECT_TRUE(ReadWavFormat(notWav).error.startsWith(QStringLiteral("not a WAV file: ")));
    const QString noData = dir.filePath(QStringLiteral("nodata.wav"));
    // A format chunk alone is refused because there is no data chunk to read.
    ASSERT_TRUE(writeFile(noData, riff({chunk("fmt ", fmtBody(1, 2, 44100, 16))})));
    EXPECT_TRUE(ReadWavFormat(noData).error.contains(QStringLiteral("no data chunk")));
    // A file that does not exist gives an error that names its path.
    EXPECT_TRUE(ReadWavFormat(dir.filePath(QStringLiteral("missing.wav"))).error.contains(QStringLiteral("missing.wav")));
}

TEST(WavFormatReading, DataLengthBeyondTheFileIsCutToTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.wav"));
    // The header declares 1,000,000 data bytes but only 400 follow, so the reported data length is
    // cut to the bytes really present.
    QByteArray file = makeWavHeader(1000000, 2, 44100) + QByteArray(400, '\0');
    ASSERT_TRUE(writeFile(path, file));
    EXPECT_EQ(ReadWavFormat(path).dataLength, 400);
}

}  // namespace
