// The CD tab names a disc as the rip command does, without holding up the window: MusicBrainz
// (a server of the test's own), CD-Text, the local CD database; a disc with several releases
// offers a choice; a server that never answers ends in its time and the next source follows.
// The drive offset field keeps a value per drive, and the rip reads with it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "CdFormsSupport.h"
#include "CdPanel.h"
#include "DiscNames.h"
#include "EngineTestSupport.h"
#include "Files.h"
#include "ModalDriver.h"
#include "MusicBrainz.h"
#include "ReleaseChoice.h"
#include "RipFileNames.h"
#include "RipJob.h"
#include "ScriptedPrompt.h"
#include "SecureRead.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// A "discid" reply with one release per entry of `albums` ("<album>|<track prefix>").
std::string releasesReply(const QStringList& albums) {
    const std::string id = MusicBrainzDiscId(testDiscToc()).toStdString();
    std::string json = R"({"releases":[)";
    for (int i = 0; i < albums.size(); ++i) {
        const QStringList parts = albums[i].split(QLatin1Char('|'));
        const std::string album = parts[0].toStdString(), prefix = parts[1].toStdString();
        if (i > 0) json += ",";
        json += R"({"id":"r)" + std::to_string(i) + R"(","title":")" + album + R"(","date":"200)" + std::to_string(i) +
                R"(-01-01","country":"GB","artist-credit":[{"name":"MB Band"}],"media":[{"discs":[{"id":")" + id +
                R"("}],"tracks":[{"title":")" + prefix + R"( One"},{"title":")" + prefix + R"( Two"},{"title":")" + prefix +
                R"( Three"}]}]})";
    }
    return json + "]}";
}

class CdNamesTab : public CdForms {
protected:
    void SetUp() override {
        CdForms::SetUp();
        plainSheet = readFile(image);
        cdTextSheet = "PERFORMER \"Text Band\"\nTITLE \"Text Album\"\n" +
                      QByteArray(plainSheet).replace("INDEX 01 00:00:00", "TITLE \"CT One\"\n    INDEX 01 00:00:00");
        Registry::CreateKey(kSettingsKey);
        StoreMusicBrainzLookup(true);
        StoreCddbLookup(false);
    }
    void useServer(const QString& address) {
        Registry::WriteText(kSettingsKey, QStringLiteral("MusicBrainz_Address"), address);
    }
    // `server` knows two releases of the disc, whose image has CD-Text.
    bool offerTwoReleases(HttpTestServer& server) {
        server.body = releasesReply({QStringLiteral("First Press|A"), QStringLiteral("Reissue|B")});
        useServer(server.address());
        return writeFile(image, cdTextSheet);
    }
    // Waits (the window's events running) until the names lookup of `panel` ended.
    static bool lookupEnds(CdPanel& panel, int ms = 15000) {
        return QTest::qWaitFor([&] { return !panel.lookingUpNames(); }, ms);
    }
    QByteArray plainSheet, cdTextSheet;
};

