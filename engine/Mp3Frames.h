// The frames of an MP3 file read from their headers alone, and the information frame that
// makes a decoder give exactly a chosen run of samples of them: what lossless cutting and
// joining copy and write.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

#include "FrameHeader.h"
#include "GaplessInfo.h"
#include "JobHost.h"

namespace sonivex {

struct Mp3FrameRef {
    qint64 offset = 0;
    int length = 0;
    int bitrateIndex = 0;
    int mainDataBegin = 0;  // Layer III: bytes the frame's main data reaches back (0 for Layers I, II)
    int mainBytes = 0;      // Layer III: main data bytes the frame holds
};

// One MPEG audio stream: its information frame, if any, and its audio frames, which all share
// version, layer, rate and channel count with the first.
struct Mp3Stream {
    quavex::FrameHeader shape;   // the first audio frame's header
    int samplesPerFrame = 0;
    int rate = 0;
    bool infoFrame = false;
    quavex::GaplessInfo info;    // the information frame's contents
    std::vector<Mp3FrameRef> frames;
    qint64 tailBytes = 0;        // bytes after the last frame that are neither a frame nor an ID3v1 tag

    // Samples a gapless decoding drops before the first encoded one, and the samples it gives.
    long long leadingSamples() const { return info.leadingSamples(); }
    long long decodedSamples() const;
};

// Maps all of `file` (opened, `size` bytes) for reading with its pages brought in at once: a
// walk over every frame header touches every page, and one request costs far less than a
// fault per page. nullptr when it cannot be mapped (see file.errorString()).
const uchar* MapWholeFile(QFile& file, qint64 size);

// Reads the frames of `data` (a whole file). "" or why it is not one MPEG audio stream.
[[nodiscard]] QString ReadMp3Stream(const QByteArray& data, Mp3Stream& stream);

// What an information frame records.
struct InfoFrameFields {
    uint32_t frames = 0;     // audio frames after it
    uint32_t bytes = 0;      // stream bytes, itself included
    uint8_t seekTable[100] = {};
    int encoderDelay = 0;    // samples before the first one to keep (decoder delay not included)
    int padding = 0;         // samples after the last one kept (decoder delay included)
    bool constantRate = true;  // "Info" rather than "Xing"
    bool withEncoderExtension = true;  // the encoder text, delay and padding follow the counts
    char encoder[10] = "LAME3.100";
};

// An information frame with `shape`'s version, rate and mode, large enough for the encoder
// extension; its tag checksum filled in.
QByteArray MakeInfoFrame(const quavex::FrameHeader& shape, const InfoFrameFields& fields);
// A Layer III frame of `shape` without audio data: it decodes to silence and leaves the
// decoder as at the stream's start. Same size as the information frame.
QByteArray MakeSilentFrame(const quavex::FrameHeader& shape);

// Copies `bytes` bytes of `data` into `out` a megabyte at a time, showing the share done on
// `bars`, letting the job's events run and asking `stopQuestion` after a Cancel. `written`
// receives the bytes copied.
enum class CopyEnd { Done, WriteFailed, Stopped };
[[nodiscard]] CopyEnd CopyWithProgress(JobHost& host, QFile& out, const char* data, qint64 bytes, StepBars& bars,
                                       const QString& stopQuestion, qint64& written);

// The seek table of an information frame: for each percent of the frames, the byte position
// of that frame as a 256th of `totalBytes`.
void FillSeekTable(const std::vector<qint64>& frameOffsets, qint64 totalBytes, uint8_t table[100]);

}  // namespace sonivex
