// Filter dialogs driven through the X server with xdotool under a window
// manager: what real clicks and double-clicks do.
#include <cstring>

#include <QRadioButton>
#include <QTest>

#include "../real_paint.h"
#include "effect_fixture.h"
#include "filterdlg/dlg_color_correction.h"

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
