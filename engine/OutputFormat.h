// The formats a job writes and what each is called where. The output-format block shows one
// button per entry of OutputFormats(), the job lists take the extension, the command line
// and the settings store the name. A new format is one value here and its entry in the table
// (OutputFormat.cpp), plus the step that writes it from a WAV (WriteFromWav, ConvertJob.cpp).
#pragma once
#include <QString>

#include <optional>
#include <span>

namespace sonivex {

// In the order of the block's buttons: 0 "MP3", 1 "Wave", 2 "FLAC".
enum class OutputFormat { Mp3 = 0, Wave = 1, Flac = 2 };

struct OutputFormatInfo {
    OutputFormat format;
    const char* extension;  // a new destination's extension, lower case: "mp3"
    const char* caption;    // the block's button: "Wave"
    const char* name;       // the command line's and the settings store's word: "wav"
};

std::span<const OutputFormatInfo> OutputFormats();
const OutputFormatInfo& OutputFormatDetails(OutputFormat format);

// "MP3", "WAV" or "FLAC".
QString OutputExtension(OutputFormat format);
// "mp3", "wav" or "flac".
QString OutputFormatName(OutputFormat format);
// The format called `name` (any letter case), or none.
std::optional<OutputFormat> OutputFormatNamed(const QString& name);
// The format whose button reads `caption` ("MP3", "Wave"; the settings store keeps a tab's
// choice so), or none.
std::optional<OutputFormat> OutputFormatCaptioned(const QString& caption);
// The names joined for a usage text: "wav|mp3" (in table order).
QString OutputFormatNames(const QString& separator);

}  // namespace sonivex
