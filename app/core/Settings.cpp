#include "Settings.h"

#include "AppIdentity.h"
#include "Registry.h"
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

    QString autoPlay = Registry::ReadText(kSettingsKey, QStringLiteral("AutoPlayNext"));
    if (autoPlay == kMissing) autoPlay = QStringLiteral("True");
    v.autoPlayNext = autoPlay == QStringLiteral("True");
}

}  // namespace sonivex
