/*
 * Turns a job's end into a desktop notice and sends it over D-Bus. LongJobNotice decides whether a
 * notice is due and builds its summary and body from the job's end; DesktopNotifier::notify then
 * sends that notice as a Notify call on its bus connection without waiting for a reply.
 */
#include "DesktopNotifier.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace sonivex {

std::optional<JobNotice> LongJobNotice(const JobWindow::JobEnd& end) {
    // Only a job longer than kLongJobMs gets a notice, so one of exactly 10000 ms gets none, and
    // only when its window is not active.
    if (end.elapsedMs <= kLongJobMs || end.windowActive) return std::nullopt;
    QString what = end.title;
    // The window title minus its " Status..." ending names the job, e.g. "File Converting
    // Status..." becomes "File Converting".
    what.remove(QStringLiteral(" Status..."));
    const QString how = end.kind == JobStatus::Cancelled ? QStringLiteral("stopped")
                        : end.kind == JobStatus::Failed  ? QStringLiteral("ended with problems")
                                                         : QStringLiteral("finished");
    JobNotice notice{what + QLatin1Char(' ') + how, end.status};
    const QString rows = end.rows == 1 ? QStringLiteral("row") : QStringLiteral("rows");
    // The row count goes under the status line, or stands alone when that line is empty: 2
    // problems in 5 rows reads "2 of 5 rows failed or were skipped.", 0 in 1 row reads "No row
    // failed (1 row).".
    notice.body += (notice.body.isEmpty() ? QString() : QStringLiteral("\n")) +
                   (end.problems == 0 ? QStringLiteral("No row failed (%1 %2).").arg(end.rows).arg(rows)
                                      : QStringLiteral("%1 of %2 %3 failed or were skipped.")
                                            .arg(end.problems)
                                            .arg(end.rows)
                                            .arg(rows));
    return notice;
}

bool DesktopNotifier::notify(const JobNotice& notice) {
    // With no connected bus nothing is sent and the caller gets false.
    if (!bus_.isConnected()) return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // server's default).
    call << QStringLiteral("Sonivex") << 0u << QStringLiteral("tarnwick") << notice.summary << notice.body << QStringList()
         << QVariantMap() << -1;
    // Sent without waiting for the answer: without a service the error answer goes nowhere.
    return bus_.send(call);
}

}  // namespace sonivex
