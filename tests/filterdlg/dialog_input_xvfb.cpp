// Filter dialogs driven through the X server with xdotool under a window
// manager: what real clicks and double-clicks do, and the curve changed
// with the keyboard alone.
#include <cstring>

#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include "../real_paint.h"
#include "effect_fixture.h"
#include "filterdlg/dlg_color_correction.h"
#include "filterdlg/dlg_curves.h"

namespace {

struct Shifts {
    int red[3][256], green[3][256], blue[3][256], sat[3][256];
    bool operator==(const Shifts& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

Shifts ShiftsOf(const filters::ColorVariations& m)
{
    Shifts s;
    std::memcpy(s.red, m.m_nRedShift, sizeof s.red);
    std::memcpy(s.green, m.m_nGreenShift, sizeof s.green);
    std::memcpy(s.blue, m.m_nBlueShift, sizeof s.blue);
    std::memcpy(s.sat, m.m_nSatShift, sizeof s.sat);
    return s;
}

// The centre of a thumbnail place, in screen pixels.
QPoint ThumbCentre(const CDlgColorCorrection& dlg, int pos)
{
    const CRect& rc = dlg.Layout().thumb[pos];
    return dlg.mapToGlobal(QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
}

} // namespace

using realpaint::MoveTo;

class DialogInput : public EffectDialogTest {
protected:
    static void SetUpTestSuite() { realpaint::SharedWindowManager(); }
};

TEST_F(DialogInput, ColorCorrectionDoubleClickAddsNoSecondStep)
{
    ASSERT_TRUE(realpaint::SharedWindowManager().Running());
    CDlgColorCorrection dlg(&image);
    // Mapped by the window manager where the clicks will find it, and given the focus.
    const QString title = QStringLiteral("^색감 수정$");
    ASSERT_TRUE(realpaint::ShowTopLevel(dlg, {40, 40}));
    ASSERT_TRUE(realpaint::Activate(title));
    ASSERT_TRUE(realpaint::WaitUntil([&] { return dlg.isActiveWindow(); }));
    const Shifts none = ShiftsOf(dlg.Model());

    // One real click on "밝게" (lighter, position 9): one step.
    MoveTo(ThumbCentre(dlg, 9));
    realpaint::Xdo({"click", "1"});
    ASSERT_TRUE(realpaint::WaitUntil([&] { return !(ShiftsOf(dlg.Model()) == none); }, 5000));
    const Shifts oneStep = ShiftsOf(dlg.Model());

    // The source clears it; a real double-click then adds that one step only.
    MoveTo(ThumbCentre(dlg, 0));
    realpaint::Xdo({"click", "1"});
    ASSERT_TRUE(realpaint::WaitUntil([&] { return ShiftsOf(dlg.Model()) == none; }, 5000));
    MoveTo(ThumbCentre(dlg, 9));
    realpaint::Xdo({"click", "--repeat", "2", "--delay", "60", "1"});
    ASSERT_TRUE(realpaint::WaitUntil([&] { return !(ShiftsOf(dlg.Model()) == none); }, 5000));
    // A click on a radio button after it: once that has arrived, so has every
    // event of the double-click (the measure changes no table).
    QRadioButton* saturation = dlg.MeasureButton(1);
    MoveTo(saturation->mapToGlobal(QPoint(6, saturation->height() / 2)));
    realpaint::Xdo({"click", "1"});
    ASSERT_TRUE(realpaint::WaitUntil([&] { return saturation->isChecked(); }, 5000));
    EXPECT_TRUE(ShiftsOf(dlg.Model()) == oneStep);
    dlg.reject();
}

// Tab reaches the curve graph. There Ctrl+Tab and Ctrl+Shift+Tab choose the
// next and the previous point, and the arrows move the chosen one a step
// (Shift: eight), never past its neighbours; the curve follows.
TEST_F(DialogInput, TheCurveGraphTakesTheFocusAndTheKeys)
{
    ASSERT_TRUE(realpaint::SharedWindowManager().Running());
    CDlgCurves dlg(&image);
    ASSERT_TRUE(realpaint::ShowTopLevel(dlg, {40, 40}));
    ASSERT_TRUE(realpaint::Activate(QStringLiteral("^") + QRegularExpression::escape(dlg.windowTitle()) + QStringLiteral("$")));
    ASSERT_TRUE(realpaint::WaitUntil([&] { return dlg.isActiveWindow(); }));
    QWidget* graph = dlg.Graph();
    for (int i = 0; i < 20 && !graph->hasFocus(); ++i) {
        QWidget* before = QApplication::focusWidget();
        realpaint::Key(QStringLiteral("Tab"));
        ASSERT_TRUE(realpaint::WaitUntil([&] { return QApplication::focusWidget() != before; }, 10000));
    }
    ASSERT_TRUE(graph->hasFocus()) << "Tab never reaches the graph";

    const filters::CurveModel& m = dlg.Model();
    struct Step {
        const char* key;
        int slot; // the point that moved or is chosen, and where it is then
        int x, y;
    };
    // A moved point may take the slot nearer its new place, as a drag does.
    const Step steps[] = {
        {"Up", 0, 0, 1},           {"shift+Up", 0, 0, 9},      {"Left", 0, 0, 9},
        {"ctrl+Tab", 16, 255, 255}, {"Down", 16, 255, 254},    {"shift+Left", 15, 247, 254},
        {"ctrl+shift+Tab", 0, 0, 9}, {"shift+Right", 1, 8, 9},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        realpaint::Key(QString::fromLatin1(s.key));
        const std::array<int, 2> want{s.x, s.y};
        // A choice changes no point: the step after it shows which one was chosen.
        ASSERT_TRUE(realpaint::WaitUntil([&] { return m.Point(0, s.slot) == want; }, 10000))
            << "the point is at " << m.Point(0, s.slot)[0] << ", " << m.Point(0, s.slot)[1];
        EXPECT_EQ(m.Table(0)[static_cast<std::size_t>(s.x)], s.y);
        ASSERT_TRUE(graph->hasFocus());
    }
    // The chosen point stops short of its neighbour at 247; no point goes.
    for (int i = 0; i < 40; ++i)
        realpaint::Key(QStringLiteral("shift+Right"));
    const auto pointAt = [&](int x) {
        for (int slot = 0; slot < filters::CurveModel::kSlots; ++slot)
            if (m.Point(0, slot)[0] == x)
                return slot;
        return -1;
    };
    ASSERT_TRUE(realpaint::WaitUntil([&] { return pointAt(246) >= 0; }, 10000));
    EXPECT_EQ(m.Point(0, pointAt(246))[1], 9);
    EXPECT_EQ(m.Point(0, 15), (std::array<int, 2>{247, 254}));
    int points = 0;
    for (int slot = 0; slot < filters::CurveModel::kSlots; ++slot)
        points += m.Point(0, slot)[0] != -1;
    EXPECT_EQ(points, 2);
    dlg.reject();
}
