// The fixture of the CD tab's tests: a CD image named through SONIVEX_CD_IMAGES, the CDDB
// server values in the settings store, and clean-up of the media-control devices.
#pragma once
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CdInformation.h"
#include "MciCommand.h"
#include "Registry.h"
#include "RipperTestSupport.h"
#include "modAKRip32.h"

namespace sonivex::test {

struct ImageEnv {
    explicit ImageEnv(const QString& images) { qputenv("SONIVEX_CD_IMAGES", images.toLocal8Bit()); }
    ~ImageEnv() { qunsetenv("SONIVEX_CD_IMAGES"); }
};

inline void storeServer(int port) {
    Registry::CreateKey(kSettingsKey);
    Registry::WriteText(kSettingsKey, QStringLiteral("FreeDB_Address"), QStringLiteral("127.0.0.1"));
    Registry::WriteText(kSettingsKey, QStringLiteral("FreeDB_Port"), QString::number(port));
    Registry::WriteText(kSettingsKey, QStringLiteral("FreeDB_Email"), QStringLiteral("tester@example.org"));
}

class CdForms : public ::testing::Test {
protected:
    void SetUp() override {
        image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
        QFile::remove(LocalCdDbPath(identity()));
        cdInformation().clear();
    }
    void TearDown() override {
        (void)SendMciCommand(QStringLiteral("close all"), false);  // the test may have opened nothing
        QFile::remove(LocalCdDbPath(identity()));
        CloseCdDrive();
    }
    static QString identity() {
        CdToc toc;
        toc.starts = {0, 225, 252};
        toc.leadOut = 713;
        return DiscIdentity(toc);
    }
    QTemporaryDir dir;
    QString image;
};


}  // namespace sonivex::test
