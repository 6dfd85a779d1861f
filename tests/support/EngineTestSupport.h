// Helpers for the conversion engine's tests: WAV fixtures, MP3 frame walking, a recording
// job host with scripted answers.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

#include "Files.h"
#include "TestEnvironment.h"
#include "JobHost.h"
#include "Registry.h"
#include "Settings.h"
#include "clsFileIo.h"

namespace sonivex::test {

// Interleaved 16-bit PCM: a different sine per channel, so that channel mix-ups show.
inline QByteArray sinePcm(int frames, int channels, int rate, double amplitude = 8000.0) {
    QByteArray pcm(frames * channels * 2, '\0');
    auto* s = reinterpret_cast<int16_t*>(pcm.data());
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * (440.0 + 220.0 * c) * i / rate)));
    return pcm;
}

// Little-endian fields of a file's bytes.
inline uint32_t le32At(const QByteArray& b, int at) {
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t le16At(const QByteArray& b, int at) {
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData() + at);
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint64_t le64At(const QByteArray& b, int at) { return le32At(b, at) | uint64_t(le32At(b, at + 4)) << 32; }

inline QByteArray chunk(const char id[4], const QByteArray& body) {
    QByteArray c(id, 4);
    const uint32_t n = uint32_t(body.size());
    for (int i = 0; i < 4; ++i) c.append(char((n >> (8 * i)) & 0xFF));
    c += body;
    if (body.size() & 1) c.append('\0');
    return c;
}

inline QByteArray fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    QByteArray b;
    auto put = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.append(char((v >> (8 * i)) & 0xFF));
    };
    put(tag, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    return b;
}

// A RIFF file from its chunks.
inline QByteArray riff(const QList<QByteArray>& chunks) {
    QByteArray body("WAVE");
    for (const auto& c : chunks) body += c;
    return chunk("RIFF", body);
}

// A canonical 16-bit WAV of `seconds` of sine.
inline bool makeWav(const QString& path, double seconds, int rate = 44100, int channels = 2) {
    const QByteArray pcm = sinePcm(int(seconds * rate), channels, rate);
    return writeFile(path, makeWavHeader(uint32_t(pcm.size()), uint16_t(channels), uint32_t(rate)) + pcm);
}

// The MPEG audio frames of an MP3 file, as far as they chain from the first header.
struct Mp3Frame {
    int version;  // 1 = MPEG-1, 2 = MPEG-2, 25 = MPEG-2.5
    int bitrate;  // kbit/s
    int rate;
    int channels;
    int offset;
    int length;
};

