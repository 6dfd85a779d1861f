// Digital playback of a disc: blocks read through libcdio, sound through the player's audio
// output. Fed by a timer on the thread that started it.
#pragma once
#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <memory>

#include "modAKRip32.h"

namespace vireo {
class AudioOutput;
}

namespace sonivex {

class CdPlayback final : public QObject {
    Q_OBJECT
public:
    CdPlayback();
    ~CdPlayback() override;

    // Plays blocks [start, end) of the disc at `path`. False when the disc or the audio
    // output cannot be opened.
    [[nodiscard]] bool start(const QString& path, int32_t start, int32_t end);
    void stop();
    // True from start() until the last block was heard or stop().
    bool playing() const { return playing_; }
    // The block being heard now.
    int32_t currentBlock() const;

private:
    void feed();
    std::unique_ptr<CdDevice> disc_;
    std::unique_ptr<vireo::AudioOutput> output_;
    QTimer timer_;
    QByteArray pending_;
    int32_t start_ = 0, next_ = 0, end_ = 0;
    qint64 written_ = 0;
    bool playing_ = false;
};

}  // namespace sonivex
