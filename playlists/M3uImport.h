// Reading an M3U list into playlist entries.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace sonivex {

// The entry a list line stands for, or "" when the line adds nothing. `listFolder` is the
// folder of the list file without a trailing "/". Rules: lines starting with "#" are skipped;
// "\" is read as "/"; a line starting with "/" is an absolute path, one starting with a drive
// letter and ":" is kept as it is, every other line is relative to the list's folder. Only
// entries whose extension is MP3 (any case) are kept.
QString M3uLineToPath(const QString& line, const QString& listFolder);

// A web address ("http://...", any scheme followed by "://"): a playlist holds files only.
bool IsM3uUrl(const QString& line);

// Reads the list file (UTF-8; lines end at LF, CR LF or CR) and returns its MP3 entries in
// order, as clean absolute paths ("a/../b" is stored as "b"). Web addresses and files that do
// not exist are not returned: they go to `skipped` (as written in the list) when given.
// `afterLine` runs after every line (the window lets pending events run there). False when the
// file cannot be read (only a regular file of at most kMaxListFileSize bytes is), with the
// reason in `error`.
bool ReadM3u(const QString& m3uPath, QStringList& entries, const std::function<void()>& afterLine = {},
             QString* error = nullptr, QStringList* skipped = nullptr);

}  // namespace sonivex
