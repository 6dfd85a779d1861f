/*
 * Runs the player's worker on a thread of its own and turns each command into a queued call on
 * that thread, so commands run there one at a time in the order they were sent. The worker posts
 * notifications straight to the receiver, and messageToNotification turns them back into values.
 */
#include "Player.h"

#include "PlaybackWorker.h"

namespace vireo {

// False for a null message, for any other type, and for a message that has the player's type but
// is not a NotificationMessage.
bool messageToNotification(const QEvent* message, Notification& out) {
    if (!message || message->type() != static_cast<QEvent::Type>(kPlayerMessageBase)) return false;
    const auto* m = dynamic_cast<const NotificationMessage*>(message);
    if (!m) return false;
    out = m->notification;
    return true;
}

Player::Player(QObject* receiver) {
    thread_.setObjectName(QStringLiteral("vireo-player"));
    worker_ = new PlaybackWorker(receiver);
    // The worker must be moved before the thread starts, so that its pump timer and output live on
    // thread_ from the first command on.
    worker_->moveToThread(&thread_);
    thread_.start();
}

Player::~Player() {
    PlaybackWorker* worker = worker_;
    // The worker's timer and audio stream belong to its thread: delete it there.
    QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

bool Player::send(int code) {
    PlaybackWorker* w = worker_;
    switch (code) {
    // The result only tells whether the call was queued, not whether the command took effect.
    case kCommandPlay: return QMetaObject::invokeMethod(w, [w] { w->play(); }, Qt::QueuedConnection);
    case kCommandPause: return QMetaObject::invokeMethod(w, [w] { w->pause(); }, Qt::QueuedConnection);
    case kCommandStop: return QMetaObject::invokeMethod(w, [w] { w->stop(); }, Qt::QueuedConnection);
    case kCommandInputClose: return QMetaObject::invokeMethod(w, [w] { w->closeInput(); }, Qt::QueuedConnection);
    default: return false;
    }
}

bool Player::send(int code, qint32 first, qint32 second) {
    PlaybackWorker* w = worker_;
    if (code == kCommandGain) {
        // The factor comes in millionths: 500000 gives 0.5. A `second` of 1 sets the queued file's
        // gain; any other value sets the open file's gain.
        const double factor = first / 1e6;
        if (second == 1)
            return QMetaObject::invokeMethod(w, [w, factor] { w->setNextGain(factor); }, Qt::QueuedConnection);
        return QMetaObject::invokeMethod(w, [w, factor] { w->setGain(factor); }, Qt::QueuedConnection);
    }
    if (code == kCommandGapless) {
        const bool on = first != 0;
        return QMetaObject::invokeMethod(w, [w, on] { w->setGapless(on); }, Qt::QueuedConnection);
    }
    if (code != kCommandSeek) return false;
    return QMetaObject::invokeMethod(w, [w, first, second] { w->seek(first, second); }, Qt::QueuedConnection);
}

bool Player::send(int code, const QByteArray& text, bool isNull) {
    PlaybackWorker* w = worker_;
    switch (code) {
    case kCommandInputOpen:
        // The name is copied into the call, so the caller's array may change or go away at once.
        return QMetaObject::invokeMethod(w, [w, text, isNull] { w->openInput(text, isNull); }, Qt::QueuedConnection);
    case kCommandInputQueue:
        return QMetaObject::invokeMethod(w, [w, text, isNull] { w->queueInput(text, isNull); }, Qt::QueuedConnection);
    case kCommandOutputDevice:
        return QMetaObject::invokeMethod(w, [w, text] { w->selectDevice(text); }, Qt::QueuedConnection);
    default: return false;
    }
}

}  // namespace vireo
