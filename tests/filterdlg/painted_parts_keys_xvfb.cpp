// The parts dialogs paint themselves and the mouse works on (curve graphs,
// the composite's join point, the colour field, the variation pictures, the
// palette's cells) are reached by Tab and changed by keys, through the X
// server under a window manager. Every key-taking part a dialog holds is
// met, found in its widget tree.
#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "../real_paint.h"
#include "controls/key_area.h"
#include "controls/point_graph.h"
#include "effect_fixture.h"
#include "filterdlg/dlg_color_correction.h"
#include "filterdlg/dlg_curves.h"
#include "panels/dlg_brush_curve_qt.h"
#include "panels/dlg_color_picker_qt.h"
#include "panels/gradient_editor_qt.h"
#include "view/dlg_blend.h"
#include "view/dlg_color_mode.h"

namespace {

class PaintedPartsKeys : public EffectDialogTest {
protected:
    static void SetUpTestSuite() { realpaint::SharedWindowManager(); }
};

} // namespace

TEST_F(PaintedPartsKeys, TabReachesEachPartAndItsKeysChangeIt)
{
    ASSERT_TRUE(realpaint::SharedWindowManager().Running());
    struct Case {
        const char* name;
        std::function<QDialog*()> make;
        // What the part shows, read from the dialog.
        std::function<std::vector<int>(QDialog*)> state;
        const char* keys; // typed once the part has the focus
    };
    const std::vector<BYTE> colors(3 * 256, 128);
    const Case cases[] = {
        {"커브", [&] { return new CDlgCurves(&image); },
         [](QDialog* d) {
             const auto& t = static_cast<CDlgCurves*>(d)->Model().Table(0);
             return std::vector<int>(t.begin(), t.end());
         },
         "Up"},
        {"brush curve", [] { return new CDlgBrushCurve; },
         [](QDialog* d) {
             const auto& t = static_cast<CDlgBrushCurve*>(d)->Curve();
             return std::vector<int>(t.begin(), t.end());
         },
         "Up"},
        {"composite", [&] { return new CDlgBlend(&image); },
         [](QDialog* d) {
             const QPoint p = static_cast<CDlgBlend*>(d)->JoinPoint();
             return std::vector<int>{p.x(), p.y()};
         },
         "Right"},
        {"colour picker",
         [] {
             // A colour inside the field: the marker has room every way.
             auto* picker = new CDlgColorPicker;
             picker->m_nRed = 64;
             picker->m_nGreen = 128;
             picker->m_nBlue = 192;
             return picker;
         },
         [](QDialog* d) {
             auto* c = static_cast<CDlgColorPicker*>(d);
             return std::vector<int>{c->m_ptMarker.x, c->m_ptMarker.y, c->m_nRed, c->m_nGreen, c->m_nBlue};
         },
         "Right"},
        {"colour correction", [&] { return new CDlgColorCorrection(&image); },
         [](QDialog* d) {
             const filters::ColorVariations& m = static_cast<CDlgColorCorrection*>(d)->Model();
             std::vector<int> shifts;
             for (const auto* table : {&m.m_nRedShift, &m.m_nGreenShift, &m.m_nBlueShift, &m.m_nSatShift})
                 shifts.insert(shifts.end(), &(*table)[0][0], &(*table)[0][0] + 3 * 256);
             return shifts;
         },
         // To the next picture, which Space then applies.
         "Right space"},
        {"gradient editor", [] { return new CDlgGradientEditor; },
         [](QDialog* d) {
             const GradientEditModel& m = static_cast<CDlgGradientEditor*>(d)->Model();
             return std::vector<int>{m.SelectedBoundary()};
         },
         "ctrl+Tab"},
        {"palette", [&] { return new CDlgPalette(colors, 256); },
         [](QDialog* d) { return std::vector<int>{static_cast<CDlgPalette*>(d)->m_nSelected}; }, "Right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dlg(c.make());
        ASSERT_TRUE(realpaint::ShowTopLevel(*dlg, {40, 40}));
        dlg->activateWindow();
        ASSERT_TRUE(realpaint::WaitUntil([&] { return dlg->isActiveWindow(); }, 20000));
        QList<QWidget*> parts;
        for (QWidget* w : dlg->findChildren<QWidget*>())
            if (qobject_cast<CKeyArea*>(w) || qobject_cast<CPointGraph*>(w))
                parts << w;
        ASSERT_FALSE(parts.isEmpty()) << "no part takes keys";
        for (QWidget* part : parts) {
            // Tab goes round the dialog once at most.
            const int stops = dlg->findChildren<QWidget*>().size() + 1;
            for (int i = 0; i < stops && !part->hasFocus(); ++i) {
                QWidget* before = QApplication::focusWidget();
                realpaint::Key(QStringLiteral("Tab"));
                ASSERT_TRUE(realpaint::WaitUntil([&] { return QApplication::focusWidget() != before; }, 10000));
            }
            ASSERT_TRUE(part->hasFocus()) << "Tab never reaches " << part->metaObject()->className();
            const std::vector<int> before = c.state(dlg.get());
            for (const QString& key : QString::fromLatin1(c.keys).split(QLatin1Char(' ')))
                realpaint::Key(key);
            EXPECT_TRUE(realpaint::WaitUntil([&] { return c.state(dlg.get()) != before; }, 10000))
                << "the keys changed nothing";
            EXPECT_TRUE(part->hasFocus());
        }
        dlg->reject();
    }
}
