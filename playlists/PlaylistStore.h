// Playlists on disk: one UTF-8 text file per playlist, "<name>.zqp" in the playlist folder of
// the data folder, one full path per line, each line ending in CR LF. An empty playlist is an
// empty file.
#pragma once
#include <QString>
#include <QStringList>

namespace sonivex {

inline const QString kPlaylistExtension = QStringLiteral(".zqp");

// The playlist folder (data folder + "/playlist"), without a trailing "/".
QString PlaylistFolder();
// Creates the playlist folder when missing; errors are ignored.
void EnsurePlaylistFolder();
// The file of playlist `name`.
QString PlaylistPath(const QString& name);

// The names of all playlists, alphabetical ignoring letter case: every "*.zqp" file of the folder listed under its
// file name without the ".zqp" (so "my.list.zqp" is the playlist "my.list").
QStringList PlaylistNames();

// Why `name` (already trimmed) cannot name a playlist, or "" when it can: empty, containing "/"
// or a NUL, or "." / "..".
QString PlaylistNameProblem(const QString& name);

// Cuts text into lines: a line ends at CR LF, at a lone CR or at a lone LF. A last line without
// an end is kept; an end at the very end adds no empty line. A leading UTF-8 byte-order mark
// is dropped. A line longer than kMaxListLineLength characters is cut there.
QStringList SplitLines(const QString& text);

// Limits for list files (playlists and M3U lists), which are outside input.
inline constexpr qint64 kMaxListFileSize = 16 * 1024 * 1024;
inline constexpr int kMaxListLineLength = 4096;

// Reads the lines of a playlist file: only a regular file of at most kMaxListFileSize bytes.
// False when it cannot be read, with the reason ("cannot read PATH: REASON") in `error`.
bool ReadPlaylistFile(const QString& path, QStringList& lines, QString* error = nullptr);
bool ReadPlaylist(const QString& name, QStringList& lines);

// Writes `entries` as the whole content of the playlist file `path`, atomically: the new
// content goes into a file beside it that then replaces the old one, so a failed write leaves
// the old file untouched. Returns "" on success, else the error text.
QString WritePlaylistFile(const QString& path, const QStringList& entries);
QString WritePlaylist(const QString& name, const QStringList& entries);

// Creates an empty playlist; "" on success, else the error text.
QString CreatePlaylist(const QString& name);
// Deletes the playlist file; errors are ignored.
void DeletePlaylist(const QString& name);
// Renames playlist `from` to `to`; false (nothing changed) when `to` exists or the rename fails.
bool RenamePlaylist(const QString& from, const QString& to);

}  // namespace sonivex
