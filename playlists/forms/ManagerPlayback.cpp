// The manager tab's playback through the window's player, the volume and the level meter.
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QListWidget>

#include "CVireoCtrl.h"
#include "ManagerPanel.h"
#include "PictureButton.h"
#include "PlaybackDecoder.h"
#include "Prompt.h"
#include "Remembered.h"
#include "Settings.h"
#include "TagSettings.h"
#include "vbalGrid.h"
#include "VolumePicture.h"

namespace sonivex {

void ManagerPanel::play() {
    if (playlist_.isEmpty() || playlist_.currentRow() < 0) {
        inform(QStringLiteral("You must select a mp3 file to play!"), PromptIcon::Information, kTitle);
        return;
    }
    if (!player_) return;
    stopPlayback();
    if (!startPlaying()) {
        showPlayNotice(QStringLiteral("Cannot play: ") + playProblem_, playlist_.currentPath() + QStringLiteral(": ") + playProblem_);
        inform(QStringLiteral("Cannot play %1: %2").arg(playlist_.currentPath(), playProblem_), PromptIcon::Warning,
               kTitle);
    }
}

void ManagerPanel::showPlayNotice(const QString& text, const QString& detail) {
    QPalette pal = labelComment->palette();
    pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
    labelComment->setPalette(pal);
    labelComment->setText(text);
    labelComment->setToolTip(detail);
}

bool ManagerPanel::startPlaying() {
    const QString path = playlist_.currentPath();
    playProblem_ = vireo::PlaybackProblem(path);
    if (!playProblem_.isEmpty()) return false;
    player_->setGain(PlaybackGainOf(path));
    player_->setFileName(path);
    player_->MP3Open();
    managerPlaying_ = true;
    cmdPlay->setDown(true);
    player_->MP3Play();
    if (trace_.isAvailable()) Timer1.start();
    return true;
}

void ManagerPanel::stopPlayback() {
    if (!managerPlaying_) return;
    if (player_) {
        player_->MP3Stop();
        player_->MP3Close();
    }
    releasePlayedFile();
    managerPlaying_ = false;
    labelPlayTimer->clear();
    labelPlayTimer->repaint();
    cmdPlay->setDown(false);
    if (trace_.isAvailable()) {
        Timer1.stop();
        PicVolume->clearTrace();
    }
}

void ManagerPanel::releasePlayedFile() {
    // The player closes its file on MP3Close, so stopping and closing free it for writing.
    if (!player_) return;
    player_->MP3Stop();
    player_->MP3Close();
}

void ManagerPanel::playerTimeCode(const QString& timestr) { labelPlayTimer->setText(timestr); }

void ManagerPanel::playerState(const QString& state) {
    if (state != QLatin1String("EOF")) return;
    labelPlayTimer->clear();
    managerPlaying_ = false;
    cmdPlay->setDown(false);
    if (programValues().autoPlayNext) {
        continueWithNext();
        return;
    }
    releasePlayedFile();
}

void ManagerPanel::continueWithNext() {
    if (playlist_.isEmpty() || playlist_.currentRow() < 0 || !player_) return;
    // A file that cannot be played is passed over, and the information panel names it; once
    // round the list at most.
    QStringList skipped;
    for (int tried = 0; tried < playlist_.count(); ++tried) {
        playlist_.setCurrentRow(playlist_.rowAfter(playlist_.currentRow()));
        selectionChanged();
        if (startPlaying()) break;
        skipped << playlist_.currentPath() + QStringLiteral(": ") + playProblem_;
    }
    if (skipped.isEmpty()) return;
    const QString text = !isPlaying()            ? QStringLiteral("Cannot play: ") + playProblem_
                         : skipped.size() == 1 ? QStringLiteral("1 file skipped")
                                               : QStringLiteral("%1 files skipped").arg(skipped.size());
    showPlayNotice(text, skipped.join(QLatin1Char('\n')));
}

void ManagerPanel::showVolume(int percent) { LabelVolume->setText(QStringLiteral("Volume: %1").arg(percent)); }

void ManagerPanel::openMixer(bool report) {
    volume_.open();
    if (!trace_.open()) {
        if (report) inform(QStringLiteral("Couldn't open the mixer."), PromptIcon::None, QString());
    } else {
        showVolume(volume_.percent());
    }
    layoutCorner();
}

void ManagerPanel::layoutCorner() {
    LabelVolume->show();
    if (trace_.isAvailable()) {
        PicVolume->show();
        listProject->setGeometry(8, gridmp3manage->y(), 140, gridmp3manage->height());
        labelPlayListHeading->move(8, gridmp3manage->y() - 18);
        labelPlayListHeading->show();
        return;
    }
    PicVolume->hide();
    listProject->setGeometry(8, 20, 140, gridmp3manage->height() + 122 + 22);
    labelPlayListHeading->hide();
    LabelVolume->setText(QStringLiteral("Play List"));
    gridmp3manage->resize(gridmp3manage->width(), 162 - 4);
}

void ManagerPanel::shutdown() {
    Timer1.stop();
    // Written only when changed: every write of the settings file waits for the disk.
    if (volume_.isOpen() && RememberedVolume() != volume_.percent()) RememberVolume(volume_.percent());
}

void ManagerPanel::togglePlayback() {
    if (isPlaying()) {
        stopPlayback();
    } else {
        play();
    }
}

}  // namespace sonivex
