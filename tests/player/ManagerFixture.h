// The manager tab over a playlist of three MP3 files made by lame, playing through a private
// PulseAudio null sink with the window's wiring of the player's events. Each file is tagged
// "Title N", "Artist N", album "Album".
#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "CVireoCtrl.h"
#include "ManagerPanel.h"
#include "PlayerFixtures.h"
#include "PlaylistStore.h"
#include "PulseFixture.h"
#include "PulseServer.h"
#include "Settings.h"

namespace sonivex::test {

class ManagerFixture : public PulseFixture {
protected:
    // The length of each file.
    virtual double fileSeconds() const { return 0.8; }

    void SetUp() override {
        PulseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (int i = 1; i <= 3; ++i) {
            const QString path = dir_.filePath(QStringLiteral("%1.mp3").arg(QStringList{"one", "two", "three"}[i - 1]));
            ASSERT_TRUE(makeLameMp3(path, 44100, 2, fileSeconds(), tags(i)));
            files_ << path;
        }
        QDir(PlaylistFolder()).removeRecursively();
        EnsurePlaylistFolder();
        ASSERT_EQ(WritePlaylist(QStringLiteral("three"), files_), QString());
        panel_ = std::make_unique<ManagerPanel>();
        panel_->setPlayer(&player_);
        // What the main window does with the player's events while the manager is shown.
        QObject::connect(&player_, &CVireoCtrl::TimerCode, panel_.get(), &ManagerPanel::playerTimeCode);
        QObject::connect(&player_, &CVireoCtrl::StateEvent, panel_.get(), &ManagerPanel::playerState);
        QObject::connect(&player_, &CVireoCtrl::StateEvent, panel_.get(), [this](const QString& s) {
            if (s == QLatin1String("PLAYING")) played_ << files_.indexOf(player_.FileName()) + 1;
        });
        // A row that follows without a gap starts without a new PLAYING.
        QObject::connect(&player_, &CVireoCtrl::NextStarted, panel_.get(),
                         [this](const QString& name) { played_ << files_.indexOf(name) + 1; });
        panel_->openMixer();
        ASSERT_EQ(panel_->playlist().count(), 3);
        panel_->playlist().setCurrentRow(0);
        panel_->selectionChanged();
    }
    void TearDown() override {
        if (panel_) panel_->stopPlayback();
        panel_.reset();
        programValues().autoPlayNext = true;
    }

    static QStringList tags(int i) {
        return {QStringLiteral("-b"),  QStringLiteral("128"),           QStringLiteral("--tt"),
                QStringLiteral("Title %1").arg(i), QStringLiteral("--ta"), QStringLiteral("Artist %1").arg(i),
                QStringLiteral("--tl"), QStringLiteral("Album")};
    }

    QStringList files_;
    CVireoCtrl player_;
    std::unique_ptr<ManagerPanel> panel_;
    QList<int> played_;  // rows (from 1) in the order they started playing
};

}  // namespace sonivex::test
