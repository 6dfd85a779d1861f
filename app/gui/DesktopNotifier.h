// Desktop notifications (org.freedesktop.Notifications on the session bus) for jobs that ran
// long while the user was elsewhere. Without a notification service nothing is shown and
// nothing is reported: the notice is sent without waiting for an answer.
#pragma once
#include <QDBusConnection>
#include <QString>
#include <optional>

#include "JobWindow.h"

namespace sonivex {

// A job that ran at least this long ends with a notification when its window is not active.
inline constexpr qint64 kLongJobMs = 10000;

struct JobNotice {
    QString summary;  // "File Converting finished"
    QString body;     // the status line, and how many rows failed
};

// The notice for a job's end; none for a short job or one whose window is active.
std::optional<JobNotice> LongJobNotice(const JobWindow::JobEnd& end);

class DesktopNotifier {
public:
    explicit DesktopNotifier(const QDBusConnection& bus) : bus_(bus) {}
    // Sends the notice; false only when the connection is down. Whether a service shows it is
    // not waited for.
    bool notify(const JobNotice& notice);

private:
    QDBusConnection bus_;
};

}  // namespace sonivex
