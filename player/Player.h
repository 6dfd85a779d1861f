// The player engine behind the control: decodes on a worker thread, plays through an
// AudioOutput, takes numbered commands (PlayerMessages.h) from any thread and posts its
// notifications as messages to a receiver object, so they arrive on the receiver's thread.
#pragma once
#include <QByteArray>
#include <QObject>
#include <QThread>

#include "PlayerMessages.h"

namespace vireo {

class PlaybackWorker;

class Player {
public:
    // `receiver` gets a NotificationMessage for each notification; it must outlive the player.
    explicit Player(QObject* receiver);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Sends one command; returns at once. Codes outside PlayerCommand are refused (false).
    bool send(int code);
    bool send(int code, qint32 first, qint32 second);
    bool send(int code, const QByteArray& text, bool isNull = false);

private:
    QThread thread_;
    PlaybackWorker* worker_ = nullptr;  // lives on thread_, deleted there
};

}  // namespace vireo