inline std::vector<Mp3Frame> mp3Frames(const QByteArray& data) {
    static const int br1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int br2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int rates[3] = {44100, 48000, 32000};
    std::vector<Mp3Frame> frames;
    int pos = 0;
    if (data.startsWith("ID3") && data.size() > 10) {
        const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
        pos = 10 + ((p[6] << 21) | (p[7] << 14) | (p[8] << 7) | p[9]);
    }
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    while (pos + 4 <= data.size()) {
        if (p[pos] != 0xFF || (p[pos + 1] & 0xE0) != 0xE0) break;
        const int v = (p[pos + 1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
        const int layer = (p[pos + 1] >> 1) & 3;
        const int bi = p[pos + 2] >> 4, ri = (p[pos + 2] >> 2) & 3, pad = (p[pos + 2] >> 1) & 1;
        if (v == 1 || layer != 1 || bi == 0 || bi == 15 || ri == 3) break;
        Mp3Frame f;
        f.version = v == 3 ? 1 : v == 2 ? 2 : 25;
        f.bitrate = v == 3 ? br1[bi] : br2[bi];
        f.rate = rates[ri] / (v == 3 ? 1 : v == 2 ? 2 : 4);
        f.channels = (p[pos + 3] >> 6) == 3 ? 1 : 2;
        f.offset = pos;
        f.length = (v == 3 ? 144 : 72) * f.bitrate * 1000 / f.rate + pad;
        frames.push_back(f);
        pos += f.length;
    }
    return frames;
}

// Decodes an MP3 with mpg123 into 16-bit PCM (the oracle); empty when it fails.
struct Decoded {
    QByteArray pcm;
    int channels = 0;
    int rate = 0;
    long frames() const { return channels ? long(pcm.size() / 2 / channels) : 0; }
};

inline Decoded mpg123Decode(const QString& mp3, const QString& scratchWav) {
    Decoded d;
    QProcess p;
    p.start(QStringLiteral("mpg123"), {QStringLiteral("-q"), QStringLiteral("-w"), scratchWav, mp3});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return d;
    const WavFormat w = ReadWavFormat(scratchWav);
    if (!w.error.isEmpty()) return d;
    d.channels = w.channels;
    d.rate = int(w.sampleRate);
    d.pcm = readFile(scratchWav).mid(int(w.dataOffset), int(w.dataLength));
    return d;
}

// A job host that records what the job shows and answers from a script.
class RecordingHost : public JobHost {
public:
    QStringList jobLines, sources, destinations, statuses;
    QList<JobStatus> statusKinds;
    QList<int> fileBars, totalBars;
    QList<bool> ends;  // the finished(success) calls
    QList<int> startedRows;
    QList<PromptRequest> asked;
    std::deque<PromptAnswer> answers;
    QStringList rowEnds;  // "done:<result>" or "skipped"
    QStringList skipReasons;
    bool cancel = false;
    int pumps = 0;
    // Runs on every pump: lets a test press Cancel in the middle of a step.
    std::function<void(RecordingHost&)> onPump;

    void setJobLine(const QString& t) override { jobLines << t; }
    void setSource(const QString& p) override { sources << p; }
    void setDestination(const QString& p) override { destinations << p; }
    void setFileProgress(int v) override { fileBars << v; }
    void setTotalProgress(int v) override { totalBars << v; }
    void setStatus(const QString& t, JobStatus k) override {
        statuses << t;
        statusKinds << k;
    }
    void rowStarted(int row, int) override { startedRows << row; }
    void finished(bool success) override { ends << success; }
    bool cancelRequested() const override { return cancel; }
    void setCancelRequested(bool r) override { cancel = r; }
    PromptAnswer ask(const PromptRequest& r) override {
        asked << r;
        if (answers.empty()) {
            if (r.buttons == PromptButtons::Ok) return PromptAnswer::Ok;
            throw std::logic_error("unscripted question: " + r.text.toStdString());
        }
        const PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void pumpEvents() override {
        ++pumps;
        if (onPump) onPump(*this);
    }
    void rowFinished(int, RowEnd end, const QString& result) override {
        rowEnds << (end == RowEnd::Skipped ? QStringLiteral("skipped") : QStringLiteral("done:") + result);
        if (end == RowEnd::Skipped) skipReasons << result;
    }
    QStringList askedTexts() const {
        QStringList t;
        for (const auto& r : asked) t << r.text;
        return t;
    }
};

// Gapless decoding off while it lives (every frame decoded whole), on again after.
struct GaplessDecodingOff {
    GaplessDecodingOff() { programValues().gaplessDecoding = false; }
    ~GaplessDecodingOff() { programValues().gaplessDecoding = true; }
    GaplessDecodingOff(const GaplessDecodingOff&) = delete;
    GaplessDecodingOff& operator=(const GaplessDecodingOff&) = delete;
};

// Stores one encoding value in the test's own settings file.
inline void storeSetting(const QString& name, const QString& value) {
    Registry::CreateKey(kSettingsKey);
    Registry::WriteText(kSettingsKey, name, value);
}

// Removes every encoding value, so each test starts from a first start.
inline void clearEncodingSettings() {
    Registry::CreateKey(kSettingsKey);
    for (const char* n : {"MPEGVersion", "ChannelMode", "SampleRate", "BitrateMethod", "CBRBitrate", "VBRMinBitrate",
                          "VBRMaxBitrate", "VBRQuality"})
        Registry::WriteText(kSettingsKey, QLatin1String(n), QStringLiteral("Error"));
}

}  // namespace sonivex::test
