/*
 * Builds audio fixtures for the tests: `writeToneWav` fills in a 44-byte WAV header field by field
 * and appends the same sine sample to both channels of every frame. `makeMp3` writes such a WAV
 * next to the target as a scratch file, encodes it with the external lame program and deletes the
 * scratch file whether or not lame succeeded.
 */
#include "AudioFixtures.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <cmath>

namespace sonivex::test {

void writeToneWav(const QString& path, double seconds) {
    // The fraction of a frame is dropped; each frame holds two 16-bit samples, so 0.5 s gives
    // 22050 frames and 88200 data bytes.
    const quint32 frames = static_cast<quint32>(seconds * 44100);
    const quint32 dataLength = frames * 4;
    QByteArray data(44, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, data.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, data.data() + at); };
    memcpy(data.data(), "RIFF", 4);
    // The RIFF size counts everything after its first 8 bytes: the 36 remaining header bytes plus
    // the samples.
    put32(4, 36 + dataLength);
    memcpy(data.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, 44100);
    put32(28, 44100 * 4);
    put16(32, 4);
    put16(34, 16);
    memcpy(data.data() + 36, "data", 4);
    put32(40, dataLength);
    data.reserve(44 + dataLength);
    for (quint32 i = 0; i < frames; ++i) {
        // Peak 8000 of 32767; the one sample goes to the left and the right channel alike.
        const qint16 s = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / 44100.0));
        char b[4];
        qToLittleEndian<qint16>(s, b);
        qToLittleEndian<qint16>(s, b + 2);
        data.append(b, 4);
    }
    writeFile(path, data);
}

bool makeMp3(const QString& path, double seconds, const QString& title, const QString& artist) {
    const QString wav = path + QStringLiteral(".src.wav");
    writeToneWav(wav, seconds);
    QStringList args{QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128")};
    if (!title.isEmpty() || !artist.isEmpty()) {
        args << QStringLiteral("--id3v1-only") << QStringLiteral("--tt") << title << QStringLiteral("--ta") << artist;
    }
    args << wav << path;
    QProcess lame;
    lame.start(QStringLiteral("lame"), args);
    // A lame that cannot start, runs past 60 s or exits non-zero all count as failure.
    const bool ok = lame.waitForFinished(60000) && lame.exitStatus() == QProcess::NormalExit && lame.exitCode() == 0;
    QFile::remove(wav);
    return ok && QFile::exists(path);
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

}  // namespace sonivex::test
