// Images from outside a file open as new documents: a ready picture becomes
// an untitled, modified RGB document whose first edit can be undone, and the
// History panel shows its first row.
#include <QListWidget>

#include "app/app_image_sources.h"
#include "app/history_bar.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "shell_fixture.h"

class ImageSourcesTest : public ShellTest {};

TEST_F(ImageSourcesTest, ReadyBitmapOpensAsRgbDocumentWithOneUndoableStep)
{
    MakeFrame();
    Bitmap bmp;
    ASSERT_EQ(bmp.Create(5, 3, 32), BITMAP_SUCCESS);
    bmp.PutPixelColor(1, 2, RGB(10, 20, 30));
    CPaintDoc* doc = OpenBitmapAsDocument(std::move(bmp));
    ASSERT_NE(doc, nullptr);
    CPaintImage* image = doc->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->CheckInvariants(), "");
    EXPECT_EQ(image->m_bmpDisplay.GetBitsPerPixel(), 24);
    EXPECT_EQ(image->m_nWidth, 5);
    EXPECT_EQ(image->m_nColorMode, 4);
    EXPECT_EQ(g_nImageColors, 16777216u) << "never counted as indexed";
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(1, 2), RGB(10, 20, 30));
    EXPECT_EQ(image->GetHistoryCodes(), std::vector<int>{2});
    EXPECT_EQ(image->m_nHistoryIndex, 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(theApp.m_bCreateBlank);
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    EXPECT_EQ(frame->m_wndHistoryBox.Dialog()->List()->count(), 1) << "the panel follows the new image";

    // The first edit is undoable.
    ASSERT_TRUE(SaveUndoRect(image, 0, 0, 5, 3, 21));
    image->m_bmpDisplay.PutPixelColor(1, 2, RGB(255, 0, 0));
    EXPECT_EQ(frame->m_wndHistoryBox.Dialog()->List()->count(), 2);
    ASSERT_TRUE(UndoLastStep(image));
    EXPECT_EQ(image->m_bmpDisplay.GetPixelColor(1, 2), RGB(10, 20, 30));
}

TEST_F(ImageSourcesTest, NothingOpensForAnEmptyBitmap)
{
    MakeFrame();
    EXPECT_EQ(OpenBitmapAsDocument(Bitmap()), nullptr);
    EXPECT_TRUE(theApp.m_pDocManager->Documents().empty());
    EXPECT_FALSE(theApp.m_bCreateBlank);
}
