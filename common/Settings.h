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
    // Decoding drops the encoder's delay and padding that an MP3's information frame records
    // ("GaplessDecoding": on unless "False"; a command's --no-gapless turns it off for its run).
    bool gaplessDecoding = true;
    // The split cuts MP3 segments from the source's frames, without re-encoding
    // ("LosslessSplit": on unless "False"; a split's --reencode turns it off for its run).
    bool losslessSplit = true;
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
// Reads GaplessDecoding and LosslessSplit alone (part of loadStartupValues).
void loadDecodingValues();

// An output folder or file as typed in a tab's box, as a clean full path: a relative one is
// taken relative to `defaultDirectory` (not to the folder the program was started from), and
// "~/" is the home folder. "" stays "".
QString ResolveOutput(const QString& typed, const QString& defaultDirectory);

// A tab's output after the default output directory changed from `oldDirectory` to
// `newDirectory`: a folder that was the old default (or a file in it, when `isFile`) follows to
// the new one; anything the user chose stays.
QString FollowDefaultOutput(const QString& output, const QString& oldDirectory, const QString& newDirectory,
                            bool isFile);

// Whether a tab's output is one the user chose (kept between runs), or just the default
// (`defaultFile` for the join tab: the default output file's name) that follows the setting.
bool IsChosenOutput(const QString& output, const QString& defaultDirectory, const QString& defaultFile = QString());

}  // namespace sonivex
