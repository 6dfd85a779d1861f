/*
 * Fills the single process-wide ProgramValues from the settings store, and holds pure path helpers
 * that the tabs use for their output boxes. loadStartupValues settles the default output directory
 * first and seeds every tab's output from it. It then lets each remembered tab output override
 * that default, and ends by calling loadDecodingValues. ResolveOutput, FollowDefaultOutput and
 * IsChosenOutput read no stored values: they compare paths after QDir::cleanPath, so a trailing
 * "/" or a "." part does not make two folders differ.
 */
#include "Settings.h"

#include <QDir>
#include <utility>

#include "AppIdentity.h"
#include "Registry.h"
#include "Remembered.h"
#include "mainbas.h"

namespace sonivex {

ProgramValues& programValues() {
    // A function-local static is built on the first call and shared by every later caller.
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
    // The join tab's default is a file, "output.mp3", inside the default directory.
    v.joinOutputFile = AddBackslash(dir) + QStringLiteral("output.mp3");
    // Each job tab's own output, as the user left it in the last run.
    for (auto [name, value] : {std::pair{&RememberedName::ConvertOutputFolder, &v.convertOutputFolder},
                               std::pair{&RememberedName::SplitOutputFolder, &v.splitOutputFolder},
                               std::pair{&RememberedName::JoinOutputFile, &v.joinOutputFile}}) {
        const QString remembered = RememberedText(*name);
        // A missing value reads as "" and keeps the default directory. The rip folder has no
        // remembered value, so it always starts as the default.
        if (!remembered.isEmpty()) *value = remembered;
    }

    QString autoPlay = Registry::ReadText(kSettingsKey, QStringLiteral("AutoPlayNext"));
    if (autoPlay == kMissing) autoPlay = QStringLiteral("True");
    // Only the exact text "True" turns it on, so "true" turns it off.
    v.autoPlayNext = autoPlay == QStringLiteral("True");
    loadDecodingValues();
}

void loadDecodingValues() {
    ProgramValues& v = programValues();
    // Any text other than the exact "False", including a missing value, leaves these options on.
    v.gaplessDecoding = Registry::ReadText(kSettingsKey, QStringLiteral("GaplessDecoding")) != QStringLiteral("False");
    v.losslessSplit = Registry::ReadText(kSettingsKey, QStringLiteral("LosslessSplit")) != QStringLiteral("False");
}

QString ResolveOutput(const QString& typed, const QString& defaultDirectory) {
    QString t = typed.trimmed();
    if (t.isEmpty()) return t;
    // Only "~" and "~/..." are expanded. "~user" counts as a relative name.
    if (t == QLatin1String("~")) return QDir::homePath();
    if (t.startsWith(QLatin1String("~/"))) t = QDir::homePath() + t.mid(1);
    // Example: typed "out" with default "/music" gives "/music/out". The cleanPath below turns
    // "../x" into "/x".
    if (!QDir::isAbsolutePath(t)) t = AddBackslash(defaultDirectory) + t;
    return QDir::cleanPath(t);
}

namespace {
bool sameFolder(const QString& a, const QString& b) { return QDir::cleanPath(a) == QDir::cleanPath(b); }
}  // namespace

QString FollowDefaultOutput(const QString& output, const QString& oldDirectory, const QString& newDirectory,
                            bool isFile) {
    if (isFile) {
        // Example: output "/old/mix.mp3", old "/old", new "/new" gives "/new/mix.mp3". The file
        // keeps its name.
        if (!sameFolder(GetFolder(output), oldDirectory)) return output;
        return AddBackslash(newDirectory) + GetFileName(output);
    }
    return sameFolder(output, oldDirectory) ? newDirectory : output;
}

bool IsChosenOutput(const QString& output, const QString& defaultDirectory, const QString& defaultFile) {
    const QString o = output.trimmed();
    if (o.isEmpty()) return false;
    // A folder tab's output counts as chosen whenever it is not the default directory itself.
    if (defaultFile.isEmpty()) return !sameFolder(o, defaultDirectory);
    // The extension is ignored, so "/music/output.wav" still counts as the default when the
    // default file is "output.mp3".
    return !(sameFolder(GetFolder(o), defaultDirectory) && GetBaseName(GetFileName(o)) == GetBaseName(defaultFile));
}

}  // namespace sonivex
