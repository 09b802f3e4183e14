// The Edit and Image menus' rotate, flip, clear, cut, copy and paste items
// in the real main frame, each undone from the menu; the gradient editor
// opened from the Edit menu; the internal clipboard
// is the frame's and feeds the New Image proposal; a PNG dropped on the
// frame opens as a document.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "app/child_frame.h"
#include "controls/gradient_option_panel.h"
#include "image/global_colors.h"
#include "image/history_code.h"
#include "image/image_commands.h"
#include "image/paint_image.h"
#include "menu_item.h"
#include "next_dialog.h"
#include "panels/gradient_editor_qt.h"
#include "shell_fixture.h"
#include "view/paint_view.h"
#include "view/ruler_bar.h"
#include "view/view_shell_hooks.h"

namespace {

// Runs main-frame commands by their IDs and checks what they leave behind in the image, its
// history, the window caption, the clipboard, the guides or the gradient panel. The tests build a
// frame first, and OpenBlank adds a document whose pixels are known, so a change can be seen by
// comparing bitmaps. Run goes through the frame's menu; the ruler test instead calls the child
// frame and emits the ruler bars' signals. Dialogs are answered by handlers installed before the
// command that opens them.
class EditMenuTest : public ShellTest {
protected:
    CPaintImage* OpenBlank(int w, int h)
    {
        MakeFrame();
        CPaintDoc* doc = NewBlankDocument(w, h);
        EXPECT_NE(doc, nullptr);
        CPaintImage* img = doc ? doc->GetImage() : nullptr;
        if (img) {
            // Red grows with x and green with y, so in a 6x4 picture no two pixels match: (0,0) is
            // RGB(0, 0, 7) and (5,3) is RGB(100, 60, 7). A flip or half turn, which keeps the
            // size, therefore still changes the bitmap. The products fit in a byte only up to
            // index 12.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    img->m_bmpDisplay.PutPixelColor(y, x, RGB(x * 20, y * 20, 7));
            // The pattern was written straight into the display bitmap, so the base bitmap has to
            // be brought level by hand.
            img->m_bmpBase.Copy(img->m_bmpDisplay);
            img->StartHistory(UNDO_NEW_IMAGE); // the blank placeholder has none of its own
        }
        return img;
    }
    bool Run(UINT id) { return RunMenuItem(*frame, id); }
};

} // namespace

TEST_F(EditMenuTest, RotateFlipAndEditItemsWorkWithUndo)
{
    CPaintImage* img = OpenBlank(6, 4);
    ASSERT_NE(img, nullptr);
    // Each pass undoes its own command, so the next item starts from the same 6x4 pattern again.
    for (UINT id : {ID_IMAGE_ROTATE_LEFT, ID_IMAGE_ROTATE_RIGHT, ID_IMAGE_ROTATE_180, ID_IMAGE_FLIP_HORZ,
                    ID_IMAGE_FLIP_VERT, ID_EDIT_ERASE, ID_EDIT_CUT}) {
        SCOPED_TRACE(id);
        const Bitmap before = img->m_bmpDisplay;
        ASSERT_TRUE(Run(id));
        EXPECT_FALSE(img->m_bmpDisplay == before);
        ASSERT_TRUE(Run(ID_EDIT_UNDO)) << ::testing::PrintToString(img->GetHistoryCodes());
        EXPECT_TRUE(img->m_bmpDisplay == before);
    }
    // The caption follows a quarter turn.
    ASSERT_TRUE(Run(ID_IMAGE_ROTATE_RIGHT));
    // This turn is not undone: 6x4 stays 4x6 for the clipboard checks below.
    EXPECT_TRUE(frame->MDIGetActive()->windowTitle().contains("4x6")) << frame->MDIGetActive()->windowTitle().toStdString();

    // Copy fills the frame's clipboard and the New Image proposal.
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    EXPECT_TRUE(frame->m_bClipFull);
    // Nothing is selected, so the copy takes the whole turned picture, 4 wide and 6 high.
    EXPECT_EQ(frame->m_bmpClip.GetWidth(), 4);
    EXPECT_EQ(theApp.m_settings.m_nImageWidth, 4);
    EXPECT_EQ(theApp.m_settings.m_nImageHeight, 6);
    ASSERT_TRUE(Run(ID_EDIT_PASTE_INTO));
    EXPECT_TRUE(img->HasFloatingSelection());
    EXPECT_EQ(img->GetHistoryCodes().back(), UNDO_PASTE);
}

TEST_F(EditMenuTest, CaptionFollowsResizeAndItsUndo)
{
    CPaintImage* img = OpenBlank(6, 4);
    ASSERT_NE(img, nullptr);
    const auto caption = [&] { return frame->MDIGetActive()->windowTitle().toStdString(); };
    // The resize is called directly, not from a menu, so the caption has to follow the image
    // itself.
    ASSERT_EQ(imagecmd::ResizeImage(*img, 12, 8, SIZE_BICUBIC), imagecmd::CMD_DONE);
    // The leading space keeps a longer number, such as 112x8, from matching.
    EXPECT_NE(caption().find(" 12x8"), std::string::npos) << caption();
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_NE(caption().find(" 6x4"), std::string::npos) << caption();
    ASSERT_TRUE(Run(ID_EDIT_REDO));
    EXPECT_NE(caption().find(" 12x8"), std::string::npos) << caption();
}

