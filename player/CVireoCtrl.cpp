/*
 * Puts a control-style interface over a Player that runs on its own thread. Slots and invoke()
 * become commands sent to the player. The player's messages come back as events to a
 * NotificationWindow, which hands them to dispatch() to update the properties and emit signals.
 * Position is the last reported time code plus a QElapsedTimer that runs only in the PLAYING
 * state, so positionMs() advances between codes. Each queued file is numbered by queueSerial_ and
 * kept in queued_ until a next-file notification names the serial the player went on with.
 */
#include "CVireoCtrl.h"

#include <algorithm>
#include <cmath>

#include <QFile>

#include <algorithm>

#include "Player.h"

using namespace vireo;

namespace {
// A function-local static shared by every control in the process, built on first use and replaced
// through setAboutBoxHandler.
CVireoCtrl::AboutBoxHandler& aboutBoxHandler() {
    static CVireoCtrl::AboutBoxHandler handler;
    return handler;
}

// The gain command's value: millionths of the factor.
qint32 gainMillionths(double factor) { return static_cast<qint32>(std::lround(std::clamp(factor, 0.0, 2000.0) * 1e6)); }

// Turns the player's state code into the text stored in state_ and emitted; an unknown code gives
// an empty string, which dispatch() takes as "no change".
QString stateText(int value) {
    switch (value) {
    case kStateStopped: return QStringLiteral("STOPPED");
    case kStatePlaying: return QStringLiteral("PLAYING");
    case kStatePaused: return QStringLiteral("PAUSED");
    case kStateEof: return QStringLiteral("EOF");
    default: return {};
    }
}
}  // namespace

// Stands in for a hidden window: the player posts its messages here, on the control's
// thread. Messages below the player's range go to the ordinary event handling.
class CVireoCtrl::NotificationWindow : public QObject {
public:
    explicit NotificationWindow(CVireoCtrl* control) : control_(control) {}

protected:
    bool event(QEvent* e) override {
        Notification n;
        // Events below the player's range, or ones that do not convert to a Notification, go to
        // QObject's own handling; converted ones are consumed.
        if (!control_ || e->type() < static_cast<QEvent::Type>(kPlayerMessageBase) || !messageToNotification(e, n))
            return QObject::event(e);
        control_->dispatch(n);
        return true;
    }

private:
    CVireoCtrl* control_;
};

CVireoCtrl::CVireoCtrl(QObject* parent) : QObject(parent) {
    // The window must exist before the Player, because the Player is given it as its message
    // target.
    window_ = std::make_unique<NotificationWindow>(this);
    player_ = std::make_unique<Player>(window_.get());
}

CVireoCtrl::~CVireoCtrl() {
    player_.reset();  // joins the player thread before the receiver goes
    window_.reset();
}

// The setters only store the value and mark the control modified; no command is sent, so a new
// FileName takes effect at the next MP3Open.
void CVireoCtrl::setFileName(const QString& v) {
    fileName_ = v;
    modified_ = true;
}
void CVireoCtrl::setTimeLength(int v) {
    timeLength_ = v;
    modified_ = true;
}
void CVireoCtrl::setState(const QString& v) {
    state_ = v;
    modified_ = true;
}
void CVireoCtrl::setPosition(int v) {
    position_ = v;
    modified_ = true;
}

QString CVireoCtrl::formatTimeCode(int hours, int minutes, int seconds, int timeLength) {
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Hours appear only for files of at least 3600 seconds. For example, 1:02:03 with a length of
    // 4000 gives "01:02:03", while a length of 200 gives "02:03".
    if (timeLength >= 3600) return two(hours) + u':' + two(minutes) + u':' + two(seconds);
    return two(minutes) + u':' + two(seconds);
}

