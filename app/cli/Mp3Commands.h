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

// tarnwick rename --pattern N [--dry-run] FILE...
// Renames the files after their tags with pattern N (0-5; row numbers follow the order given):
// prints each "old -> new", applies the renamer's checks, then renames unless --dry-run.
// 0 on success, 1 when refused or a rename failed, 2 for a usage error.
int runRenameCommand(const QStringList& args);

// tarnwick defaults [--title T] [--artist A] [--album L] [--year Y] [--comment C] [--genre G]
// Without options prints the default tag; with options sets those fields of it (the others
// keep their values) in the default-tag file the settings dialog writes.
// 0 on success, 1 when the file cannot be written, 2 for a usage error.
int runDefaultsCommand(const QStringList& args);

}  // namespace sonivex
