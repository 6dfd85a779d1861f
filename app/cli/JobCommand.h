// What the job commands (convert, split, join, rip) share before their job starts.
#pragma once
#include <QString>

#include "CommandLine.h"
#include "JobReport.h"
#include "Settings.h"

namespace sonivex {

// Options several job commands take.
inline constexpr CommandOption kWavOption{nullptr, "wav", nullptr, "write WAV files instead of MP3 files"};
inline constexpr CommandOption kOverwriteOption{nullptr, "overwrite", nullptr,
                                                "replace existing files (otherwise asked on a terminal, kept when not)"};
inline constexpr CommandOption kWriteTagsOption{nullptr, "write-tags", nullptr, "copy the default tag into new MP3 files"};

inline constexpr CommandOption kNoGaplessOption{nullptr, "no-gapless", nullptr,
                                                "decode every frame whole: keep the encoder's delay and padding"};

// Sets the program's gapless decoding and lossless split for this run: the stored settings,
// gapless decoding off with --no-gapless. Called after anything that reloads the program's values.
void applyDecodingOptions(const CommandLine& commandLine);

// The output folder of a job command: -o/--output when given, else the stored folder
// `stored` of the program's values (with its notice, if any, on standard error); without
// trailing slashes.
QString commandOutputFolder(const CommandLine& commandLine, const char* command, QString ProgramValues::*stored);

// Makes `folder` and its missing parents; false after naming the folder and the reason on
// standard error (and, with --json, in the summary object).
[[nodiscard]] bool prepareCommandFolder(const CommandLine& commandLine, const char* command, const QString& folder);

}  // namespace sonivex
