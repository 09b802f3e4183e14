// Every curve editor bent in the middle by keys alone, through the X server
// under a window manager: Tab to the graph, Insert (or +) adds a point
// between the chosen one and the next, the arrows raise it, Delete takes it
// away again and leaves an end alone.
#include <QApplication>
#include <QDialog>
#include <QRegularExpression>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "../real_paint.h"
#include "effect_fixture.h"
#include "filterdlg/dlg_curves.h"
#include "panels/dlg_brush_curve_qt.h"

namespace {

// A curve editor shown: its dialog, its graph and the curve it makes.
struct CurveEditor {
    std::unique_ptr<QDialog> dialog;
    QWidget* graph = nullptr;
    std::function<std::array<int, 256>()> curve;
};

class CurvePointKeys : public EffectDialogTest {
protected:
    static void SetUpTestSuite() { realpaint::SharedWindowManager(); }

    // The curves dialog's composite curve and the brush curve editor's.
    std::vector<std::pair<const char*, std::function<CurveEditor()>>> Editors()
    {
        return {
            {"curves",
             [this] {
                 auto dlg = std::make_unique<CDlgCurves>(&image);
                 CurveEditor e{nullptr, dlg->Graph(), [d = dlg.get()] { return d->Model().Table(0); }};
                 e.dialog = std::move(dlg);
                 return e;
             }},
            {"brush curve",
             [] {
                 auto dlg = std::make_unique<CDlgBrushCurve>();
                 dlg->SetDab(8, 8, std::vector<unsigned char>(64, 200));
                 CurveEditor e{nullptr, dlg->Graph(), [d = dlg.get()] { return d->Curve(); }};
                 e.dialog = std::move(dlg);
                 return e;
             }},
        };
    }
};

} // namespace

TEST_F(CurvePointKeys, InsertAddsAPointTheArrowsBendAndDeleteTakesAway)
{
    ASSERT_TRUE(realpaint::SharedWindowManager().Running());
    for (auto& [name, make] : Editors()) {
        SCOPED_TRACE(name);
        CurveEditor e = make();
        QDialog& dlg = *e.dialog;
        ASSERT_TRUE(realpaint::ShowTopLevel(dlg, {40, 40}));
        ASSERT_TRUE(realpaint::Activate(QStringLiteral("^") + QRegularExpression::escape(dlg.windowTitle())
                                        + QStringLiteral("$")));
        ASSERT_TRUE(realpaint::WaitUntil([&] { return dlg.isActiveWindow(); }));
        for (int i = 0; i < 20 && !e.graph->hasFocus(); ++i) {
            QWidget* before = QApplication::focusWidget();
            realpaint::Key(QStringLiteral("Tab"));
            ASSERT_TRUE(realpaint::WaitUntil([&] { return QApplication::focusWidget() != before; }, 10000));
        }
        ASSERT_TRUE(e.graph->hasFocus()) << "Tab never reaches the graph";
        const std::array<int, 256> straight = e.curve();
        ASSERT_EQ(straight[128], 128);

        // A new point in the middle, raised 32: the middle rises, the ends
        // stay (the spline may round a step off them; an end point moved
        // would stand 32 away).
        realpaint::Xdo({"key", "--clearmodifiers", "Insert", "shift+Up", "shift+Up", "shift+Up", "shift+Up"});
        EXPECT_TRUE(realpaint::WaitUntil([&] { return e.curve()[128] >= 128 + 24; }, 10000))
            << "the middle stands at " << e.curve()[128];
        EXPECT_LE(e.curve()[0], 2);
        EXPECT_GE(e.curve()[255], 253);

        // Taken away, the curve is straight again; an end is not taken away
        // (the step after moves it).
        realpaint::Key(QStringLiteral("Delete"));
        EXPECT_TRUE(realpaint::WaitUntil([&] { return e.curve() == straight; }, 10000))
            << "the middle stands at " << e.curve()[128];
        realpaint::Xdo({"key", "--clearmodifiers", "Delete", "shift+Down"});
        EXPECT_TRUE(realpaint::WaitUntil([&] { return e.curve()[255] == 247; }, 10000))
            << "the right end stands at " << e.curve()[255];
        EXPECT_LE(e.curve()[0], 2);

        // + adds one as Insert does.
        realpaint::Xdo({"key", "--clearmodifiers", "ctrl+shift+Tab", "plus", "shift+Down", "shift+Down"});
        EXPECT_TRUE(realpaint::WaitUntil([&] { return e.curve()[128] <= 128 - 8; }, 10000))
            << "the middle stands at " << e.curve()[128];
        EXPECT_LE(e.curve()[0], 2);
        dlg.reject();
    }
}