qint64 CVireoCtrl::positionMs() const {
    qint64 ms = timeCodeMs_ + (sinceTimeCode_.isValid() ? sinceTimeCode_.elapsed() : 0);
    // The estimate is held at the length once that is known. For example, a time code of 59000,
    // 2500 ms elapsed and a length of 60000 give 60000.
    if (lengthMs_ > 0) ms = std::min(ms, lengthMs_);
    return ms;
}

void CVireoCtrl::setAboutBoxHandler(AboutBoxHandler handler) { aboutBoxHandler() = std::move(handler); }

void CVireoCtrl::sendDevice(const char* device) { player_->send(kCommandOutputDevice, QByteArray(device)); }

// Clearing both means a later next-file notification finds no serial, so FileName stays as it was.
void CVireoCtrl::forgetQueue() {
    queuedFileName_.clear();
    queued_.clear();
}

void CVireoCtrl::MP3Open() {
    forgetQueue();
    sendDevice(kWaveDevice);
    player_->send(kCommandInputOpen, QFile::encodeName(fileName_));
}

void CVireoCtrl::MP3Play() {
    sendDevice(kWaveDevice);
    player_->send(kCommandPlay);
}

void CVireoCtrl::setGain(double factor) {
    player_->send(kCommandGain, gainMillionths(factor), 0);
}

void CVireoCtrl::setGapless(bool on) { player_->send(kCommandGapless, on ? 1 : 0, 0); }

void CVireoCtrl::MP3Queue(const QString& path, double gain) {
    queuedFileName_ = path;
    // Pre-increment numbers the first queue command 1. Every call counts, including the empty one
    // that forgets the queue.
    queued_[++queueSerial_] = path;
    if (path.isEmpty()) {
        player_->send(kCommandInputQueue, QByteArray(), true);
        return;
    }
    // The queued file's gain is sent with 1 as its second value, where setGain sends 0, and it
    // precedes the queue command.
    player_->send(kCommandGain, gainMillionths(gain), 1);
    player_->send(kCommandInputQueue, QFile::encodeName(path));
}

void CVireoCtrl::MP3Pause() { player_->send(kCommandPause); }

void CVireoCtrl::MP3Stop() {
    forgetQueue();
    player_->send(kCommandStop);
    sendDevice(kDirectSoundDevice);
}

void CVireoCtrl::MP3Close() {
    forgetQueue();
    player_->send(kCommandInputClose);
    player_->send(kCommandInputOpen, QByteArray(), true);
    sendDevice(kDirectSoundDevice);
}

// The local clock moves at once to pos/range of the length. For example, a length of 200000 ms
// with pos 50 and range 100 gives 100000. The timer restarts only if it was running, so a paused
// position stays fixed.
void CVireoCtrl::MP3Seek(int pos, int range) {
    if (lengthMs_ > 0 && range > 0) {
        timeCodeMs_ = std::clamp<qint64>(lengthMs_ * pos / range, 0, lengthMs_);
        if (sinceTimeCode_.isValid()) sinceTimeCode_.start();
    }
    // While playing, the seek is wrapped in a pause and a play.
    if (state_ == QLatin1String("PLAYING")) {
        player_->send(kCommandPause);
        player_->send(kCommandSeek, pos, range);
        player_->send(kCommandPlay);
    } else {
        player_->send(kCommandSeek, pos, range);
    }
}

void CVireoCtrl::AboutBox() {
    if (aboutBoxHandler())
        aboutBoxHandler()(QStringLiteral("About Vireo Control"),
                          QStringLiteral("Vireo Control, version 1.0\nPlays MPEG audio files for Sonivex."));
}

