/*
 * Tests the settings store and the INI reader against files under the test home. Registry reads
 * and writes named text values under kSettingsKey, and loadStartupValues turns those values into
 * the programValues() fields. cInifile reads sections and keys of separate INI-style files. Each
 * settings test first deletes the INI file that QSettings resolves for the program, so no case
 * sees values left by an earlier one. A write stores nothing until its key exists, so the store
 * helper creates the key before each write.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include "AppIdentity.h"
#include "Registry.h"
#include "Settings.h"
#include "TestEnvironment.h"
#include "cInifile.h"

using namespace sonivex;

namespace {

// This deletes the settings file itself rather than clearing keys, so afterwards ReadText gives
// "Error" for every name.
void clearSettings() {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "Velmora", "Sonivex");
    QFile::remove(s.fileName());
}

void store(const QString& name, const QString& value) {
    Registry::CreateKey(kSettingsKey);
    Registry::WriteText(kSettingsKey, name, value);
}

}  // namespace

// Every other test here relies on this: the settings file must resolve under testHome(), not in
// the real user's configuration folder.
TEST(Registry, LivesInTheIsolatedConfigFolder) {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "Velmora", "Sonivex");
    EXPECT_TRUE(s.fileName().startsWith(QString::fromStdString(sonivex::test::testHome())))
        << s.fileName().toStdString();
    EXPECT_TRUE(s.fileName().endsWith("Velmora/Sonivex.ini"));
}

TEST(Registry, MissingKeyReadsErrorAndWriteStoresNothing) {
    clearSettings();
    EXPECT_EQ(Registry::ReadText(kSettingsKey, "AutoPlayNext"), "Error");
    Registry::WriteText(kSettingsKey, "AutoPlayNext", "False");  // key missing: nothing stored
    EXPECT_EQ(Registry::ReadText(kSettingsKey, "AutoPlayNext"), "Error");
    Registry::CreateKey(kSettingsKey);
    Registry::WriteText(kSettingsKey, "AutoPlayNext", "False");
    EXPECT_EQ(Registry::ReadText(kSettingsKey, "AutoPlayNext"), "False");
}

TEST(Registry, LengthAndEmptyRules) {
    clearSettings();
    // A value of 254 characters reads back whole, but one of 255 reads as "Error". Commas and an
    // empty value come back unchanged.
    store("A254", QString(254, 'x'));
    store("A255", QString(255, 'x'));
    store("Empty", "");
    store("Comma", "c:, with, commas");
    EXPECT_EQ(Registry::ReadText(kSettingsKey, "A254"), QString(254, 'x'));
    EXPECT_EQ(Registry::ReadText(kSettingsKey, "A255"), "Error");
    EXPECT_EQ(Registry::ReadText(kSettingsKey, "Empty"), "");
    EXPECT_EQ(Registry::ReadText(kSettingsKey, "Comma"), "c:, with, commas");
    EXPECT_EQ(Registry::ReadText(kSettingsKey, "Missing"), "Error");
}

TEST(Registry, WriteSettingCreatesTheKeyFirst) {
    clearSettings();
    Registry::WriteSetting("DefaultOutputDirectory", "DefaultOutputDirectory", "/data/out");
    EXPECT_EQ(Registry::ReadText(kSettingsKey, "DefaultOutputDirectory"), "/data/out");
}

TEST(StartupValues, Defaults) {
    struct Case {
        const char* name;
        QString outputDir;      // null: not stored
        QString autoPlay;       // null: not stored
        QString expectedDir;    // null: the music folder
        bool expectedAutoPlay;
    };
    const QString music = defaultMusicFolder();
    // When a value is stored, only the exact text True turns autoPlay on, so "true" and "TRUE"
    // read as off. Nothing stored, or a stored "Error", gives on. A stored folder is trimmed, and
    // an empty or relative one falls back to the music folder.
    const Case cases[] = {
        {"first run", {}, {}, {}, true},
        {"exact True", "/x", "True", "/x", true},
        {"lower case", "/x", "true", "/x", false},
        {"capitals", "/x", "TRUE", "/x", false},
        {"literally Error", "Error", "Error", {}, true},
        // An empty or relative stored folder wrote into "/" or the current folder.
        {"empty directory", "", "False", {}, false},
        {"relative directory", "out/music", "False", {}, false},
        {"blanks around", " /x ", "True", "/x", true},
    };
    for (const Case& c : cases) {
        clearSettings();
        if (!c.outputDir.isNull()) store("DefaultOutputDirectory", c.outputDir);
        if (!c.autoPlay.isNull()) store("AutoPlayNext", c.autoPlay);
        loadStartupValues();
        const ProgramValues& v = programValues();
        const QString dir = c.expectedDir.isNull() ? music : c.expectedDir;
        EXPECT_EQ(v.defaultOutputDirectory, dir) << c.name;
        EXPECT_EQ(v.convertOutputFolder, dir) << c.name;
        EXPECT_EQ(v.splitOutputFolder, dir) << c.name;
        EXPECT_EQ(v.ripOutputFolder, dir) << c.name;
        EXPECT_EQ(v.autoPlayNext, c.expectedAutoPlay) << c.name;
        // A notice naming the music folder is expected only when a folder was stored and refused.
        // For example, "out/music" expects it, while first run (nothing stored) and "Error" (read
        // as missing) do not.
        const bool fellBack = !c.outputDir.isNull() && c.outputDir != "Error" && c.expectedDir.isNull();
        EXPECT_EQ(v.outputFolderNotice.contains(music), fellBack) << c.name;
        // The join output is output.mp3 inside the chosen folder, for example "/x/output.mp3".
        EXPECT_EQ(v.joinOutputFile, dir + "/output.mp3") << c.name;
    }
}

TEST(StartupValues, ProgramFolderIsTheUserDataFolder) {
    loadStartupValues();
    const QString expected = QString::fromStdString(sonivex::test::testHome()) + "/.local/share/Velmora/Sonivex";
    EXPECT_EQ(programValues().programFolder, expected);
    // After loading, the program folder must already exist, not just be named.
    EXPECT_TRUE(QDir(expected).exists());
}

TEST(cInifile, ReadsValuesAndKeysInFileOrder) {
    const QString path = QString::fromStdString(sonivex::test::testHome()) + "/disc.cdb";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file mixes CRLF and LF line ends, puts blanks around "=", and has a value that itself
    // holds "=".
    f.write("[Disc]\r\nTitle = Blue = Green \r\nartist=Zed\n[Tracks]\nT3=c\nT1=a\nT2=b\n");
    f.close();

    cInifile ini;
    ini.Path = path;
    // Section and key match regardless of case: "disc" finds [Disc] and "TITLE" finds Title.
    ini.Section = "disc";
    ini.Key = "TITLE";
    EXPECT_EQ(ini.ReadValue(), "Blue = Green");  // everything after the first "="
    ini.Key = "Missing";
    // A missing key, like the missing file below, reads as "DEFAULT" rather than empty.
    EXPECT_EQ(ini.ReadValue(), "DEFAULT");
    ini.Section = "Tracks";
    EXPECT_EQ(ini.ListKeys(), QStringList({"T3", "T1", "T2"}));
    ini.Section = "Nope";
    EXPECT_EQ(ini.KeyCount(), 0);
    ini.Path = path + ".missing";
    ini.Section = "Disc";
    ini.Key = "Title";
    EXPECT_EQ(ini.ReadValue(), "DEFAULT");
}

TEST(cInifile, CutsLongValuesAndLongKeyLists) {
    const QString path = QString::fromStdString(sonivex::test::testHome()) + "/long.cdb";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[S]\nlong=" + QByteArray(300, 'v') + "\n");
    // After one 300-character value come 2000 keys, key0000 to key1999, each seven characters
    // long.
    for (int i = 0; i < 2000; ++i) f.write(QStringLiteral("key%1=x\n").arg(i, 4, 10, QLatin1Char('0')).toUtf8());
    f.close();
    cInifile ini;
    ini.Path = path;
    ini.Section = "S";
    ini.Key = "long";
    // The 300 characters come back cut to 254.
    EXPECT_EQ(ini.ReadValue().size(), 254);
    const QStringList keys = ini.ListKeys();
    int chars = 0;
    // Each key counts as its length plus one, so 8 per key. 1023 keys fill 8184 of the 8191
    // allowed and a 1024th would pass the limit, which is why the total must also exceed 8000.
    for (const QString& k : keys) chars += k.size() + 1;
    EXPECT_LT(keys.size(), 2000);
    EXPECT_LE(chars, 8191);
    EXPECT_GT(chars, 8000);
}
