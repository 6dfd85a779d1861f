// Small audio files for the playlist and job-list tests: WAV tones written here, MP3s made
// from them by the lame program.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

#include "Files.h"
#include "TestEnvironment.h"

namespace sonivex::test {

// `seconds` of a 440 Hz stereo tone, 16-bit PCM at 44100 Hz, with the canonical 44-byte header.
void writeToneWav(const QString& path, double seconds);

// An MP3 of `seconds` of tone at 128 kbit/s with an ID3v1 tag of `title` and `artist` (none
// when both are empty). False when lame is missing or fails.
bool makeMp3(const QString& path, double seconds, const QString& title = QString(),
             const QString& artist = QString());

QByteArray fileBytes(const QString& path);

}  // namespace sonivex::test

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
