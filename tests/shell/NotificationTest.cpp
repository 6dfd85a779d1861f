// Desktop notifications of long jobs: which job ends are told and how, and the notice as a
// notification service on a private session bus receives it; without a service nothing fails.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

#include "DesktopNotifier.h"
#include "SessionBus.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// A notification service as desktops run one: it keeps what it was asked to show.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString app, icon, summary, body;
        int timeout = 0;
    };
    QList<Shown> shown;

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout) {
        (void)replaces, (void)actions, (void)hints;
        shown.append({app, icon, summary, body, timeout});
        return uint(shown.size());
    }
};

JobWindow::JobEnd jobEnd(qint64 ms, bool active, JobStatus kind, int rows, int problems) {
    return {QStringLiteral("File Converting Status..."), QStringLiteral("Finish Converting! 3 converted"), kind, rows,
            problems, ms, active};
}

}  // namespace

TEST(JobNotices, OnlyLongJobsEndedElsewhereAreToldWithTheirFailures) {
    EXPECT_FALSE(LongJobNotice(jobEnd(9000, false, JobStatus::Finished, 3, 0)));   // short
    EXPECT_FALSE(LongJobNotice(jobEnd(kLongJobMs, false, JobStatus::Finished, 3, 0)));
    EXPECT_FALSE(LongJobNotice(jobEnd(60000, true, JobStatus::Finished, 3, 0)));   // the user watched it
    const struct {
        JobStatus kind;
        int rows, problems;
        const char* summary;
        const char* lastLine;
    } cases[] = {
        {JobStatus::Finished, 3, 0, "File Converting finished", "No row failed (3 rows)."},
        {JobStatus::Failed, 5, 2, "File Converting ended with problems", "2 of 5 rows failed or were skipped."},
        {JobStatus::Cancelled, 1, 1, "File Converting stopped", "1 of 1 row failed or were skipped."},
    };
    for (const auto& c : cases) {
        const auto notice = LongJobNotice(jobEnd(kLongJobMs + 1, false, c.kind, c.rows, c.problems));
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->summary, QLatin1String(c.summary));
        EXPECT_EQ(notice->body, QStringLiteral("Finish Converting! 3 converted\n") + QLatin1String(c.lastLine));
    }
}

TEST(JobNotices, ANotificationServiceOnTheBusShowsTheNotice) {
    if (!SessionBus::available()) {
        SONIVEX_SKIP_WITHOUT_ORACLE("dbus-daemon or dbus-send is not installed");
    }
    SessionBus bus;
    QString why;
    ASSERT_TRUE(bus.start(&why)) << why.toStdString();

    // No service yet: the notice goes nowhere, and nothing fails or waits.
    DesktopNotifier notifier(bus.connect(QStringLiteral("program")));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(notifier.notify({QStringLiteral("nobody"), QStringLiteral("listens")}));
    EXPECT_LT(clock.elapsed(), 1000);

    FakeNotifications service;
    QDBusConnection desktop = bus.connect(QStringLiteral("desktop"));
    ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
    const auto notice = LongJobNotice(jobEnd(20000, false, JobStatus::Failed, 4, 1));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notifier.notify(*notice));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.shown.isEmpty(); }, 5000));
    ASSERT_EQ(service.shown.size(), 1);  // the notice sent before the service was there is lost
    EXPECT_EQ(service.shown[0].app, QStringLiteral("Sonivex"));
    EXPECT_EQ(service.shown[0].icon, QStringLiteral("tarnwick"));
    EXPECT_EQ(service.shown[0].summary, notice->summary);
    EXPECT_EQ(service.shown[0].body, notice->body);
    EXPECT_EQ(service.shown[0].timeout, -1);

    // A connection that is down refuses at once.
    DesktopNotifier offline(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("down")));
    EXPECT_FALSE(offline.notify(*notice));
    QDBusConnection::disconnectFromBus(QStringLiteral("down"));
}

#include "NotificationTest.moc"
