#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "DefaultFont.h"
#include "DrawProgress.h"
#include "MessageBoxPrompt.h"
#include "ScriptedPrompt.h"
#include "vbalGrid.h"

using namespace sonivex;

namespace {
const QColor kBar(16, 80, 128);

int filledColumns(const QImage& img, int row) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x) {
        if (QColor(img.pixel(x, row)) == kBar) ++n;
    }
    return n;
}
}  // namespace

TEST(DrawProgress, HalfBarWithCentredInvertedText) {
    QImage area(200, 20, QImage::Format_RGB32);
    DrawProgress(area, 50, kBar);
    // Row 0 lies above the text: the bar covers exactly the left 100 columns.
    EXPECT_EQ(filledColumns(area, 0), 100);
    EXPECT_EQ(QColor(area.pixel(99, 0)), kBar);
    EXPECT_EQ(QColor(area.pixel(100, 0)), QColor(Qt::white));

    // "50%" is centred; inside the bar its ink is white, outside it is the bar colour.
    const QFontMetrics fm(QPainter(&area).font());
    const int tw = fm.horizontalAdvance("50%");
    const int x = static_cast<int>(std::lround(100 - tw / 2.0));
    int whiteInk = 0, colourInk = 0;
    for (int y = 0; y < 20; ++y) {
        for (int px = x; px < x + tw; ++px) {
            const QColor c(area.pixel(px, y));
            if (px < 100 && c == QColor(Qt::white)) ++whiteInk;
            if (px >= 100 && c != QColor(Qt::white)) ++colourInk;
        }
    }
    EXPECT_GT(whiteInk, 0);
    EXPECT_GT(colourInk, 0);
}

TEST(DrawProgress, ZeroFillsNothingAndFullFillsAll) {
    QImage area(120, 18, QImage::Format_RGB32);
    DrawProgress(area, 0, kBar);
    EXPECT_EQ(filledColumns(area, 0), 0);
    DrawProgress(area, 100, kBar);
    EXPECT_EQ(filledColumns(area, 0), 120);
}

TEST(ApplyDefaultFont, SmallerSameFontKeepsItsSize) {
    QWidget window;
    auto* small = new QLabel("small", &window);
    small->setFont(QFont("Arial", 7));
    auto* large = new QLabel("large", &window);
    large->setFont(QFont("Arial", 14));
    auto* other = new QLabel("other", &window);
    other->setFont(QFont("DejaVu Serif", 6));
    ApplyDefaultFont(&window);
    EXPECT_EQ(window.font().family(), "Arial");
    EXPECT_EQ(window.font().pointSize(), 9);
    EXPECT_EQ(small->font().pointSize(), 7);
    EXPECT_EQ(large->font().pointSize(), 9);
    EXPECT_EQ(other->font().pointSize(), 9);
    EXPECT_EQ(other->font().family(), "Arial");
    EXPECT_FALSE(large->font().bold());
}

TEST(ScriptedPrompt, RecordsQuestionsAndAnswersInOrder) {
    test::ScriptedPrompt prompt;
    prompt.answer(PromptAnswer::No).answer(PromptAnswer::Cancel);
    EXPECT_EQ(ask("Overwrite?", PromptIcon::Question, PromptButtons::YesNoCancel), PromptAnswer::No);
    EXPECT_EQ(ask("Stop?", PromptIcon::Question, PromptButtons::YesNo), PromptAnswer::Cancel);
    ShowLinkMessage("No drive", "Click here for more information", "https://example.org/cd");
    ASSERT_EQ(prompt.asked.size(), 3);
    EXPECT_EQ(prompt.asked[2].title, "Sonivex Message");
    EXPECT_EQ(prompt.asked[2].linkCaption, "Click here for more information");
    EXPECT_THROW(ask("Unscripted?", PromptIcon::Question, PromptButtons::YesNo), std::logic_error);
}

// Home and End once did nothing in the lists: they go to the first and the last row, as the
// user's keys, so the row's selection is reported.
TEST(KeyedGrid, HomeAndEndGoToTheFirstAndLastRow) {
    vbalGrid grid;
    grid.AddColumn(QStringLiteral("Name"), QStringLiteral("Name"), 100);
    for (int i = 1; i <= 30; ++i) grid.AddRow(QString::number(i), {QStringLiteral("row %1").arg(i)});
    grid.resize(200, 120);
    grid.show();
    QList<int> reported;
    QObject::connect(&grid, &vbalGrid::rowSelected, [&](int row) { reported << row; });
    grid.setSelectedRow(5);
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.SelectedRow(), 30);
    QTest::keyClick(&grid, Qt::Key_Home);
    EXPECT_EQ(grid.SelectedRow(), 1);
    EXPECT_EQ(reported, (QList<int>{30, 1}));
}
