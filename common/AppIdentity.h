// The program's identity and its per-user folders.
#pragma once
#include <QString>

namespace sonivex {

// Organisation "Velmora", application "Sonivex": the settings file and data folder follow.
void applyAppIdentity();

// Per-user data folder (playlists, default-tag file, CD database, scratch files),
// created when missing. Without a trailing "/".
QString programFolder();

// The user's music folder: the default output directory on first run.
QString defaultMusicFolder();

// Installed read-only data (help, the shipped default-tag file): share/sonivex beside bin/.
QString installedDataFolder();

}  // namespace sonivex