// Each source in turn names the disc, and the tab says which one did.
TEST_F(CdNamesTab, TheFirstSourceThatKnowsTheDiscNamesItAndTheNoteSaysWhich) {
    HttpTestServer server;
    useServer(server.address());
    const CdDbRecord local{identity(), QStringLiteral("DB Band"), QStringLiteral("DB Album"), QString(), QString(), QString(),
                           {QStringLiteral("DB One"), QStringLiteral("DB Two"), QStringLiteral("DB Three")}};
    const struct {
        const char* name;
        int status;
        bool musicBrainzOn, cdText, localDb;
        QString note, firstTitle, artist;
        bool stored;  // the names are in the local CD database afterwards
    } cases[] = {
        {"MusicBrainz", 200, true, true, true, QStringLiteral("Names from MusicBrainz"), QStringLiteral("MB One"), QStringLiteral("MB Band"), true},
        {"CD-Text", 404, true, true, true, QStringLiteral("Names from CD-Text"), QStringLiteral("CT One"), QStringLiteral("Text Band"), false},
        {"local database", 404, true, false, true, QStringLiteral("Names from the local CD database"), QStringLiteral("DB One"),
         QStringLiteral("DB Band"), true},
        {"nothing", 404, true, false, false, QStringLiteral("No names for this disc"), QString(), QString(), false},
        {"lookup off", 200, false, true, false, QStringLiteral("Names from CD-Text"), QStringLiteral("CT One"), QStringLiteral("Text Band"), false},
    };
    for (const auto& c : cases) {
        server.status = c.status;
        server.body = c.status == 200 ? releasesReply({QStringLiteral("MB Album|MB")}) : std::string("{}");
        StoreMusicBrainzLookup(c.musicBrainzOn);
        ASSERT_TRUE(writeFile(image, c.cdText ? cdTextSheet : plainSheet));
        QFile::remove(LocalCdDbPath(identity()));
        if (c.localDb) {
            ASSERT_TRUE(WriteLocalCdDb(identity(), local, nullptr));
        }
        const int requestsBefore = int(server.requests().size());
        ImageEnv env(image);
        CdPanel panel;
        ASSERT_TRUE(lookupEnds(panel)) << c.name;
        EXPECT_EQ(panel.labelNames->text(), c.note) << c.name;
        ASSERT_EQ(panel.listTracks->count(), 3) << c.name;
        EXPECT_EQ(panel.listTracks->item(0)->text().contains(QStringLiteral("[ ") + c.firstTitle + QStringLiteral(" ]")),
                  !c.firstTitle.isEmpty())
            << c.name << " " << panel.listTracks->item(0)->text().toStdString();
        EXPECT_EQ(panel.labelArtist->text(), c.artist) << c.name;
        EXPECT_EQ(int(server.requests().size()) - requestsBefore, c.musicBrainzOn ? 1 : 0) << c.name;
        CdInformation kept;
        EXPECT_EQ(ReadLocalCdDb(identity(), kept) && kept.titles.value(0) == c.firstTitle, c.stored) << c.name;
        if (c.status == 404 && c.musicBrainzOn) {
            EXPECT_EQ(panel.labelNames->toolTip(), QStringLiteral("MusicBrainz knows no release of this disc.")) << c.name;
        }
        (void)SendMciCommand(QStringLiteral("close all"), false);
    }
}

// Several releases: the dialog lists them; the one chosen names the tracks and is kept (and
// taken again without asking); Escape takes none and the next source (CD-Text) follows.
TEST_F(CdNamesTab, SeveralReleasesAreOfferedAndTheChoiceNamesTheTracks) {
    HttpTestServer server;
    ASSERT_TRUE(offerTwoReleases(server));
    ImageEnv env(image);
    const struct {
        const char* name;
        bool escape;
        QString note, firstTitle;
    } cases[] = {
        {"second release", false, QStringLiteral("Names from MusicBrainz"), QStringLiteral("B One")},
        {"escape", true, QStringLiteral("Names from CD-Text"), QStringLiteral("CT One")},
    };
    for (const auto& c : cases) {
        QFile::remove(LocalCdDbPath(identity()));
        QStringList rows;
        whenModalOpens([&](QDialog* dialog) {
            auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("listReleases"));
            for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
                QStringList cells;
                for (int col = 0; col < list->columnCount(); ++col) cells << list->topLevelItem(i)->text(col);
                rows << cells.join(QLatin1Char('|'));
            }
            if (c.escape) {
                QTest::keyClick(list, Qt::Key_Escape);
            } else {
                list->setCurrentItem(list->topLevelItem(1));
                QTest::keyClick(list, Qt::Key_Return);
            }
        });
        CdPanel panel;
        ASSERT_TRUE(lookupEnds(panel)) << c.name;
        EXPECT_EQ(rows, QStringList({QStringLiteral("First Press|MB Band|2000|GB|3"), QStringLiteral("Reissue|MB Band|2001|GB|3")}))
            << c.name;
        EXPECT_EQ(panel.labelNames->text(), c.note) << c.name;
        EXPECT_TRUE(panel.listTracks->item(0)->text().contains(c.firstTitle)) << c.name << " " << panel.listTracks->item(0)->text().toStdString();
        (void)SendMciCommand(QStringLiteral("close all"), false);
    }

    // The release chosen before is in the local CD database: it is taken without a question.
    QFile::remove(LocalCdDbPath(identity()));
    const QList<MusicBrainzRelease> releases =
        ParseMusicBrainzReply(QByteArray::fromStdString(server.body), MusicBrainzDiscId(testDiscToc()), 3);
    ASSERT_EQ(releases.size(), 2);
    (void)NamesOfRelease(releases[1], testDiscToc(), identity());
    CdPanel again;
    int asked = 0;
    again.chooseRelease = [&asked](QWidget*, const QList<MusicBrainzRelease>&) { return ++asked, -1; };
    ASSERT_TRUE(lookupEnds(again));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(again.labelNames->text(), QStringLiteral("Names from MusicBrainz"));
    EXPECT_TRUE(again.listTracks->item(0)->text().contains(QStringLiteral("B One")));
}

