// Program-wide values read once at start-up and shared by the tabs and jobs.
#pragma once
#include <QString>

namespace sonivex {

struct ProgramValues {
    QString programFolder;            // per-user data folder, no trailing "/"
    QString lastAddFolder;            // start folder of the file and folder pickers
    QString defaultOutputDirectory;
    QString convertOutputFolder;
    QString splitOutputFolder;
    QString ripOutputFolder;
    QString joinOutputFile;
    bool autoPlayNext = true;
    // Set when the stored output folder was empty or not a full path and the music folder is
    // used instead: the text that tells the user (once).
    QString outputFolderNotice;
};

ProgramValues& programValues();

// Reads DefaultOutputDirectory and AutoPlayNext from the settings store and sets every value
// above from them (the start-up rules: a missing directory is the user's music folder,
// auto-play-next is on only for the exact text "True", and a missing value counts as "True").
// An empty or relative stored directory is replaced by the music folder (outputFolderNotice).
void loadStartupValues();

}  // namespace sonivex
