// The information text of the tag editor and of `tarnwick info`.
#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

#include "cMP3Info.h"

namespace sonivex {

// After ReadMP3Header: four lines joined by CR LF (no break after the last) describing the
// file and its first frame, or "Invalid MP3 file!" when no frame header was found.
// Reads totaltime(), which runs the decoder once.
QString Mp3InformationText(cMP3Info& info);

// The add-files dialog's text for a highlighted file: the information text, then title,
// artist and album when the file has a tag.
QString Mp3PreviewText(const QString& path);

// The tag lines `tarnwick info` adds after the fields: the ID3v1 text encoding when it is not
// Latin-1, and for an ID3v2 tag its version, the cover and the loudness values.
QStringList TagDetailLines(const cMP3Info& info);

// "front cover", "back cover", ... for an ID3v2 picture type.
QString PictureTypeName(int type);

inline const char* const kInvalidMp3Text = "Invalid MP3 file!";

}  // namespace sonivex