// Fault: the panel looked the disc up as soon as it was made, before the main window placed it
// on its (hidden) tab, so a choice of releases opened at start-up over another tab. The lookup
// now waits until the tab is shown.
TEST_F(CdNamesTab, TheLookupWaitsUntilTheTabIsShown) {
    HttpTestServer server;
    ASSERT_TRUE(offerTwoReleases(server));
    ImageEnv env(image);
    QWidget window;
    auto* panel = new CdPanel;  // made first and then placed, as the main window does
    panel->setParent(&window);
    panel->setVisible(false);
    window.show();
    QTest::qWait(1500);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(panel->labelNames->text(), QString());
    bool offered = false;
    whenModalOpens([&offered](QDialog* dialog) {
        offered = dialog->objectName() == QStringLiteral("ReleaseChoiceDialog");
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    panel->show();  // the tab is selected
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->labelNames->text() == QStringLiteral("Names from CD-Text"); }, 15000));
    EXPECT_TRUE(offered);
    EXPECT_EQ(server.requests().size(), 1);
}

// A server that never answers: the lookup ends within its time while the window's events
// run all along, and CD-Text names the disc.
TEST_F(CdNamesTab, AServerThatNeverAnswersEndsInTimeAndTheNextSourceFollows) {
    HttpTestServer server(HttpTestServer::Mode::Silent);
    useServer(server.address());
    ASSERT_TRUE(writeFile(image, cdTextSheet));
    ImageEnv env(image);
    CdPanel panel;
    panel.lookupTimeoutSeconds = 2;
    panel.restartNameLookup();
    EXPECT_EQ(panel.labelNames->text(), QStringLiteral("Looking up names..."));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(20);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(lookupEnds(panel, 10000));
    const qint64 took = clock.elapsed();
    EXPECT_GE(took, 1500);
    EXPECT_LT(took, 6000);
    EXPECT_GT(ticks, int(took / 20 / 3)) << "the window's events stalled";
    EXPECT_EQ(panel.labelNames->text(), QStringLiteral("Names from CD-Text"));
    EXPECT_TRUE(panel.labelNames->toolTip().contains(QStringLiteral("did not answer in time"))) << panel.labelNames->toolTip().toStdString();
    EXPECT_TRUE(panel.listTracks->item(0)->text().contains(QStringLiteral("CT One")));
}

// Closing the tab mid-lookup does not wait for the server's time.
TEST_F(CdNamesTab, ClosingDuringALookupEndsItAtOnce) {
    HttpTestServer server(HttpTestServer::Mode::Silent);
    useServer(server.address());
    ImageEnv env(image);
    QElapsedTimer clock;
    {
        auto panel = std::make_unique<CdPanel>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 5000));
        EXPECT_TRUE(panel->lookingUpNames());
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 2000);
}

class CdOffsetTab : public CdForms {
protected:
    void SetUp() override {
        CdForms::SetUp();
        second = makeCdImage(dir.path(), QStringLiteral("other"), {300, 40});
        StoreMusicBrainzLookup(false);
    }
    static void type(QSpinBox* spin, const QString& text, Qt::Key end) {
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, text);
        QTest::keyClick(spin, end);
    }
    QString second;
};

