/*
 * Drives the picture brush page on two pictures made in memory, so no folder is read. The fixture
 * puts them in the grid and chooses the first; the tests then work the size edit, the slider and
 * the grid, and read the outcome from the brush that ThePictureBrush() returns. A new size reaches
 * that brush at once, but its scaled picture only after a pending rescale has run.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "controls/image_slider.h"
#include "image/app_state.h"
#include "panels/dlg_picture_brush_qt.h"

#include "../controls/wait_for.h"
#include "models/model_state.h"

namespace {

PictureBrush Solid(int frames, int w, int h, BYTE value)
{
    // The axes are half the width and height; the mask has one byte a pixel, the colour three.
    PictureBrush p;
    p.nFrames = frames;
    p.nWidth = w;
    p.nHeight = h;
    p.xAxis[0] = w / 2.0;
    p.yAxis[1] = h / 2.0;
    p.ppMask.assign(std::size_t(frames), std::vector<BYTE>(std::size_t(w) * h, 255));
    p.ppColor.assign(std::size_t(frames), std::vector<BYTE>(std::size_t(w) * h * 3, value));
    return p;
}

class PicturePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.resize(198, 162);
        page.m_pPictureWnd->SetPictures({Solid(3, 20, 20, 10), Solid(1, 30, 10, 200)});
        page.OnPictureChosen(0);
    }
    // Declared before the page, so both states exist when it is built and outlive it.
    ScopedAppState appState;
    ScopedModelState modelState;
    CDlgPictureBrush page;
};

} // namespace

TEST_F(PicturePage, SizeEditClampsTheSliderFollowsAndFocusOutRewrites)
{
    page.m_pSizeEdit->setText(QStringLiteral("250"));
    EXPECT_EQ(ThePictureBrush().m_nBrushSize, 200);
    EXPECT_EQ(page.m_pSlider->GetPos(), 200);
    EXPECT_TRUE(page.IsRescalePending());
    page.OnSizeEditKillFocus();
    EXPECT_EQ(page.m_pSizeEdit->text(), QStringLiteral(" 200 %"));
    page.m_pSizeEdit->setText(QStringLiteral("abc"));
    // Text without a number gives 10, not zero and not the old 200.
    EXPECT_EQ(ThePictureBrush().m_nBrushSize, 10);

    // The slider writes the edit; the rescale follows its timer.
    page.OnHScroll(60);
    EXPECT_EQ(page.m_pSizeEdit->text(), QStringLiteral("  60 %"));
    EXPECT_EQ(ThePictureBrush().m_nBrushSize, 60);
    // The old scaled picture is gone until the rescale ends.
    EXPECT_FALSE(ThePictureBrush().HasPicture());
    ASSERT_SOON(!page.IsRescalePending(), 5000);
    ASSERT_TRUE(ThePictureBrush().HasPicture());
    EXPECT_EQ(ThePictureBrush().Scaled()->nSize, 60);
    EXPECT_EQ(ThePictureBrush().Scaled()->nFrames, 3);
}

TEST_F(PicturePage, GridClicksChooseAndEveryRepaintRestartsTheFrames)
{
    CPictureWnd& grid = *page.m_pPictureWnd;
    EXPECT_EQ(grid.IndexAt({5, 5}), 0);
    EXPECT_EQ(grid.IndexAt({40, 5}), 1);
    EXPECT_EQ(grid.IndexAt({75, 5}), -1); // beyond the last picture
    EXPECT_EQ(grid.IndexAt({5, 40}), -1); // below the last row
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_EQ(grid.m_nSelected, 1);
    EXPECT_EQ(ThePictureBrush().m_nCurrentPicture, 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(75, 5));
    EXPECT_EQ(grid.m_nSelected, 1);

    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Neither picture has a frame 5, so the 0 below must come from a repaint.
    g_nPictureFrame() = 5;
    grid.viewport()->repaint();
    ASSERT_SOON(g_nPictureFrame() == 0, 5000);
    EXPECT_EQ(ThePictureBrush().m_nCurrentPicture, 1);
}
