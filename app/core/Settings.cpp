#include "Settings.h"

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
    if (dir == kMissing) dir = defaultMusicFolder();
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
