// The split tab's segment controls driven through the real widgets offscreen: selecting a
// row, typed times with Enter, clamping, the end following the start, the arrows' auto-repeat,
// and the preview's player calls and end test.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "AudioFixtures.h"
#include "GradientScrollBar.h"
#include "PictureButton.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SplitPanel.h"
#include "SplitPanelFixture.h"
#include "SplitSegmentEditor.h"
#include "WaveformLoader.h"
#include "WaveformView.h"
#include "mainbas.h"
#include "vbalGrid.h"

using namespace sonivex;
using sonivex::test::ScriptedPrompt;

namespace {

TEST(GradientScrollBar, ValueClampsToMaxThenMinAndAlwaysRaisesTheEvent) {
    GradientScrollBar bar;
    QSignalSpy changed(&bar, &GradientScrollBar::changed);
    bar.setMax(500);
    bar.setMin(100);
    EXPECT_EQ(changed.count(), 0);  // Min and Max raise nothing
    EXPECT_EQ(bar.Value(), 0);      // and leave the value outside the new range
    const QList<std::pair<int, int>> cases = {{50, 100}, {700, 500}, {300, 300}, {300, 300}};
    for (const auto& [set, expected] : cases) {
        bar.setValue(set);
        EXPECT_EQ(bar.Value(), expected) << set;
    }
    EXPECT_EQ(changed.count(), 4);  // also for the unchanged value
    bar.setMin(600);                // Min above Max: Min wins, as it is applied last
    bar.setValue(550);
    EXPECT_EQ(bar.Value(), 600);
}

TEST(PreviewEnd, ComparesWholeSeconds) {
    struct Case {
        const char* shown;
        const char* end;
        bool stops;
    };
    const Case cases[] = {
        {"00:12", "00:12:50", false}, {"00:13", "00:12:50", true}, {"00:13", "00:12:00", true},
        {"00:12", "00:12:00", false}, {"59:59", "60:00:00", false},
        // Files of an hour or more show hh:mm:ss: the end still counts in seconds.
        {"01:00:00", "60:00:00", false}, {"01:00:01", "60:00:00", true}, {"00:10:01", "10:00:00", true},
        {"00:09:59", "10:00:00", false}, {"", "00:00:00", false}, {"ab:cd", "00:00:00", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewPassedEnd(QString::fromLatin1(c.shown), QString::fromLatin1(c.end)), c.stops) << c.shown << " vs " << c.end;
}

// The end as the row holds it counts as the End Time shows it, to the hundredth.
TEST(PreviewEnd, ComparesTheTypedEndAsShown) {
    struct Case {
        const char* shown;
        double end;
        bool stops;
    };
    const Case cases[] = {
        {"00:12", 12.5, false}, {"00:13", 12.5, true},      {"00:12", 12.999, false}, {"00:13", 12.996, false},
        {"00:13", 12.994, true}, {"01:00:00", 3600.0, false}, {"01:00:01", 3600.0, true}, {"00:00", 0.004, false},
        {"00:01", 0.004, true},
        {"ab:cd", 0.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewPassedEnd(QString::fromLatin1(c.shown), c.end), c.stops) << c.shown << " vs " << c.end;
}

class SegmentControls : public test::SplitPanelFixture {
protected:
    SegmentControls() : SplitPanelFixture(2) {}
    // Clicks row `r` of the list, as the user does.
    void clickRow(int r) {
        split.grid->scrollTo(split.grid->model()->index(r - 1, 0));
        const QRect cell = split.grid->visualRect(split.grid->model()->index(r - 1, 0));
        QTest::mouseClick(split.grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void type(QLineEdit* box, const QString& text) {
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QString cell(int r, int c) const { return split.grid->CellText(r, c); }
};

TEST_F(SegmentControls, SelectingARowLoadsItsSegment) {
    EXPECT_EQ(split.segment->LabelStartTime->text(), "00:00:00");
    clickRow(1);
    ASSERT_EQ(split.grid->SelectedRow(), 1);
    EXPECT_EQ(split.segment->LabelStartTime->text(), "00:00:00");
    EXPECT_EQ(split.segment->LabelEndTime->text(), "00:05:00");
    EXPECT_EQ(split.segment->scrollStartTime->Max(), 500);
    EXPECT_EQ(split.segment->scrollEndTime->Max(), 500);
    EXPECT_EQ(split.segment->scrollEndTime->Value(), 500);
    EXPECT_TRUE(split.segment->Labelcutmp3info->text().startsWith(" MPEG 1.0,  Layer 3,  ")) << split.segment->Labelcutmp3info->text().toStdString();
    EXPECT_TRUE(split.segment->Labelcutmp3info->text().endsWith("Hz,  Joint stereo") || split.segment->Labelcutmp3info->text().endsWith("Hz,  Stereo"));

    // Row 2 gets its own segment; row 1's stays when it is selected again.
    type(split.segment->LabelStartTime, QStringLiteral("0:1:5"));
    clickRow(2);
    EXPECT_EQ(split.segment->LabelStartTime->text(), "00:00:00");
    clickRow(1);
    EXPECT_EQ(split.segment->LabelStartTime->text(), "00:01:05");
    EXPECT_EQ(split.segment->scrollStartTime->Value(), 105);
    EXPECT_EQ(split.segment->scrollEndTime->Min(), 105);
}

TEST_F(SegmentControls, TypedTimesClampAndWriteTheRow) {
    clickRow(1);
    type(split.segment->LabelStartTime, QStringLiteral("0:1:5"));
    EXPECT_EQ(split.segment->scrollStartTime->Value(), 105);
    EXPECT_EQ(split.segment->LabelStartTime->text(), "00:01:05");
    EXPECT_EQ(cell(1, CutCol::Start), "00:01:05");
    EXPECT_DOUBLE_EQ(split.rows().row(1).startSeconds, 1.05);
    EXPECT_EQ(cell(2, CutCol::Start), "00:00:00");  // only the selected row

    // A text with an empty part is not a time: the box shows the row's time again.
    type(split.segment->LabelStartTime, QStringLiteral("1::2"));
    EXPECT_EQ(split.segment->LabelStartTime->text(), "00:01:05");
    EXPECT_EQ(split.segment->scrollStartTime->Value(), 105);
    // A single number is valid text but parses to zero.
    type(split.segment->LabelStartTime, QStringLiteral("12"));
    EXPECT_EQ(split.segment->scrollStartTime->Value(), 0);
    EXPECT_EQ(cell(1, CutCol::Start), "00:00:00");

    // Beyond the file's length: clamped to its end, and the end follows the start.
    type(split.segment->LabelEndTime, QStringLiteral("00:02:00"));
    EXPECT_EQ(cell(1, CutCol::End), "00:02:00");
    type(split.segment->LabelStartTime, QStringLiteral("99:99:99"));
    EXPECT_EQ(split.segment->scrollStartTime->Value(), 500);
    EXPECT_EQ(split.segment->LabelStartTime->text(), "00:05:00");
    EXPECT_EQ(split.segment->scrollEndTime->Value(), 500);
    EXPECT_EQ(cell(1, CutCol::End), "00:05:00");

    // The end can never go below the start.
    type(split.segment->LabelStartTime, QStringLiteral("00:03:00"));
    EXPECT_EQ(split.segment->scrollEndTime->Min(), 300);
    EXPECT_EQ(split.segment->scrollEndTime->Value(), 500);  // an end above the start stays
    type(split.segment->LabelEndTime, QStringLiteral("00:01:00"));
    EXPECT_EQ(split.segment->scrollEndTime->Value(), 300);
    EXPECT_EQ(cell(1, CutCol::End), "00:03:00");
    EXPECT_DOUBLE_EQ(split.rows().row(1).endSeconds, 3.0);
}

// A typed time once counted only after Enter: after Tab or a click elsewhere the box showed the
// new time while the row kept the old one, and Start cut the old segment.
TEST_F(SegmentControls, LeavingATimeBoxCommitsOrRestoresIt) {
    split.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&split));
    clickRow(1);
    QLineEdit* start = split.segment->LabelStartTime;
    start->setFocus();
    ASSERT_TRUE(start->hasFocus());
    start->selectAll();
    QTest::keyClicks(start, QStringLiteral("0:2:0"));
    QTest::keyClick(start, Qt::Key_Tab);
    EXPECT_FALSE(start->hasFocus());
    EXPECT_DOUBLE_EQ(split.rows().row(1).startSeconds, 2.0);
    EXPECT_EQ(cell(1, CutCol::Start), "00:02:00");
    EXPECT_EQ(start->text(), "00:02:00");

    // Not a time: leaving the box puts the row's time back, so the box never shows another.
    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, QStringLiteral("1::2"));
    split.grid->setFocus();
    EXPECT_EQ(start->text(), "00:02:00");
    EXPECT_DOUBLE_EQ(split.rows().row(1).startSeconds, 2.0);
}

// The editor and the preview read the row's typed start and end, whatever its cells show.
TEST_F(SegmentControls, TheTypedRowCountsNotItsCellText) {
    ScriptedPrompt prompt;
    QStringList calls;
    split.previewPlayer.play = [&](const QString&, int position, int) { calls << QStringLiteral("play %1").arg(position); };
    split.previewPlayer.stop = [&] { calls << QStringLiteral("stop"); };
    clickRow(1);
    type(split.segment->LabelStartTime, QStringLiteral("0:1:5"));
    type(split.segment->LabelEndTime, QStringLiteral("0:3:50"));
    clickRow(2);
    split.grid->setCellText(1, CutCol::Start, QStringLiteral("00:04:00"));
    split.grid->setCellText(1, CutCol::End, QStringLiteral("not a time"));
    clickRow(1);
    EXPECT_EQ(split.segment->LabelStartTime->text(), "00:01:05");
    EXPECT_EQ(split.segment->LabelEndTime->text(), "00:03:50");
    EXPECT_EQ(split.segment->scrollStartTime->Value(), 105);
    EXPECT_EQ(split.segment->scrollEndTime->Value(), 350);
    EXPECT_EQ(cell(1, CutCol::Start), "00:01:05");  // the cells show the row again
    EXPECT_EQ(cell(1, CutCol::End), "00:03:50");

    split.grid->setCellText(1, CutCol::Start, QStringLiteral("00:04:00"));
    split.grid->setCellText(1, CutCol::End, QStringLiteral("00:00:00"));
    split.cmdCutPlay->click();
    EXPECT_EQ(calls, QStringList{"play 84"});  // 1.05 s of 5 s: nearest(1.05 × 400 / 5)
    split.previewTimerCode(QStringLiteral("00:03"));
    EXPECT_TRUE(split.segmentPreviewOn());
    split.previewTimerCode(QStringLiteral("00:04"));
    EXPECT_FALSE(split.segmentPreviewOn());
}

TEST_F(SegmentControls, NothingMovesWithoutASelectedRow) {
    type(split.segment->LabelStartTime, QStringLiteral("00:02:00"));
    EXPECT_EQ(cell(1, CutCol::Start), "00:00:00");
    EXPECT_EQ(cell(2, CutCol::Start), "00:00:00");
    EXPECT_EQ(split.segment->LabelStartTime->text(), "00:02:00");  // the box keeps what was typed
}

TEST_F(SegmentControls, HeldArrowStepsAboutTenHundredthsASecond) {
    clickRow(1);
    QTest::mousePress(split.segment->starttimeup, Qt::LeftButton);
    EXPECT_EQ(split.segment->stepDirection, "StartTimeUp");
    EXPECT_EQ(split.segment->scrollStartTime->Value(), 1);  // the immediate first step
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 1000) QTest::qWait(20);
    QTest::mouseRelease(split.segment->starttimeup, Qt::LeftButton);
    const int afterRelease = split.segment->scrollStartTime->Value();
    // Ten ticks in a second, give or take a loaded machine's late timer.
    EXPECT_GE(afterRelease, 6);
    EXPECT_LE(afterRelease, 12);
    EXPECT_EQ(cell(1, CutCol::Start), FormatTimeMsc(afterRelease / 100.0));
    QTest::qWait(300);
    EXPECT_EQ(split.segment->scrollStartTime->Value(), afterRelease);  // released: the timer is off
    EXPECT_FALSE(split.segment->cutTimer->isActive());

    // Down at zero stays at zero; the end arrow moves the end.
    type(split.segment->LabelStartTime, QStringLiteral("00:00:00"));
    QTest::mouseClick(split.segment->starttimedown, Qt::LeftButton);
    EXPECT_EQ(split.segment->scrollStartTime->Value(), 0);
    QTest::mouseClick(split.segment->endtimedown, Qt::LeftButton);
    EXPECT_EQ(split.segment->scrollEndTime->Value(), 499);
    EXPECT_EQ(cell(1, CutCol::End), "00:04:99");
}

TEST_F(SegmentControls, PreviewPlaysFromTheStartAndStopsPastTheEnd) {
    ScriptedPrompt prompt;
    QStringList calls;
    split.previewPlayer.play = [&](const QString& path, int position, int of) {
        calls << QStringLiteral("play %1 %2/%3").arg(GetFileName(path)).arg(position).arg(of);
    };
    split.previewPlayer.stop = [&] { calls << QStringLiteral("stop"); };
    split.previewPlayer.release = [&] { calls << QStringLiteral("release"); };

    split.cmdCutPlay->click();
    EXPECT_EQ(prompt.texts(), QStringList{"You must select a mp3 file to play its segment!"});
    EXPECT_TRUE(calls.isEmpty());

    clickRow(1);
    type(split.segment->LabelStartTime, QStringLiteral("00:03:00"));
    type(split.segment->LabelEndTime, QStringLiteral("00:03:50"));
    split.cmdCutPlay->click();
    // 3 s of a 5 s file: seek to nearest(3 × 400 / 5) = 240 of 400.
    EXPECT_EQ(calls, QStringList{"play five.mp3 240/400"});
    EXPECT_TRUE(split.segmentPreviewOn());
    EXPECT_FALSE(split.labelPlayTimer->isHidden());
    split.previewTimerCode(QStringLiteral("00:03"));
    EXPECT_EQ(split.labelPlayTimer->text(), "00:03");
    EXPECT_TRUE(split.segmentPreviewOn());
    split.previewTimerCode(QStringLiteral("00:04"));
    EXPECT_FALSE(split.segmentPreviewOn());
    EXPECT_EQ(calls, (QStringList{"play five.mp3 240/400", "stop", "release"}));
    EXPECT_TRUE(split.labelPlayTimer->isHidden());

    // Any edit stops a playing preview; the end of the file releases the player.
    split.cmdCutPlay->click();
    type(split.segment->LabelEndTime, QStringLiteral("00:04:00"));
    EXPECT_FALSE(split.segmentPreviewOn());
    split.cmdCutPlay->click();
    calls.clear();
    split.previewStateEvent(QStringLiteral("EOF"));
    EXPECT_EQ(calls, QStringList{"release"});
    EXPECT_FALSE(split.segmentPreviewOn());
    EXPECT_TRUE(split.labelPlayTimer->isHidden());
}

// The waveform over a row: shown once read, kept for a reselect, markers tied to the row.
class WaveformArea : public SegmentControls {
protected:
    WaveformView* view() const { return split.segment->waveform; }
    // Waits until the waveform of the selected row is shown.
    bool waitForWaveform() { return QTest::qWaitFor([&] { return view()->peaks() != nullptr; }, 20000); }
    QPoint at(double seconds) const { return QPoint(int(std::lround(view()->xAt(seconds))), 20); }
};

TEST_F(WaveformArea, ReadsInTheBackgroundAndKeepsItForAReselect) {
    EXPECT_EQ(view()->message(), "Select a file of the list to see its waveform.");
    // Showing a row returns at once: the area says the waveform is coming.
    split.segment->showRow(1);
    EXPECT_EQ(view()->message(), QString::fromUtf8(SplitSegmentEditor::kReadingWaveform));
    EXPECT_TRUE(split.segment->waveforms->reading());
    ASSERT_TRUE(waitForWaveform());
    EXPECT_NEAR(view()->peaks()->seconds(), 5.0, 0.01);
    EXPECT_DOUBLE_EQ(view()->marker(WaveformView::Marker::End), 5.0);
    clickRow(2);  // the same file: shown at once, not read again
    EXPECT_NE(view()->peaks(), nullptr);
    EXPECT_TRUE(view()->message().isEmpty());
    EXPECT_EQ(split.segment->waveforms->readingsStarted(), 1);
}

TEST_F(WaveformArea, DraggingAMarkerMovesTheRowAndTheStartStopsAtTheEnd) {
    clickRow(1);
    ASSERT_TRUE(waitForWaveform());
    type(split.segment->LabelEndTime, QStringLiteral("00:04:00"));
    EXPECT_DOUBLE_EQ(view()->marker(WaveformView::Marker::End), 4.0);  // the box moves the marker

    QTest::mousePress(view(), Qt::LeftButton, {}, at(0.0));
    QTest::mouseMove(view(), at(2.0));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, at(2.0));
    const double start = split.rows().row(1).startSeconds;
    EXPECT_NEAR(start, 2.0, 0.02);  // a pixel is 5 s / 392
    EXPECT_EQ(cell(1, CutCol::Start), FormatTimeMsc(start));
    EXPECT_EQ(split.segment->LabelStartTime->text(), FormatTimeMsc(start));
    EXPECT_EQ(split.segment->scrollStartTime->Value(), int(std::lround(start * 100)));

    // Dragged past the end, the start stops at it; the end stays.
    QTest::mousePress(view(), Qt::LeftButton, {}, at(start));
    QTest::mouseMove(view(), at(4.8));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, at(4.8));
    EXPECT_DOUBLE_EQ(split.rows().row(1).startSeconds, 4.0);
    EXPECT_DOUBLE_EQ(split.rows().row(1).endSeconds, 4.0);

