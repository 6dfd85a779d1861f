/*
 * Keeps one table of the output formats, each with its extension, button caption and stored name.
 * Every lookup here walks that table, so table order sets both the list order and the joined
 * names.
 */
#include "OutputFormat.h"

#include <QStringList>

#include <array>

namespace sonivex {

namespace {

constexpr std::array<OutputFormatInfo, 3> kFormats = {{
    {OutputFormat::Mp3, "mp3", "MP3", "mp3"},
    {OutputFormat::Wave, "wav", "Wave", "wav"},
    {OutputFormat::Flac, "flac", "FLAC", "flac"},
}};

}  // namespace

std::span<const OutputFormatInfo> OutputFormats() { return kFormats; }

const OutputFormatInfo& OutputFormatDetails(OutputFormat format) {
    for (const OutputFormatInfo& f : kFormats)
        if (f.format == format) return f;
    // A value not in the table falls back to the first entry, MP3.
    return kFormats[0];
}

QString OutputExtension(OutputFormat format) { return QLatin1String(OutputFormatDetails(format).extension); }

QString OutputFormatName(OutputFormat format) { return QLatin1String(OutputFormatDetails(format).name); }

std::optional<OutputFormat> OutputFormatNamed(const QString& name) {
    for (const OutputFormatInfo& f : kFormats)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) return f.format;
    return std::nullopt;
}

std::optional<OutputFormat> OutputFormatCaptioned(const QString& caption) {
    for (const OutputFormatInfo& f : kFormats)
        if (caption == QLatin1String(f.caption)) return f.format;
    return std::nullopt;
}

QString OutputFormatNames(const QString& separator) {
    QStringList names;
    for (const OutputFormatInfo& f : kFormats) names << QLatin1String(f.name);
    // With "|" as separator this gives "mp3|wav|flac".
    return names.join(separator);
}

}  // namespace sonivex
