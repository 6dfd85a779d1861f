// Test sound for the player tests: a WAV signal that is not periodic (a chirp over a chord,
// so recordings can be aligned on it), turned into MPEG audio by lame or twolame.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>

namespace sonivex::test {

inline void putLe(QByteArray& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Interleaved 16-bit PCM as a WAV file.
inline bool writeWav(const QString& path, const QByteArray& pcm, int rate, int channels) {
    QByteArray wav = "RIFF";
    putLe(wav, 36 + pcm.size(), 4);
    wav += "WAVEfmt ";
    putLe(wav, 16, 4);
    putLe(wav, 1, 2);
    putLe(wav, channels, 2);
    putLe(wav, rate, 4);
    putLe(wav, rate * channels * 2, 4);
    putLe(wav, channels * 2, 2);
    putLe(wav, 16, 2);
    wav += "data";
    putLe(wav, pcm.size(), 4);
    wav += pcm;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}

inline bool writeSignalWav(const QString& path, int rate, int channels, double seconds) {
    const int frames = static_cast<int>(rate * seconds);
    QByteArray pcm;
    pcm.reserve(frames * channels * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double chirp = std::sin(2 * M_PI * (200 * t + 150 * t * t));
        const double chord = std::sin(2 * M_PI * 330 * t) + 0.5 * std::sin(2 * M_PI * 523 * t);
        for (int c = 0; c < channels; ++c) {
            const double v = 0.35 * chirp + 0.2 * chord * (c == 0 ? 1.0 : -0.7);
            putLe(pcm, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 12000))), 2);
        }
    }
    return writeWav(path, pcm, rate, channels);
}

// Runs an encoder program; true when it wrote `out`.
inline bool runEncoder(const QString& program, const QStringList& args, const QString& out) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    return QFile(out).size() > 0;
}

// An MP3 made by lame from the signal: `extra` selects bit rate and mode.
inline bool makeLameMp3(const QString& out, int rate, int channels, double seconds, const QStringList& extra) {
    const QString wav = out + QStringLiteral(".wav");
    if (!writeSignalWav(wav, rate, channels, seconds)) return false;
    QStringList args{QStringLiteral("--quiet")};
    args << extra << wav << out;
    const bool ok = runEncoder(QStringLiteral("lame"), args, out);
    QFile::remove(wav);
    return ok;
}

// A Layer II file made by twolame from the signal.
inline bool makeTwolameMp2(const QString& out, int rate, int channels, double seconds, const QStringList& extra) {
    const QString wav = out + QStringLiteral(".wav");
    if (!writeSignalWav(wav, rate, channels, seconds)) return false;
    QStringList args{QStringLiteral("--quiet")};
    args << extra << wav << out;
    const bool ok = runEncoder(QStringLiteral("twolame"), args, out);
    QFile::remove(wav);
    return ok;
}

}  // namespace sonivex::test