void CVireoCtrl::dispatch(const Notification& n) {
    switch (n.code) {
    case kNotifyState: {
        const QString text = stateText(n.bytes[0]);
        if (text.isEmpty()) return;  // an unknown state changes nothing
        // Leaving PLAYING folds the elapsed time into timeCodeMs_ before the timer is invalidated;
        // in the other order positionMs() would lose that time.
        if (n.bytes[0] != kStatePlaying) {
            timeCodeMs_ = positionMs();
            sinceTimeCode_.invalidate();
        } else {
            sinceTimeCode_.start();
        }
        // A stop returns the position to the start.
        if (n.bytes[0] == kStateStopped) timeCodeMs_ = 0;
        state_ = text;
        emit StateEvent(text);
        return;
    }
    case kNotifyPosition:
        position_ = n.values[0];
        emit PositionNow(n.values[0], n.values[1]);
        return;
    case kNotifyTimecode:
        // The bytes are hours, minutes, seconds and hundredths. For example, 0, 1, 30, 50 gives
        // (0*60+1)*60+30 = 90 s, so 90000 + 500 = 90500 ms.
        timeCodeMs_ = ((n.bytes[0] * 60 + n.bytes[1]) * 60 + n.bytes[2]) * 1000LL + n.bytes[3] * 10;
        if (state_ == QLatin1String("PLAYING")) sinceTimeCode_.start();
        emit TimerCode(formatTimeCode(n.bytes[0], n.bytes[1], n.bytes[2], timeLength_));
        return;
    case kNotifyDuration:
        timeLength_ = n.values[0];
        // The millisecond length is preferred; when it is not positive, the length in seconds is
        // scaled instead.
        lengthMs_ = n.values[1] > 0 ? n.values[1] : n.values[0] * 1000LL;
        emit LengthNow(lengthMs_);
        return;
    case kNotifyNext: {
        // The length and time codes of the new file follow. (A stop or an open sent meanwhile
        // forgot the queue: the file keeps its name.)
        const auto it = queued_.find(static_cast<quint32>(n.values[0]));
        if (it != queued_.end() && !it->second.isEmpty()) fileName_ = it->second;
        // Files queued later still follow this one.
        queued_.erase(queued_.begin(), it == queued_.end() ? it : std::next(it));
        // The erase above drops the named serial and every earlier one; when the serial is not
        // found, it drops every entry. For example, with 3, 4 and 5 queued, a notification naming
        // 4 leaves only 5.
        if (queued_.empty()) queuedFileName_.clear();
        // The new file's clock starts at zero, and its length is unknown until its duration
        // notification arrives.
        timeCodeMs_ = 0;
        lengthMs_ = 0;
        if (sinceTimeCode_.isValid()) sinceTimeCode_.start();
        emit NextStarted(fileName_);
        return;
    }
    default: return;  // every other notification is ignored
    }
}

QVariant CVireoCtrl::invoke(int dispid, const QVariantList& args) {
    // A property call with no arguments reads the value; with arguments it writes the first one
    // and returns an invalid QVariant.
    auto property = [&](auto get, auto set) -> QVariant {
        if (args.isEmpty()) return get();
        set(args.first());
        return {};
    };
    switch (dispid) {
    case dispidFileName:
        return property([&] { return QVariant(fileName_); }, [&](const QVariant& v) { setFileName(v.toString()); });
    case dispidTimeLength:
        return property([&] { return QVariant(timeLength_); }, [&](const QVariant& v) { setTimeLength(v.toInt()); });
    case dispidState:
        return property([&] { return QVariant(state_); }, [&](const QVariant& v) { setState(v.toString()); });
    case dispidPosition:
        return property([&] { return QVariant(position_); }, [&](const QVariant& v) { setPosition(v.toInt()); });
    case dispidMP3Open: MP3Open(); return {};
    case dispidMP3Play: MP3Play(); return {};
    case dispidMP3Pause: MP3Pause(); return {};
    case dispidMP3Stop: MP3Stop(); return {};
    case dispidMP3Close: MP3Close(); return {};
    case dispidMP3Seek:
        // A seek with fewer than two arguments is ignored.
        if (args.size() < 2) return {};
        MP3Seek(args[0].toInt(), args[1].toInt());
        return {};
    case dispidAboutBox: AboutBox(); return {};
    default: return {};
    }
}
