// Outside input that is not a regular file (a FIFO, a device, a folder) is refused at once:
// nothing blocks, nothing floods memory. Every case here must finish well within a second.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>

#include "CrashGuard.h"
#include "Registry.h"
#include "RegularFile.h"
#include "Settings.h"
#include "TemporaryOutputs.h"
#include "TestEnvironment.h"
#include "cInifile.h"

using namespace sonivex;

namespace {

// A folder with a FIFO, links to two endless devices, a sub-folder and a small regular file.
class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.ini")).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.ini")));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/urandom"), path("random.ini")));
        ASSERT_TRUE(QDir().mkpath(path("folder.ini")));
        QFile f(path("plain.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Section]\nKey=Value\n");
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QStringList specialNames() const { return {"fifo.ini", "zero.ini", "random.ini", "folder.ini", "missing.ini"}; }

    QTemporaryDir dir_;
};

TEST_F(SpecialFiles, OpenRefusesAllButRegularFilesWithTheReason) {
    for (const QString& name : specialNames()) {
        QElapsedTimer clock;
        clock.start();
        QFile f;
        QString error;
        EXPECT_FALSE(openRegularFile(f, path(name), &error)) << name.toStdString();
        EXPECT_LT(clock.elapsed(), 1000) << name.toStdString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("cannot read ") + path(name) + QStringLiteral(": ")))
            << error.toStdString();
    }
    QString error;
    ASSERT_FALSE(openRegularFileDescriptor(path("fifo.ini"), &error).valid());
    EXPECT_EQ(error, QStringLiteral("not a regular file"));
    ASSERT_FALSE(openRegularFileDescriptor(path("folder.ini"), &error).valid());
    EXPECT_EQ(error, QStringLiteral("is a folder"));

    QFile plain;
    ASSERT_TRUE(openRegularFile(plain, path("plain.ini")));
    EXPECT_EQ(plain.readAll(), QByteArray("[Section]\nKey=Value\n"));
}

TEST_F(SpecialFiles, ReadWholeFileKeepsToTheSizeLimit) {
    QString error;
    EXPECT_EQ(readRegularFile(path("plain.ini"), 1024).value_or("?"), QByteArray("[Section]\nKey=Value\n"));
    EXPECT_FALSE(readRegularFile(path("plain.ini"), 8, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("larger than"))) << error.toStdString();
    EXPECT_FALSE(readRegularFile(path("zero.ini"), 1024 * 1024, &error));
}

TEST_F(SpecialFiles, IniReaderGivesTheDefault) {
    for (const QString& name : specialNames()) {
        QElapsedTimer clock;
        clock.start();
        cInifile ini;
        ini.Path = path(name);
        ini.Section = QStringLiteral("Section");
        ini.Key = QStringLiteral("Key");
        ini.Default = QStringLiteral("fallback");
        EXPECT_EQ(ini.ReadValue(), QStringLiteral("fallback")) << name.toStdString();
        EXPECT_TRUE(ini.ListKeys().isEmpty());
        EXPECT_LT(clock.elapsed(), 1000) << name.toStdString();
    }
}

// The settings file replaced by a FIFO or a device hung the start-up.
TEST_F(SpecialFiles, SettingsFileThatIsNotAFileDoesNotHangTheStart) {
    const QString settings = QSettings(QSettings::IniFormat, QSettings::UserScope, "Velmora", "Sonivex").fileName();
    QDir().mkpath(QFileInfo(settings).absolutePath());
    for (const QString& target : {QStringLiteral("fifo"), QStringLiteral("/dev/zero")}) {
        QFile::remove(settings);
        if (target == QLatin1String("fifo")) ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
        else ASSERT_TRUE(QFile::link(target, settings));
        QElapsedTimer clock;
        clock.start();
        loadStartupValues();
        EXPECT_EQ(Registry::ReadText(kSettingsKey, QStringLiteral("AutoPlayNext")), kMissing);
        Registry::WriteSetting(QStringLiteral("AutoPlayNext"), QStringLiteral("AutoPlayNext"), QStringLiteral("False"));
        EXPECT_LT(clock.elapsed(), 1000) << target.toStdString();
        QFileInfo info(settings);
        EXPECT_FALSE(info.isFile() && !info.isSymLink()) << "the special file was replaced";
    }
    QFile::remove(settings);
}