    // Left and Right step the marker last taken, a hundredth at a time.
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Left);
    QTest::keyClick(view(), Qt::Key_Left);
    EXPECT_DOUBLE_EQ(split.rows().row(1).startSeconds, 3.98);
    EXPECT_EQ(cell(1, CutCol::Start), "00:03:98");
    EXPECT_EQ(cell(2, CutCol::Start), "00:00:00");  // only the selected row
}

TEST_F(WaveformArea, AClickPreviewsFromThatPoint) {
    ScriptedPrompt prompt;
    QStringList calls;
    split.previewPlayer.play = [&](const QString&, int position, int of) { calls << QStringLiteral("play %1/%2").arg(position).arg(of); };
    split.previewPlayer.stop = [&] { calls << QStringLiteral("stop"); };
    clickRow(1);
    ASSERT_TRUE(waitForWaveform());
    type(split.segment->LabelEndTime, QStringLiteral("00:03:00"));
    const QPoint point = at(2.5);
    const double t = view()->timeAt(point.x());
    QTest::mouseClick(view(), Qt::LeftButton, {}, point);
    ASSERT_EQ(calls, QStringList{QStringLiteral("play %1/400").arg(std::lround(t * 400 / 5))});
    EXPECT_DOUBLE_EQ(split.rows().row(1).startSeconds, 0.0);  // a click moves no marker
    // Inside the segment the preview ends with it.
    split.previewTimerCode(QStringLiteral("00:04"));
    EXPECT_FALSE(split.segmentPreviewOn());
    // From past the end it plays on.
    QTest::mouseClick(view(), Qt::LeftButton, {}, at(4.0));
    split.previewTimerCode(QStringLiteral("00:04"));
    EXPECT_TRUE(split.segmentPreviewOn());
}

