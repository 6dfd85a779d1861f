// Headless commands of tarnwick over MP3 files.
#pragma once
#include "CommandLine.h"

namespace sonivex {

// tarnwick info FILE...: the information text and the six tag lines of each file.
// 0 when every file had a frame header, else 1; 2 for a usage error.
extern const Command kInfoCommand;

// tarnwick tag [--title T] [--artist A] [--album L] [--year Y] [--comment C] [--genre G]
//              [--track N[/M]] [--picture FILE | --remove-picture] [--id3v2]
//              [--from-defaults] [--force] FILE...
// Writes the ID3v1 tag of each file as the tag editor saves it, and its ID3v2 tag when it
// has one (or --id3v2, --picture or a track total asks for one), or copies the default tag.
// 0 when every write succeeded, else 1; 2 for a usage error.
extern const Command kTagCommand;

// tarnwick rename --pattern N [--dry-run] FILE...
// Renames the files after their tags with pattern N (0-5; row numbers follow the order given):
// prints each "old -> new", applies the renamer's checks, then renames unless --dry-run.
// 0 on success, 1 when refused or a rename failed, 2 for a usage error.
extern const Command kRenameCommand;

// tarnwick defaults [--title T] [--artist A] [--album L] [--year Y] [--comment C] [--genre G]
// Without options prints the default tag; with options sets those fields of it (the others
// keep their values) in the default-tag file the settings dialog writes.
// 0 on success, 1 when the file cannot be written, 2 for a usage error.
extern const Command kDefaultsCommand;

// tarnwick gain [--album] [--dry-run] FILE...
// Measures each file's integrated loudness and true peak (and with --album the files' as one
// album) and writes the REPLAYGAIN_* values into its ID3v2 tag. 0 when every file was
// measured and written, else 1; 2 for a usage error.
extern const Command kGainCommand;

// The tag fields' options, shared by tag and defaults: --title, --artist, --album, --year,
// --comment, --genre.
extern const std::span<const CommandOption> kTagFieldOptions;

}  // namespace sonivex
