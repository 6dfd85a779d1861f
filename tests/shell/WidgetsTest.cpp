#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QHeaderView>
#include <QVBoxLayout>

#include "DefaultFont.h"
#include "DrawProgress.h"
#include "FilePicker.h"
#include "MessageBoxPrompt.h"
#include "ModalDriver.h"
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

namespace {

// A shown grid of `rows` one-column rows.
void fillGrid(vbalGrid& grid, int rows) {
    grid.AddColumn(QStringLiteral("Name"), QStringLiteral("Name"), 100);
    for (int i = 1; i <= rows; ++i) grid.AddRow(QString::number(i), {QStringLiteral("row %1").arg(i)});
    grid.resize(200, 400);
    grid.show();
}

void clickRow(vbalGrid& grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect cell = grid.visualRect(grid.model()->index(row - 1, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, cell.center());
}

}  // namespace

// The lists once kept one selected row: Shift and Ctrl with clicks and keys select several,
// and the reported row is the focus row while it is selected.
TEST(KeyedGrid, ShiftAndCtrlSelectSeveralRows) {
    vbalGrid grid;
    grid.allowManyRows();
    fillGrid(grid, 12);
    QList<int> reported;
    QObject::connect(&grid, &vbalGrid::rowSelected, [&](int row) { reported << row; });

    clickRow(grid, 2);
    clickRow(grid, 5, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{2, 3, 4, 5}));
    EXPECT_EQ(grid.SelectedRow(), 5);
    clickRow(grid, 8, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{2, 3, 4, 5, 8}));
    EXPECT_EQ(grid.SelectedRow(), 8);
    // Ctrl on a selected row takes it out; the first selected row is then the reported one.
    clickRow(grid, 3, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{2, 4, 5, 8}));
    EXPECT_EQ(grid.SelectedRow(), 2);
    EXPECT_EQ(reported, (QList<int>{2, 5, 8, 2}));

    // Shift with the arrows, End and Home extends from where the keys started.
    clickRow(grid, 6);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{6, 7, 8}));
    EXPECT_EQ(grid.SelectedRow(), 8);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{6, 7, 8, 9, 10, 11, 12}));
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(grid.SelectedRow(), 1);
    // A key without Shift selects one row again.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{2}));

    // The program selects several rows with the focus on one of them, without a report.
    reported.clear();
    grid.setSelectedRows({9, 4, 30, 7}, 7);
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{4, 7, 9}));
    EXPECT_EQ(grid.SelectedRow(), 7);
    EXPECT_TRUE(reported.isEmpty());
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{7, 8}));
}

// Lists that did not ask for several rows keep one.
TEST(KeyedGrid, ShiftClickSelectsOneRowUnlessAllowed) {
    vbalGrid grid;
    fillGrid(grid, 6);
    clickRow(grid, 2);
    clickRow(grid, 5, Qt::ShiftModifier);
    clickRow(grid, 3, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedRows().size(), 1);
}

// Error boxes with a short text were as narrow as the text, and the window manager cut their
// title ("Tarnwick — Sonivex"): the box is as wide as its title with the title bar's buttons.
TEST(MessageBoxes, AreWideEnoughForTheirTitle) {
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Sonivex"));
    MessageBoxPrompt boxes;
    Prompt* previous = Prompt::install(&boxes);
    int width = 0;
    QString title;
    QFont font;
    test::whenModalOpens([&](QDialog* box) {
        width = box->width();
        title = box->windowTitle();
        font = box->font();
        box->accept();
    });
    ask(QStringLiteral("Failed."), PromptIcon::Critical, PromptButtons::Ok, QStringLiteral("Tarnwick"));
    Prompt::install(previous);
    QGuiApplication::setApplicationDisplayName(program);

    EXPECT_EQ(title, "Tarnwick");
    EXPECT_EQ(ShownWindowTitle(title), QStringLiteral("Tarnwick \u2014 Sonivex"));
    QFont bold = font;
    bold.setBold(true);
    // The title's text in bold and room for the window manager's icon and three buttons.
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(ShownWindowTitle(title)) + 100);
    EXPECT_GE(width, WidthForTitle(title, font));
}

// The add-files dialog's detail view used about 60 % of its width and cut the size column:
// the columns fill the width and the size column fits its texts.
TEST(FilePicker, DetailColumnsFillTheWidth) {
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("a rather long name of a song.mp3")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(123456, 'x'));  // "120.56 KiB"
    big.close();
    QFile small(dir.filePath(QStringLiteral("b.mp3")));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("x");
    small.close();

    FilePickRequest request;
    request.filter = QStringLiteral("MP3 Files (*.MP3)|*.MP3");
    request.startFolder = dir.path();
    request.preview = [](const QString&) { return QStringLiteral("information"); };
    int used = 0, wide = 0, sizeColumn = 0, sizeNeeded = 0, rows = 0, listRight = 0, dialogWidth = 0,
        previewWidth = 0, nameColumn = 0;
    test::whenModalOpens([&](QDialog* dialog) {
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (view) {
            // The folder is read in the background.
            (void)QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 2; }, 3000);
            QTest::qWait(50);
            rows = view->model()->rowCount(view->rootIndex());
            used = view->header()->length();
            wide = view->viewport()->width();
            sizeColumn = view->header()->sectionSize(1);
            nameColumn = view->header()->sectionSize(0);
            // The widest size text with the cell's margins.
            sizeNeeded = view->header()->sectionSizeHint(1);
            for (int r = 0; r < rows; ++r) {
                const QString text = view->model()->index(r, 1, view->rootIndex()).data().toString();
                sizeNeeded = qMax(sizeNeeded, view->fontMetrics().horizontalAdvance(text) + 6);
            }
            listRight = view->mapTo(dialog, QPoint(view->width(), 0)).x();
        }
        dialogWidth = dialog->width();
        if (auto* preview = dialog->findChild<QWidget*>(QStringLiteral("filePreview"))) previewWidth = preview->width();
        dialog->reject();
    });
    EXPECT_FALSE(PickFiles(request).accepted);
    ASSERT_EQ(rows, 2);
    EXPECT_GE(used, wide - 2);
    EXPECT_LE(used, wide);
    EXPECT_GE(sizeColumn, sizeNeeded);
    // The names keep a good part of the list.
    EXPECT_GE(nameColumn, wide / 3);
    // The list reaches the information column, which keeps to its own width.
    EXPECT_GT(previewWidth, 0);
    EXPECT_LE(previewWidth, 260);
    EXPECT_GE(listRight, dialogWidth - previewWidth - 60);
}