// The field shows the selected drive's offset; Enter keeps a value for that drive, Escape
// brings back the kept one, and a value out of range is never kept.
TEST_F(CdOffsetTab, TheOffsetIsKeptPerDrive) {
    ImageEnv env(image + QLatin1Char(':') + second);
    CdPanel panel;
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    ASSERT_EQ(panel.model().drives.size(), 2);
    EXPECT_EQ(panel.spinOffset->value(), 0);
    EXPECT_EQ(panel.spinOffset->minimum(), -5000);
    EXPECT_EQ(panel.spinOffset->maximum(), 5000);
    type(panel.spinOffset, QStringLiteral("667"), Qt::Key_Return);
    EXPECT_EQ(StoredDriveOffset(image), 667);
    panel.ComboCDDrive->setCurrentIndex(1);
    panel.driveChosen(1);
    EXPECT_EQ(panel.spinOffset->value(), 0);
    type(panel.spinOffset, QStringLiteral("-48"), Qt::Key_Tab);
    EXPECT_EQ(StoredDriveOffset(second), -48);
    type(panel.spinOffset, QStringLiteral("12"), Qt::Key_Escape);
    EXPECT_EQ(panel.spinOffset->value(), -48);
    EXPECT_EQ(StoredDriveOffset(second), -48);
    type(panel.spinOffset, QStringLiteral("99999"), Qt::Key_Return);
    EXPECT_GE(StoredDriveOffset(second), -5000);
    EXPECT_LE(StoredDriveOffset(second), 5000);
    EXPECT_EQ(StoredDriveOffset(second), panel.spinOffset->value());
    panel.ComboCDDrive->setCurrentIndex(0);
    panel.driveChosen(0);
    EXPECT_EQ(panel.spinOffset->value(), 667);
    EXPECT_EQ(StoredDriveOffset(image), 667);
}

// A rip from the tab with offset N equals the burst rip without an offset shifted by N samples.
TEST_F(CdOffsetTab, TheRipReadsWithTheDrivesOffset) {
    ImageEnv env(image);
    StoreCdReadMode(CdReadMode::Burst);
    const QString plainOut = dir.path() + QStringLiteral("/plain"), shiftedOut = dir.path() + QStringLiteral("/shifted");
    QDir().mkpath(plainOut);
    QDir().mkpath(shiftedOut);
    const auto ripWith = [&](int offset, const QString& folder) {
        CdPanel panel;
        panel.show();
        panel.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel));
        type(panel.spinOffset, QString::number(offset), Qt::Key_Return);
        RipOptions given;
        bool ran = false;
        panel.runRipWindow = [&](QWidget*, const QString& drive, const QList<int>& positions, const RipOptions& options) {
            given = options;
            RecordingHost host;
            ran = OpenCdDrivePath(drive) && RunRipJob(host, positions, options).allSucceeded();
        };
        panel.pressFormat(1);  // WAV
        panel.listTracks->item(0)->setCheckState(Qt::Checked);
        panel.listTracks->item(1)->setCheckState(Qt::Checked);
        panel.txtOutput->setText(folder);
        panel.checkOverwrite->setChecked(true);
        panel.start();
        EXPECT_TRUE(ran) << offset;
        EXPECT_EQ(given.driveOffset, offset);
        EXPECT_EQ(given.mode, CdReadMode::Burst);
        return given;
    };
    const RipOptions plain = ripWith(0, plainOut);
    const int n = 451;
    const RipOptions shifted = ripWith(n, shiftedOut);
    const QByteArray one = readFile(RipOutputName(plain, 1)), two = readFile(RipOutputName(plain, 2));
    ASSERT_EQ(one.size(), kWavPlainHeaderBytes + 225 * kBlock);
    const QByteArray disc = one.mid(kWavPlainHeaderBytes) + two.mid(kWavPlainHeaderBytes);
    const QByteArray shiftedOne = readFile(RipOutputName(shifted, 1));
    ASSERT_EQ(shiftedOne.size(), one.size());
    EXPECT_EQ(shiftedOne.left(kWavPlainHeaderBytes), one.left(kWavPlainHeaderBytes));
    EXPECT_TRUE(shiftedOne.mid(kWavPlainHeaderBytes) == disc.mid(n * 4, 225 * kBlock)) << "track 1 is not the plain rip shifted by " << n;
    CloseCdDrive();
}

}  // namespace