// The registry's name for the settings file is the one the INI format uses.
TEST(SettingsFile, ValuesWrittenAreWhereTheIniFormatLooks) {
    const QString settings = QSettings(QSettings::IniFormat, QSettings::UserScope, "Velmora", "Sonivex").fileName();
    QFile::remove(settings);
    Registry::WriteSetting(QStringLiteral("AutoPlayNext"), QStringLiteral("AutoPlayNext"), QStringLiteral("False"));
    EXPECT_EQ(QSettings(settings, QSettings::IniFormat).value(QStringLiteral("AutoPlayNext")).toString(),
              QStringLiteral("False"));
    QFile::remove(settings);
}

// The settings are parsed from the bytes read through the one checked descriptor: a FIFO
// swapped in under the name afterwards is never opened (the read would block), and an
// oversized file gives no settings.
TEST(SettingsFile, ReadsTheCheckedBytesNotTheNameAgain) {
    const QString settings = QSettings(QSettings::IniFormat, QSettings::UserScope, "Velmora", "Sonivex").fileName();
    QFile::remove(settings);
    Registry::WriteSetting(QStringLiteral("AutoPlayNext"), QStringLiteral("AutoPlayNext"), QStringLiteral("False"));
    Registry::WriteSetting(QStringLiteral("AutoPlayNext"), QStringLiteral("DefaultOutputDirectory"), QStringLiteral("/a b/ü=c"));
    {
        const Registry::SettingsSnapshot snapshot(settings);
        ASSERT_NE(snapshot.settings(), nullptr);
        ASSERT_TRUE(QFile::remove(settings));
        ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(snapshot.settings()->value(QStringLiteral("AutoPlayNext")).toString(), QStringLiteral("False"));
        EXPECT_EQ(snapshot.settings()->value(QStringLiteral("DefaultOutputDirectory")).toString(), QStringLiteral("/a b/ü=c"));
        EXPECT_LT(clock.elapsed(), 1000);
    }
    QFile::remove(settings);
    QFile big(settings);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray("[General]\nAutoPlayNext=False\n") + QByteArray(Registry::SettingsSnapshot::kMaxSettingsBytes, ';'));
    big.close();
    EXPECT_EQ(Registry::SettingsSnapshot(settings).settings(), nullptr);
    EXPECT_EQ(Registry::ReadText(kSettingsKey, QStringLiteral("AutoPlayNext")), kMissing);
    QFile::remove(settings);
}

// A settings write never opens the settings file: the change is made on a copy beside it that
// replaces it in one rename (a new file under the name), keeping the other values and the
// file's permissions, and leaving no copy behind.
TEST(SettingsFile, WritesReplaceTheFileInOneRenameAndKeepTheRest) {
    const QString settings = QSettings(QSettings::IniFormat, QSettings::UserScope, "Velmora", "Sonivex").fileName();
    QFile::remove(settings);
    Registry::WriteSetting(QStringLiteral("AutoPlayNext"), QStringLiteral("AutoPlayNext"), QStringLiteral("False"));
    ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &before), 0);
    Registry::WriteSetting(QStringLiteral("AutoPlayNext"), QStringLiteral("DefaultOutputDirectory"), QStringLiteral("/music"));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "the settings file was written in place";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(Registry::ReadText(kSettingsKey, QStringLiteral("AutoPlayNext")), QStringLiteral("False"));
    EXPECT_EQ(Registry::ReadText(kSettingsKey, QStringLiteral("DefaultOutputDirectory")), QStringLiteral("/music"));
    const QStringList left = QDir(QFileInfo(settings).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList{QFileInfo(settings).fileName()});
    QFile::remove(settings);
}

// The crash guard's jump skips destructors: a registered half-written output is removed on
// the fault path, an unregistered file is not touched.
TEST(TemporaryOutputs, FaultPathRemovesTheRegisteredOutputs) {
    QTemporaryDir dir;
    const QString partial = dir.filePath("x.wav.123456.tarnwick-part"), other = dir.filePath("keep.wav");
    for (const QString& p : {partial, other}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
    }
    registerTemporaryOutput(partial);
    InstallCrashGuard();
    EXPECT_THROW(RunGuarded([] { raise(SIGILL); }), ProgramError);
    RemoveCrashGuard();
    EXPECT_FALSE(QFile::exists(partial));
    EXPECT_TRUE(QFile::exists(other));
}

}  // namespace