TEST_F(WaveformArea, WheelZoomKeepsTheTimeUnderThePointer) {
    clickRow(1);
    ASSERT_TRUE(waitForWaveform());
    auto wheel = [&](int x, int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(x, 20), view()->mapToGlobal(QPointF(x, 20)), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view(), &event);
    };
    for (int x : {100, 300}) {
        const double before = view()->timeAt(x);
        wheel(x, 120, Qt::NoModifier);
        EXPECT_LT(view()->viewSeconds(), 5.0);
        EXPECT_NEAR(view()->timeAt(x), before, 1e-9) << x;
    }
    for (int i = 0; i < 30; ++i) wheel(200, 120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(view()->viewSeconds(), WaveformView::kShortestView);  // about a second at most
    const double first = view()->viewStart();
    wheel(200, -120, Qt::ShiftModifier);  // shift+wheel scrolls on
    EXPECT_NEAR(view()->viewStart(), first + 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(view()->viewSeconds(), WaveformView::kShortestView);
    for (int i = 0; i < 30; ++i) wheel(200, -120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(view()->viewSeconds(), view()->peaks()->seconds());  // the whole file at least
    EXPECT_DOUBLE_EQ(view()->viewStart(), 0.0);
}

TEST_F(WaveformArea, ADamagedFileShowsTheReason) {
    const QString junk = dir.filePath(QStringLiteral("damaged.mp3"));
    QFile out(junk);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(30000, '\x55'));
    out.close();
    split.addRow(junk);
    clickRow(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->message().startsWith("No waveform: "); }, 20000)) << view()->message().toStdString();
    EXPECT_TRUE(view()->message().contains(junk)) << view()->message().toStdString();
    EXPECT_EQ(view()->peaks(), nullptr);
    // Back on a good row its waveform comes back.
    clickRow(1);
    EXPECT_TRUE(waitForWaveform());
}

}  // namespace
