// The brush box on a real X server with the brush sets, textures and picture
// brushes the build generated: both pages shown and photographed. Screenshots
// go where ShotPath says.
#include <QAction>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "panels/brush_bar_qt.h"
#include "panels/brush_gallery_qt.h"
#include "models/brush_library.h"
#include "models/thumb_grid.h"
#include "panels/dlg_brush_library_qt.h"
#include "panels/dlg_picture_brush_qt.h"
#include "platform/message_sink.h"

#include "../controls/wait_for.h"
#include "../real_paint.h"
#include "../test_paths.h"

namespace {

// How many pixels of a part of the picture are dark (ink, not background).
int DarkPixels(const QImage& shot, const QRect& part)
{
    int dark = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 80;
    return dark;
}

// The brush box docked in frame with the brush sets and textures the build generated.
void DockWithTheBuildsBrushes(QMainWindow& frame, CBrushBar& bar)
{
    const QDir build(QString::fromUtf8(testpaths::kBuildDir));
    frame.resize(400, 300);
    frame.setCentralWidget(new QWidget);
    frame.addDockWidget(Qt::RightDockWidgetArea, &bar);
    bar.StartUp(build.filePath(QStringLiteral("Brushes")), build.filePath(QStringLiteral("BrushTexture")));
}

} // namespace

TEST(BrushBoxOnScreen, BothPagesShowWhatTheBuildGenerated)
{
    const QDir build(QString::fromUtf8(testpaths::kBuildDir));
    BrushLibrary lib;
    QMainWindow frame;
    CBrushBar bar(lib, &frame);
    DockWithTheBuildsBrushes(frame, bar);
    bar.m_pPictures->LoadPictures(build.filePath(QStringLiteral("BrushPicture")).toStdString());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // floating, at the size the frame gives it
    bar.setFloating(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_TRUE(realpaint::ResizeTopLevel(bar, {200, 260}))
        << "Qt " << bar.width() << "x" << bar.height() << ", X " << realpaint::ScreenGeometry(bar.winId()).width()
        << "x" << realpaint::ScreenGeometry(bar.winId()).height();

    bar.ShowLibraryPage(true);
    ASSERT_SOON(bar.m_pLibrary->isVisible(), 5000);
    ASSERT_GT(lib.m_listTips.size(), 3u);
    ASSERT_TRUE(lib.m_pDabMask);
    const QImage library = bar.m_pLibrary->grab().toImage();
    library.save(realpaint::ShotPath(QStringLiteral("brush_box_library.png")));
    // the dab picture and the gallery's tips are drawn in ink
    EXPECT_GT(DarkPixels(library, CDlgBrushLibrary::kDabPreview), 0);
    const QRect gallery = bar.m_pLibrary->Gallery()->geometry();
    EXPECT_GT(DarkPixels(library, gallery.intersected(library.rect())), 20);

    bar.ShowLibraryPage(false);
    ASSERT_SOON(bar.m_pPictures->isVisible(), 5000);
    const QImage pictures = bar.m_pPictures->grab().toImage();
    pictures.save(realpaint::ShotPath(QStringLiteral("brush_box_pictures.png")));
    EXPECT_FALSE(bar.m_pPictures->m_pPictureWnd->Pictures().empty());
    // the picture cells are coloured, not the page's plain grey
    const QRect cells = bar.m_pPictures->m_pPictureWnd->geometry().intersected(pictures.rect());
    QSet<QRgb> colours;
    for (int y = cells.top(); y <= cells.bottom(); y += 2)
        for (int x = cells.left(); x <= cells.right(); x += 2)
            colours.insert(pictures.pixel(x, y));
    EXPECT_GT(colours.size(), 10);
}

// The library page's tip grid by keyboard: clicked (which gives it the
// focus), the arrows, Home and End typed through the X server choose the tip
// the pointer finds beside, above and below the chosen one, the first and the
// last, and the brush set follows; the window's shortcuts of a list (Delete,
// Ctrl+A, Ctrl+X) are the grid's and change nothing.
TEST(BrushBoxOnScreen, TheTipGridsKeysChooseATip)
{
    BrushLibrary lib;
    QMainWindow frame;
    CBrushBar bar(lib, &frame);
    DockWithTheBuildsBrushes(frame, bar);
    // A shortcut of the window on each list key: none may run.
    int ran = 0;
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_A),
                                     QKeySequence(Qt::CTRL | Qt::Key_X)}) {
        auto* action = new QAction(&frame);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(action, &QAction::triggered, [&ran] { ++ran; });
        frame.addAction(action);
    }
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    bar.setFloating(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_TRUE(realpaint::ResizeTopLevel(bar, {200, 260}));
    bar.ShowLibraryPage(true);
    ASSERT_SOON(bar.m_pLibrary->isVisible(), 5000);
    CBrushWnd* grid = bar.m_pLibrary->Gallery();
    const int count = grid->TipCount();
    const int cols = grid->Columns();
    ASSERT_GT(count, 2 * cols) << "three rows at least";
    std::vector<int> chosen;
    QObject::connect(grid, &CBrushWnd::tipChosen, [&chosen](int i) { chosen.push_back(i); });

    // The centre of a tip's cell as the pointer finds it, in the viewport.
    const auto cellCentre = [&](int index) -> std::optional<QPoint> {
        for (int y = 0; y < grid->viewport()->height(); y += 2)
            for (int x = 0; x < grid->viewport()->width(); x += 2)
                if (grid->TipAt({x, y}) == index)
                    return QPoint(x + brush_gallery::kCell / 2 - 2, y + brush_gallery::kCell / 2 - 2);
        return std::nullopt;
    };
    const std::optional<QPoint> second = cellCentre(1);
    ASSERT_TRUE(second);
    realpaint::ClickAt(realpaint::OnScreen(grid->viewport(), *second));
    ASSERT_SOON(grid->hasFocus() && grid->m_nSelected == 1, 10000);
    // Where the pointer finds the tip one cell away from the chosen one.
    const auto beside = [&](QPoint step) {
        const std::optional<QPoint> at = cellCentre(grid->m_nSelected);
        return at ? grid->TipAt(*at + step) : -2;
    };
    const int cell = brush_gallery::kCell;
    const struct {
        const char* key;
        std::function<int()> expect;
    } steps[] = {
        {"Right", [&] { return beside({cell, 0}); }}, {"Down", [&] { return beside({0, cell}); }},
        {"Left", [&] { return beside({-cell, 0}); }}, {"Up", [&] { return beside({0, -cell}); }},
        {"End", [&] { return count - 1; }},          {"Home", [] { return 0; }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        const int want = s.expect();
        ASSERT_GE(want, 0) << "the pointer finds no tip there";
        chosen.clear();
        realpaint::Key(QString::fromLatin1(s.key));
        ASSERT_SOON(grid->m_nSelected == want && chosen == std::vector<int>{want}, 10000)
            << grid->m_nSelected << " chosen, " << want << " wanted";
        // Shown: scrolled into view.
        EXPECT_TRUE(cellCentre(want).has_value());
    }
    const int before = grid->m_nSelected;
    for (const char* key : {"Delete", "ctrl+a", "ctrl+x"})
        realpaint::Key(QString::fromLatin1(key));
    // The last key has come and gone once a later one is handled.
    chosen.clear();
    realpaint::Key(QStringLiteral("Right"));
    ASSERT_SOON(!chosen.empty(), 10000);
    EXPECT_EQ(ran, 0) << "a list key ran the window's shortcut";
    EXPECT_EQ(grid->m_nSelected, before + 1);
}
