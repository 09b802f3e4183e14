// The panels' pop-ups driven with the real mouse (xdotool) under openbox:
// the brush texture picture and the colour mixer's pattern swatch open a
// grid that stays open after the opening click, picks a cell on a click or
// on a press-drag-release from the picture, and the brush library's blur
// slider starts from the value it shows.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

#include "../real_paint.h"
#include "controls/num_edit.h"
#include "controls/popup.h"
#include "controls/popup_slider.h"
#include "panels/brush_bar_qt.h"
#include "models/brush_library.h"
#include "panels/color_bar_qt.h"
#include "panels/color_mixer_qt.h"
#include "panels/dlg_brush_library_qt.h"
#include "panels/texture_picker_qt.h"
#include "panels/thumb_fill_wnd_qt.h"
#include "../test_paths.h"

namespace {

using realpaint::ButtonDown;
using realpaint::ButtonUp;
using realpaint::ClickAt;
using realpaint::MoveTo;
using realpaint::WaitUntil;

CPopup* OpenPopup() { return qobject_cast<CPopup*>(QApplication::activePopupWidget()); }

// The button has come up and the application has seen it.
bool ButtonsUp() { return QGuiApplication::mouseButtons() == Qt::NoButton; }

QPoint CellCentre(CThumbFillWnd* grid, int index)
{
    const CPoint o = grid->m_geometry.ImageOrigin(index);
    const CSize s = grid->m_geometry.image;
    return grid->viewport()->mapToGlobal(QPoint(o.x + s.cx / 2, o.y + s.cy / 2));
}

// Presses on a pop-up's opener, drags onto a cell of its grid and lets go there.
void DragOntoCell(QPoint opener, CThumbFillWnd* grid, int cell)
{
    MoveTo(opener);
    ButtonDown();
    ASSERT_TRUE(WaitUntil([] { return OpenPopup() != nullptr; }));
    MoveTo(CellCentre(grid, cell));
    ButtonUp();
    ASSERT_TRUE(WaitUntil([] { return !OpenPopup() && ButtonsUp(); }));
}

// Shows a panel as a floating window under the window manager.
void ShowFloating(QWidget& w, QPoint at)
{
    ASSERT_TRUE(realpaint::ShowTopLevel(w, at))
        << "the panel did not come up where Qt sees it: exposed " << w.windowHandle()->isExposed() << ", Qt "
        << w.geometry().x() << "," << w.geometry().y() << ", X " << realpaint::ScreenPosition(w.winId()).x() << ","
        << realpaint::ScreenPosition(w.winId()).y();
}

class PopupPick : public realpaint::WindowManagerTest {
protected:
    void TearDown() override
    {
        ButtonUp();
        if (CPopup* p = OpenPopup())
            p->Close(true, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A brush bar on its library page, floating at a screen point.
    void ShowBrushBar(QPoint at)
    {
        brushBar = std::make_unique<CBrushBar>(library, nullptr);
        brushBar->StartUp(build.filePath(QStringLiteral("Brushes")), build.filePath(QStringLiteral("BrushTexture")));
        brushBar->ShowLibraryPage(true);
        brushBar->resize(200, 260);
        ShowFloating(*brushBar, at);
    }
    const QDir build{QString::fromUtf8(testpaths::kBuildDir)};
    BrushLibrary library;
    std::unique_ptr<CBrushBar> brushBar;
};

TEST_F(PopupPick, BrushTexturePictureOpensAGridThatPicksOnClickAndOnDragRelease)
{
    ASSERT_NO_FATAL_FAILURE(ShowBrushBar({100, 100}));
    const BrushLibrary& lib = library;
    CDlgBrushLibrary* page = brushBar->m_pLibrary;
    CTextureWnd* picker = page->TexturePicker();
    CThumbFillWnd* grid = picker->Grid();
    ASSERT_GE(grid->GetCount(), 3);
    ASSERT_EQ(grid->m_nSelected, 0);
    const QPoint picture = page->mapToGlobal(CDlgBrushLibrary::kTexturePreview.center());

    // A click on the picture: the grid stays open after the release.
    ClickAt(picture);
    ASSERT_TRUE(WaitUntil([] { return OpenPopup() && ButtonsUp(); }, 10000)) << "the release closed the grid";
    EXPECT_EQ(OpenPopup()->Content(), picker);
    // A click on the second cell picks it and closes the grid.
    ClickAt(CellCentre(grid, 1));
    ASSERT_TRUE(WaitUntil([] { return !OpenPopup(); }));
    EXPECT_EQ(grid->m_nSelected, 1);
    EXPECT_EQ(lib.m_nTextureWidth, picker->m_imgTexture.width());
    const QImage second = picker->m_imgTexture;

    // Press on the picture, drag onto the third cell, release: that cell.
    ASSERT_NO_FATAL_FAILURE(DragOntoCell(picture, grid, 2));
    EXPECT_EQ(grid->m_nSelected, 2);
    EXPECT_NE(picker->m_imgTexture, second);

    // A press on the picture released over no window of the grid leaves it open.
    MoveTo(picture);
    ButtonDown();
    ASSERT_TRUE(WaitUntil([] { return OpenPopup() != nullptr; }));
    MoveTo(picture + QPoint(-60, -60));
    ButtonUp();
    ASSERT_TRUE(WaitUntil(ButtonsUp));
    EXPECT_NE(OpenPopup(), nullptr);
    EXPECT_EQ(grid->m_nSelected, 2);
}

TEST_F(PopupPick, MixerPatternSwatchOpensAGridThatPicksOnClickAndOnDragRelease)
{
    CColorBar box(nullptr);
    box.StartUp(build.filePath(QStringLiteral("Textures")),
                build.filePath(QStringLiteral("Swatch Libraries/Default.pal")));
    box.resize(220, 190);
    ASSERT_NO_FATAL_FAILURE(ShowFloating(box, {100, 100}));
    CDlgColorMixer* mixer = box.m_pMixer;
    CThumbFillWnd* grid = mixer->m_dlgTextures->Grid();
    ASSERT_GE(grid->GetCount(), 3);
    const Bitmap first = mixer->m_bmpPattern;
    QWidget* swatch = mixer->m_pPatternFrame;
    const QPoint at = swatch->mapToGlobal(swatch->rect().center());

    ClickAt(at);
    ASSERT_TRUE(WaitUntil([] { return OpenPopup() && ButtonsUp(); }, 10000)) << "the release closed the grid";
    EXPECT_EQ(OpenPopup()->Content(), mixer->m_dlgTextures);
    ClickAt(CellCentre(grid, 1));
    ASSERT_TRUE(WaitUntil([] { return !OpenPopup(); }));
    EXPECT_EQ(grid->m_nSelected, 1);
    const Bitmap second = mixer->m_bmpPattern;
    EXPECT_FALSE(second == first);

    ASSERT_NO_FATAL_FAILURE(DragOntoCell(at, grid, 2));
    EXPECT_EQ(grid->m_nSelected, 2);
    EXPECT_FALSE(mixer->m_bmpPattern == second);
}

// The last mouse move a widget has received, in screen coordinates.
class MoveWatch : public QObject {
public:
    explicit MoveWatch(QWidget* w) { w->installEventFilter(this); }
    QPoint last{-1, -1};

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseMove)
            last = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        return false;
    }
};

TEST_F(PopupPick, BlurSliderStartsFromTheValueItShows)
{
    ASSERT_NO_FATAL_FAILURE(ShowBrushBar({300, 100}));
    const BrushLibrary& lib = library;
    CDlgBrushLibrary* page = brushBar->m_pLibrary;
    QWidget* drop = page->Control(CDlgBrushLibrary::IDC_BLUR_DROP);
    ASSERT_NE(drop, nullptr);
    CPopupSlider* slider = page->BlurSlider();
    MoveWatch moves(slider);

    for (const int start : {0, 5, 10}) {
        // Pressed anywhere on the drop button, the slider shows the value and
        // a small first move keeps it.
        for (const QPoint within : {QPoint(3, 4), QPoint(10, 10)}) {
            SCOPED_TRACE(QStringLiteral("value %1, pressed at %2,%3").arg(start).arg(within.x()).arg(within.y()).toStdString());
            page->BlurEdit()->setText(QString::number(start));
            const QPoint press = drop->mapToGlobal(within);
            MoveTo(press);
            ButtonDown();
            ASSERT_TRUE(WaitUntil([] { return OpenPopup() != nullptr; }));
            EXPECT_EQ(slider->GetPos(), start);
            for (const QPoint step : {QPoint(1, 0), QPoint(2, 1)}) {
                MoveTo(press + step);
                ASSERT_TRUE(WaitUntil([&] { return moves.last == press + step; }));
                EXPECT_EQ(slider->GetPos(), start);
                EXPECT_EQ(lib.m_nBlur, start);
            }
            // Ten pixels a step: thirty pixels to the left are three steps down.
            const int want = std::max(0, start - 3);
            MoveTo(press + QPoint(-28, 1));
            ASSERT_TRUE(WaitUntil([&] { return moves.last == press + QPoint(-28, 1); }));
            EXPECT_EQ(slider->GetPos(), want);
            ButtonUp();
            ASSERT_TRUE(WaitUntil([] { return !OpenPopup() && ButtonsUp(); }));
            EXPECT_EQ(ReadLeadingInt(page->BlurEdit()->text().toStdString()), want);
            EXPECT_EQ(lib.m_nBlur, want);
        }
    }
}

} // namespace
