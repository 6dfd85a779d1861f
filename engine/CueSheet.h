// CUE sheets, parsed by libcue: the disc's and each track's title and performer, the file each
// track is in (as the sheet names it) and where the track starts in it. Sheets are outside
// input: texts lose their control characters, and a sheet that does not parse gives a reason.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace sonivex {

struct CueTrack {
    int number = 0;
    QString file;       // as the sheet names it
    int64_t start = 0;  // INDEX 01, in blocks (1/75 s) from the start of its file
    bool rawBlocks = true;  // 2352-byte blocks (audio or raw data)
    QString title, performer;
};

struct CueSheet {
    QString title, performer;
    QList<CueTrack> tracks;
};

// The largest sheet read.
inline constexpr qint64 kMaxCueSheetBytes = 1024 * 1024;

// The tracks of a sheet's text, or nothing with `error` set (the reason in words, without the
// sheet's name). The text is UTF-8, else Latin-1.
[[nodiscard]] std::optional<CueSheet> ParseCueSheet(const QByteArray& text, QString* error);

}  // namespace sonivex
