// A test with a private PulseAudio server running, and lame at hand for the tests that make
// their MP3 files with it.
#pragma once
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "PlayerFixtures.h"
#include "PulseServer.h"

namespace sonivex::test {

class PulseFixture : public ::testing::Test {
protected:
    explicit PulseFixture(bool needsLame = true) : needsLame_(needsLame) {}

    void SetUp() override {
        if (!PulseServer::available()) {
            SONIVEX_SKIP_WITHOUT_ORACLE("pulseaudio, parec or pactl is not installed");
        }
        if (needsLame_ && !haveProgram("lame")) {
            SONIVEX_SKIP_WITHOUT_ORACLE("lame is not installed");
        }
        QString why;
        ASSERT_TRUE(server_.start(&why)) << why.toStdString();
    }
    // The test signal as an MP3 file made by lame in the test's folder.
    QString mp3(const QString& name, int rate, int channels, double seconds, const QStringList& args) {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(makeLameMp3(path, rate, channels, seconds, args)) << name.toStdString();
        return path;
    }

    QTemporaryDir dir_;
    PulseServer server_;

private:
    bool needsLame_;
};

}  // namespace sonivex::test
