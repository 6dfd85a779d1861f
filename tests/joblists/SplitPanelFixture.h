// A split tab over a temporary folder holding a five-second MP3 made by lame, with the
// program's values reset and the output folder set to that folder. `startingRows` rows of
// the MP3 are in the list before the tab is shown.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "AudioFixtures.h"
#include "Settings.h"
#include "SplitPanel.h"

namespace sonivex::test {

class SplitPanelFixture : public ::testing::Test {
protected:
    explicit SplitPanelFixture(int startingRows = 0) : startingRows_(startingRows) {}

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        mp3 = dir.filePath(QStringLiteral("five.mp3"));
        if (!makeMp3(mp3, 5.0)) {
            if (qEnvironmentVariable("SONIVEX_REQUIRE_ORACLES") == QLatin1String("1")) FAIL() << "lame is missing";
            GTEST_SKIP() << "the lame program is needed to make test MP3s";
        }
        programValues() = ProgramValues{};
        programValues().splitOutputFolder = dir.path();
        for (int i = 0; i < startingRows_; ++i) split.addRow(mp3);
        split.show();
    }

    QTemporaryDir dir;
    QString mp3;
    SplitPanel split;

private:
    int startingRows_;
};

}  // namespace sonivex::test
