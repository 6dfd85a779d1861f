// Opening outside input (audio, WAV, playlists, settings) safely: only a regular file is read.
// The test runs on the open descriptor (opened without blocking), so a FIFO, a device, a
// socket or a folder is refused at once and never blocks or floods the program, and a name
// swapped between a test and the open cannot slip through.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

#include "UniqueFd.h"

namespace sonivex {

// A read-only descriptor of `path` when it is a regular file, else none with `reason` set to
// the system's reason, "is a folder" or "not a regular file" (FIFOs, devices, sockets).
[[nodiscard]] UniqueFd openRegularFileDescriptor(const QString& path, QString* reason = nullptr);

// Opens `file` read-only on `path` when it is a regular file; false with `error` set to
// "cannot read PATH: REASON" otherwise.
[[nodiscard]] bool openRegularFile(QFile& file, const QString& path, QString* error = nullptr);

// The whole content of a regular file of at most `maxBytes` bytes; nothing (and `error` set,
// naming the path and the limit) for anything else.
[[nodiscard]] std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, QString* error = nullptr);

// True when `path` names something that would be opened (a file, folder, device, or a
// symbolic link even when it dangles). The name is taken literally: no wildcards.
bool PathEntryExists(const QString& path);

}  // namespace sonivex