TEST_F(EditMenuTest, PasteIntoIsOffUntilSomethingIsCopied)
{
    ASSERT_NE(OpenBlank(3, 3), nullptr);
    QAction* paste = MenuItem(*frame, ID_EDIT_PASTE_INTO);
    ASSERT_NE(paste, nullptr);
    EXPECT_FALSE(paste->isEnabled());
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    paste = MenuItem(*frame, ID_EDIT_PASTE_INTO);
    EXPECT_TRUE(paste->isEnabled());
}

TEST_F(EditMenuTest, RulerMenuCommandsReachTheChildFrame)
{
    ASSERT_NE(OpenBlank(40, 30), nullptr);
    CChildFrame* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    // The command toggles: this call shows the rulers, and the same one at the end hides them.
    child->OnCommand(ID_VIEW_RULER);
    auto* top = qobject_cast<CRulerBar*>(child->m_pRulerTop);
    auto* left = qobject_cast<CRulerBar*>(child->m_pRulerLeft);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(top->m_crGuide, RGB(0, 128, 255));
    CPaintDoc* doc = child->GetDocument();
    doc->m_guidesHorz = {5, 9};
    emit top->rulerClicked(false);
    // Set after the click signal, so that the delete acts on index 0: {5, 9} becomes {9}.
    doc->m_posSelectedGuide = 0;
    emit top->menuCommand(ID_RULER_DELETE_GUIDE);
    EXPECT_EQ(doc->m_guidesHorz, GuideList{9});
    // Takes the place of the colour dialog and answers at once.
    CChildFrame::s_pickColor = [](const QColor&) { return QColor(1, 2, 3); };
    emit left->menuCommand(ID_RULER_GUIDE_COLOR);
    // The command came from the left ruler, yet both must take the colour.
    EXPECT_EQ(top->m_crGuide, RGB(1, 2, 3));
    EXPECT_EQ(left->m_crGuide, RGB(1, 2, 3));
    emit left->menuCommand(ID_RULER_CLEAR_GUIDES);
    EXPECT_TRUE(doc->m_guidesHorz.empty());
    // Hidden rulers still leave the guides drawn.
    child->OnCommand(ID_VIEW_RULER);
    COLORREF c = 0;
    EXPECT_TRUE(CurrentViewShellHooks().GetGuideColor(child->GetActiveView(), &c));
}

TEST_F(EditMenuTest, PngDroppedOnTheFrameOpensAsADocument)
{
    // No document is opened here, so an active child afterwards can only come from the drop.
    MakeFrame();
    QImage png(7, 5, QImage::Format_RGB32);
    png.fill(QColor(10, 200, 30));
    const QString path = Path("dropped.png");
    ASSERT_TRUE(png.save(path));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    CChildFrame* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    CPaintImage* img = child->GetDocument()->GetImage();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->m_nWidth, 7);
    EXPECT_EQ(img->m_bmpDisplay.GetPixelColor(2, 3), RGB(10, 200, 30));
}

// 편집 > 그레디언트 편집 opens the gradient editor on the gradient tool's
// gradient: Cancel changes nothing; OK gives the tool the edited gradient and
// the panel's 사용자 정의 colours, so that the tool draws it.
TEST_F(EditMenuTest, GradientEditItemOpensTheEditorOnTheToolsGradient)
{
    ASSERT_NE(OpenBlank(6, 4), nullptr);
    CDlgGradientOpt* panel = frame->m_wndOptionBar.m_pGradientOpt;
    ASSERT_NE(panel, nullptr);
    // Holding the pointer keeps the old gradient alive, so comparing addresses below is reliable.
    const std::shared_ptr<Gradient> before = panel->m_pGradient;
    const int mode = panel->ColorMode();
    // Mode 3 is what OK must set; starting in it would make the last check meaningless.
    ASSERT_NE(mode, 3);

    int shown = 0;
    OnNextDialog<CDlgGradientEditor>([&](CDlgGradientEditor& dlg) {
        ++shown;
        dlg.reject();
    });
    ASSERT_TRUE(Run(ID_EDIT_GRADIENT));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(panel->m_pGradient, before);
    EXPECT_EQ(panel->ColorMode(), mode);

    std::shared_ptr<const Gradient> edited;
    OnNextDialog<CDlgGradientEditor>([&](CDlgGradientEditor& dlg) {
        ++shown;
        // Taken before accept, to check that the panel receives this very object and not an equal
        // copy.
        edited = dlg.Model().CurrentPtr();
        dlg.accept();
    });
    ASSERT_TRUE(Run(ID_EDIT_GRADIENT));
    EXPECT_EQ(shown, 2);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(panel->m_pGradient, edited);
    EXPECT_EQ(panel->ColorMode(), 3);
}
