// Headless commands of tarnwick over MP3 files.
#pragma once
#include <QStringList>

namespace sonivex {

// tarnwick info FILE...: the information text and the six tag lines of each file.
// 0 when every file had a frame header, else 1; 2 for a usage error.
int runInfoCommand(const QStringList& args);

// tarnwick tag [--title T] [--artist A] [--album L] [--year Y] [--comment C] [--genre G]
//              [--from-defaults] FILE...
// Writes the ID3v1 tag of each file as the tag editor saves it, or copies the default tag.
// 0 when every write succeeded, else 1; 2 for a usage error.
int runTagCommand(const QStringList& args);

}  // namespace sonivex
