#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/percent_progress.h"
#include "controls/splitter_bar.h"

TEST(PercentProgress, FilledWidthAndLabel)
{
    struct {
        int pos, lo, hi, width, filled;
        const char* label;
    } cases[] = {
        {2, 0, 3, 300, 200, "66%"},  {0, 0, 100, 200, 0, "0%"},   {100, 0, 100, 200, 200, "100%"},
        {150, 0, 100, 200, 200, "150%"}, // outside the range: the bar stays inside, the text as computed
        {-10, 0, 100, 200, 0, "-10%"},   {5, 5, 5, 200, 0, "0%"}, // empty range: nothing filled
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressFilledWidth(c.pos, c.lo, c.hi, c.width), c.filled) << c.pos;
        EXPECT_EQ(ProgressLabel(QString(), c.pos, c.lo, c.hi), QString::fromLatin1(c.label)) << c.pos;
    }
    EXPECT_EQ(ProgressLabel(QStringLiteral("33% 진행 중 입니다."), 1, 0, 3), QStringLiteral("33% 진행 중 입니다."));
}

TEST(PercentProgress, MessagesReturnPreviousValuesAndRepaintOnWidthChange)
{
    CPercentProgressCtrl bar;
    bar.resize(100, 19);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.SetRange(0, 70000);
    EXPECT_EQ(bar.GetRange(false), 4464); // 16-bit words
    bar.SetRange32(0, 1000);
    EXPECT_EQ(bar.SetPos(10), 0);
    EXPECT_EQ(bar.StepIt(), 10);
    EXPECT_EQ(bar.GetPos(), 11);
    EXPECT_EQ(bar.DeltaPos(5), 11);
    EXPECT_EQ(bar.SetStep(7), 1);
    EXPECT_EQ(bar.SetBarColor(RGB(1, 2, 3)), CPercentProgressCtrl::kDefault);
    EXPECT_EQ(bar.SetBarColor(CPercentProgressCtrl::kDefault), RGB(1, 2, 3));

    bar.SetPos(0);
    QApplication::processEvents();
    const int before = bar.m_nPaints;
    bar.SetPos(5); // 100 * 5 / 1000 = 0 pixels: the same width, no repaint
    EXPECT_EQ(bar.m_nPaints, before);
    bar.SetPos(500);
    EXPECT_GT(bar.m_nPaints, before);

    // the text reads in the other colour on each side of the edge
    bar.SetBarColor(RGB(0, 0, 255));
    bar.SetBackColor(RGB(255, 255, 255));
    bar.SetWindowText(QStringLiteral("████"));
    const QImage shot = bar.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(shot.pixel(97, 2)), QColor(255, 255, 255));
    bool whiteOnBlue = false, blueOnWhite = false;
    for (int x = 0; x < 100; ++x) {
        const QColor c(shot.pixel(x, 9));
        whiteOnBlue |= x < 50 && c == QColor(255, 255, 255);
        blueOnWhite |= x >= 50 && c == QColor(0, 0, 255);
    }
    EXPECT_TRUE(whiteOnBlue);
    EXPECT_TRUE(blueOnWhite);
}

TEST(SplitterBar, LimitsDragAndRelayout)
{
    // no room: a tree of 60 with minimum 50 on both sides of a 100-wide parent
    EXPECT_FALSE(ComputeSplitterLimits(0, 100, {{0, 60}}, {{64, 100}}, 50, 50).room);
    const SplitterLimits l = ComputeSplitterLimits(0, 600, {{10, 200}}, {{204, 590}}, 50, 50);
    EXPECT_EQ(l.low, 60);   // the tree's left + 50
    EXPECT_EQ(l.high, 540); // the grid's right - 50

    QWidget parent;
    parent.resize(600, 300);
    auto* tree = new QWidget(&parent);
    tree->setObjectName(QStringLiteral("1331"));
    tree->setGeometry(10, 0, 190, 300);
    auto* grid = new QWidget(&parent);
    grid->setObjectName(QStringLiteral("1334"));
    grid->setGeometry(205, 0, 385, 300);
    auto* bar = new CXSplitterBar(&parent);
    bar->BindToStatic(&parent, 1333);
    bar->setGeometry(200, 0, 4, 300);
    bar->SetMinSizes(50, 50);
    bar->AddLeftControl(1331);
    bar->AddRightControl(1334);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    // a release where it was pressed changes nothing
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 100));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(2, 100));
    EXPECT_EQ(bar->x(), 200);
    // 30 to the right, then Escape: the bar stays moved by 30
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(32, 100), bar->mapToGlobal(QPointF(32, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_EQ(bar->x(), 230);
    EXPECT_EQ(tree->geometry().right() + 1, 229); // ends one pixel before the bar
    EXPECT_EQ(grid->x(), 235);                   // starts one pixel after it
    EXPECT_EQ(grid->geometry().right(), 589);
    // far to the left: held at the tree's left + 50
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 100));
    QMouseEvent far(QEvent::MouseMove, QPointF(-500, 100), bar->mapToGlobal(QPointF(-500, 100)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &far);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(-500, 100));
    EXPECT_EQ(bar->x(), 60);
}
