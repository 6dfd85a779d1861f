#include "Settings.h"

#include <QDir>
#include <utility>

#include "AppIdentity.h"
#include "Registry.h"
#include "Remembered.h"
#include "mainbas.h"

namespace sonivex {

ProgramValues& programValues() {
    static ProgramValues values;
    return values;
}

void loadStartupValues() {
    ProgramValues& v = programValues();
    v.programFolder = programFolder();
    v.lastAddFolder = defaultMusicFolder();

    QString dir = Registry::ReadText(kSettingsKey, QStringLiteral("DefaultOutputDirectory"));
    v.outputFolderNotice.clear();
    if (dir == kMissing) {
        dir = defaultMusicFolder();
    } else if (dir.trimmed().isEmpty() || !QDir::isAbsolutePath(dir.trimmed())) {
        // An empty folder made the jobs write into "/", a relative one into whatever folder
        // the program was started from: both fall back to the music folder, and say so.
        v.outputFolderNotice = dir.trimmed().isEmpty()
                                   ? QStringLiteral("No output folder is set; writing into %1.").arg(defaultMusicFolder())
                                   : QStringLiteral("The output folder \"%1\" is not a full path; writing into %2.")
                                         .arg(dir, defaultMusicFolder());
        dir = defaultMusicFolder();
    } else {
        dir = dir.trimmed();
    }
    v.defaultOutputDirectory = dir;
    v.convertOutputFolder = dir;
    v.splitOutputFolder = dir;
    v.ripOutputFolder = dir;
    v.joinOutputFile = AddBackslash(dir) + QStringLiteral("output.mp3");
    // Each job tab's own output, as the user left it in the last run.
    for (auto [name, value] : {std::pair{&RememberedName::ConvertOutputFolder, &v.convertOutputFolder},
                               std::pair{&RememberedName::SplitOutputFolder, &v.splitOutputFolder},
                               std::pair{&RememberedName::JoinOutputFile, &v.joinOutputFile}}) {
        const QString remembered = RememberedText(*name);
        if (!remembered.isEmpty()) *value = remembered;
    }

    QString autoPlay = Registry::ReadText(kSettingsKey, QStringLiteral("AutoPlayNext"));
    if (autoPlay == kMissing) autoPlay = QStringLiteral("True");
    v.autoPlayNext = autoPlay == QStringLiteral("True");
}

}  // namespace sonivex
