// The effect dialogs of the Filter menu, offscreen: noise, motion blur,
// scatter, pixel shift, paper pieces, channel shift, fibres and the
// user-defined filter. Stored values come back clamped, typed and slid
// values reach the filter, OK stores and applies, Cancel stores nothing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "effect_fixture.h"
#include "filterdlg/dlg_fibers.h"
#include "filterdlg/dlg_noise.h"
#include "filterdlg/dlg_shift.h"
#include "filterdlg/dlg_user_filter.h"
#include "filterdlg/filter_dialogs.h"
#include "filters/filter_descriptors.h"
#include "../controls/wait_for.h"
#include "image/undo.h"
#include "platform/clock.h"
#include "res/menus/command_ids.h"

namespace {

// Dialogs made by Open have their filter call recorded, so a test can read the values of the last
// render and count renders. Tests that need real pixels either call CreateFilterDialog directly or
// put the real filter back with SetFilterCall(nullptr).
class EffectDialogs : public EffectDialogTest {
protected:
    // Recording starts before the dialog is handed out, so the first preview is counted too. The
    // caller owns the dialog; letting go of the pointer destroys it.
    std::unique_ptr<CDlgFilterPreview> Open(UINT id)
    {
        auto dlg = CreateFilterDialog(id, &image);
        Record(dlg.get());
        return dlg;
    }
};

// The width of 5 pads with a space: 50 gives " 0.50" and 100 gives " 1.00". The tests compare that
// leading space as well.
QString Hundredths(int p) { return QString::asprintf("%5.2f", p / 100.0); }

} // namespace

// An amount lives in three forms that must agree: a fraction in the dialog, text with two decimals
// in the field, and whole hundredths in the slider and the profile.
TEST_F(EffectDialogs, NoiseAmountsRoundTripThroughSliderFieldAndProfile)
{
    auto dlg = Open(ID_FILTER_ADD_NOISE);
    auto* noise = static_cast<CDlgNoise*>(dlg.get());
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(dlg->Edit(row)->text(), QStringLiteral(" 0.50"));
        EXPECT_EQ(dlg->Slider(row)->GetPos(), 50);
    }
    EXPECT_TRUE(noise->IndependentBox()->isChecked());
    // Every position is tried because many hundredths have no exact double: 0.29 * 100 comes out
    // just under 29, and cutting it off would store 28.
    for (int p = 0; p <= 100; ++p) {
        // Emitting the signal by hand does not move the slider itself, so the GetPos check below
        // also shows that the dialog sets the position.
        emit dlg->Slider(1)->scrolled(5, p);
        ASSERT_EQ(dlg->Value(1), p / 100.0);
        ASSERT_EQ(dlg->Edit(1)->text(), Hundredths(p));
        ASSERT_EQ(dlg->Slider(1)->GetPos(), p);
        // Accepting stores the amounts but leaves the object alive, so the same dialog can go on
        // to the next position.
        dlg->accept();
        ASSERT_EQ(profile.GetProfileInt("Noise", "Green", -1), p) << p;
    }
    // The slider's 150 ms request stands over the field's immediate one.
    EXPECT_EQ(dlg->RefreshInterval(), 150);
    // Each slider and field moves only its own amount.
    EXPECT_EQ(dlg->Value(0), 0.5);
    EXPECT_EQ(dlg->Value(2), 0.5);
    // The same rounding from the typed side: 0.29 must reach the slider, and later the profile, as
    // 29 and not 28.
    dlg->Edit(2)->setText(QStringLiteral("0.29"));
    EXPECT_EQ(dlg->Slider(2)->GetPos(), 29);
    EXPECT_EQ(dlg->RefreshInterval(), 0); // typing renders at once
    EXPECT_EQ(dlg->Value(0), 0.5);
    EXPECT_EQ(dlg->Value(1), 1.0);
    dlg->accept();
    EXPECT_EQ(profile.GetProfileInt("Noise", "Blue", -1), 29);
    // Text that reads as NaN or as no number at all is 0.
    for (const char* text : {"nan", "", "-"}) {
        dlg->Edit(0)->setText(QString::fromLatin1(text));
        EXPECT_EQ(dlg->Value(0), 0.0) << text;
        EXPECT_EQ(dlg->Slider(0)->GetPos(), 0);
    }
}

TEST_F(EffectDialogs, NoiseStoredValuesOutsideTheirRangeAndTheFlag)
{
    profile.WriteProfileInt("Noise", "Red", 150);
    profile.WriteProfileInt("Noise", "Green", -5); // read as unsigned: far above 1
    profile.WriteProfileInt("Noise", "Flag", 2);
    auto dlg = Open(ID_FILTER_ADD_NOISE);
    auto* noise = static_cast<CDlgNoise*>(dlg.get());
    // The field shows the stored 150 unclamped as 1.50, while the value behind it and the slider
    // are held at 1.0 and 100.
    EXPECT_EQ(dlg->Edit(0)->text(), QStringLiteral(" 1.50"));
    EXPECT_EQ(dlg->Value(0), 1.0);
    EXPECT_EQ(dlg->Value(1), 1.0);
    EXPECT_EQ(dlg->Slider(0)->GetPos(), 100);
    // Any flag but 0 is independent: box and flag agree, and a click flips both.
    EXPECT_TRUE(noise->IndependentBox()->isChecked());
    EXPECT_EQ(dlg->Value(3), 1);
    // The opening render has to be over before the count is taken, or it would be mistaken for the
    // one the click causes.
    Settle(*dlg);
    const int before = RenderCount();
    QTest::mouseClick(noise->IndependentBox(), Qt::LeftButton);
    EXPECT_FALSE(noise->IndependentBox()->isChecked());
    EXPECT_EQ(dlg->Value(3), 0);
    EXPECT_TRUE(dlg->IsRefreshPending());
    EXPECT_EQ(dlg->RefreshInterval(), 0);
    Settle(*dlg);
    EXPECT_EQ(RenderCount(), before + 1);
    // Red and green are the clamped amounts, blue is the default 0.5 since nothing was stored for
    // it, and the last value is the flag just cleared.
    EXPECT_EQ(LastRender().values, (std::vector<double>{1.0, 1.0, 0.5, 0}));
    dlg->accept();
    // OK writes the clamped amounts back, so 150 and -5 both become 100 in the profile.
    EXPECT_EQ(profile.GetProfileInt("Noise", "Red", -1), 100);
    EXPECT_EQ(profile.GetProfileInt("Noise", "Green", -1), 100);
    EXPECT_EQ(profile.GetProfileInt("Noise", "Flag", -1), 0);
}

TEST_F(EffectDialogs, NoiseFieldsHaveTheirTwoLineTips)
{
    auto dlg = Open(ID_FILTER_ADD_NOISE);
    auto* noise = static_cast<CDlgNoise*>(dlg.get());
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    // Short delays are set before the mouse moves, so the tip appears well within the wait below.
    noise->Tips().SetDelayTimes(10, 50, 5000);
    QWidget* green = dlg->Edit(1);
    QTest::mouseMove(green, QPoint(5, 5));
    ASSERT_SOON(noise->Tips().IsTipShown(), 5000);
    EXPECT_EQ(noise->Tips().CurrentText(),
              QString::fromUtf8("녹색 노이즈 양을 조절합니다.\n0.0에서 1.0 사이 값을 입력하시오."));
    dlg->reject();
}

TEST_F(EffectDialogs, MotionBlurClampsStoredValuesAndReadsTheDegreeField)
{
    profile.WriteProfileInt("Motion Blur", "Angle", 500);
    profile.WriteProfileInt("Motion Blur", "Length", 300);
    // A copy of the raw profile: Cancel must leave 500 and 300 there, although the dialog itself
    // works with 360 and 255.
    const auto stored = profile.values;
    auto dlg = Open(ID_FILTER_MOTION_BLUR);
    EXPECT_EQ(dlg->Values(), (std::vector<double>{360, 255}));
    Settle(*dlg);
    EXPECT_EQ(LastRender().values, (std::vector<double>{360, 255}));
    dlg->reject();
    EXPECT_EQ(profile.values, stored);

    // With an empty profile the next dialog shows the defaults, 45 and 10.
    profile.values.clear();
    dlg = Open(ID_FILTER_MOTION_BLUR);
    EXPECT_EQ(dlg->Values(), (std::vector<double>{45, 10}));
    // What the field writes back after a refused keystroke: the number and its unit.
    dlg->Edit(0)->setText(QString::fromUtf8("45 °"));
    EXPECT_EQ(dlg->Value(0), 45);
    EXPECT_EQ(dlg->Slider(0)->GetPos(), 45);
    // Moving the length must leave the angle alone, even while its field still holds the text with
    // the unit.
    emit dlg->Slider(1)->scrolled(5, 77);
    EXPECT_EQ(dlg->Value(0), 45);
    dlg->accept();
    EXPECT_EQ(profile.GetProfileInt("Motion Blur", "Angle", -1), 45);
    EXPECT_EQ(profile.GetProfileInt("Motion Blur", "Length", -1), 77);
}

// Out-of-range values go to the nearest end: the scatter's -5 becomes 0 and 9999 becomes 200, the
// shift's amount -5 becomes 1 and its type 7 becomes 1.
TEST_F(EffectDialogs, ScatterAndShiftClampWhatTheProfileHolds)
{
    profile.WriteProfileInt("Spread", "X", -5);
    profile.WriteProfileInt("Spread", "Y", 9999);
    profile.WriteProfileInt("Shift", "Amount", -5);
    profile.WriteProfileInt("Shift", "Type", 7);
    auto spread = Open(ID_FILTER_SPREAD);
    EXPECT_EQ(spread->Values(), (std::vector<double>{0, 200}));
    emit spread->Slider(0)->scrolled(5, 33);
    EXPECT_EQ(spread->Values(), (std::vector<double>{33, 200}));
    EXPECT_EQ(spread->Edit(0)->text(), QStringLiteral("33"));
    EXPECT_EQ(spread->Edit(1)->text(), QStringLiteral("200"));

    auto shift = Open(ID_FILTER_PIXEL_SHIFT);
    EXPECT_EQ(shift->Values(), (std::vector<double>{1, 1}));
    EXPECT_TRUE(static_cast<CDlgShift*>(shift.get())->TypeButton(1)->isChecked());
    Settle(*shift);
    EXPECT_EQ(LastRender().values, (std::vector<double>{1, 1}));
    // The real filter with the smallest amount runs (no division by zero).
    shift->SetFilterCall(nullptr);
    // OnTimer is called directly to start the render without waiting for the refresh timer. The
    // check is simply that the render comes to an end.
    shift->OnTimer();
    shift->WaitForRender();
}

TEST_F(EffectDialogs, ShiftTakesItsAmountWhenTheFieldLosesTheFocusOrOnOk)
{
    auto dlg = Open(ID_FILTER_PIXEL_SHIFT);
    auto* shift = static_cast<CDlgShift*>(dlg.get());
    EXPECT_TRUE(shift->TypeButton(0)->isChecked());
    Settle(*dlg);
    // Setting the text alone changes neither value nor slider; both stay at the default 20 until
    // editing is finished.
    dlg->Edit(0)->setText(QStringLiteral("77"));
    EXPECT_EQ(dlg->Value(0), 20);
    EXPECT_EQ(dlg->Slider(0)->GetPos(), 20);
    EXPECT_FALSE(dlg->IsRefreshPending());
    // Emitted by hand, this stands for the field losing the focus.
    emit dlg->Edit(0)->editingFinished();
    EXPECT_EQ(dlg->Value(0), 77);
    EXPECT_EQ(dlg->Slider(0)->GetPos(), 77);
    EXPECT_EQ(dlg->RefreshInterval(), 50);
    Settle(*dlg);

    // A direction button renders at once, with its direction.
    const int before = RenderCount();
    QTest::mouseClick(shift->TypeButton(1), Qt::LeftButton);
    // No Settle here: the click itself must have started the render, so waiting for it is enough.
    dlg->WaitForRender();
    EXPECT_EQ(RenderCount(), before + 1);
    EXPECT_EQ(LastRender().values, (std::vector<double>{77, 1}));
    EXPECT_TRUE(shift->TypeButton(1)->isChecked());
    EXPECT_FALSE(shift->TypeButton(0)->isChecked());

    // Enter: OK without a focus change applies what the field shows.
    dlg->Edit(0)->setText(QStringLiteral("90"));
    dlg->accept();
    EXPECT_EQ(dlg->Value(0), 90);
    EXPECT_EQ(profile.GetProfileInt("Shift", "Amount", -1), 90);
    EXPECT_EQ(profile.GetProfileInt("Shift", "Type", -1), 1);
}

TEST_F(EffectDialogs, PaperPiecesNeverPassASizeBelowOne)
{
    auto dlg = Open(ID_FILTER_PAPER_TILE);
    EXPECT_EQ(dlg->Values(), (std::vector<double>{20, 25}));
    // 7 becomes the last good size. The unusable texts that follow must leave it in force, both in
    // the dialog and in what the filter receives.
    dlg->Edit(0)->setText(QStringLiteral("7"));
    for (const char* text : {"0", "-", ""}) {
        dlg->Edit(0)->setText(QString::fromLatin1(text));
        EXPECT_EQ(dlg->Value(0), 7) << text;
        Settle(*dlg);
        EXPECT_EQ(LastRender().values[0], 7) << text;
    }
    dlg->Edit(0)->setText(QStringLiteral("1"));
    EXPECT_EQ(dlg->Value(0), 1);
    // The slider stands at 2 for a size of 1, yet the typed 1 remains the value.
    EXPECT_EQ(dlg->Slider(0)->GetPos(), 2);
    dlg->Edit(1)->setText(QStringLiteral("0"));
    // Unlike the size, the second value may be 0.
    EXPECT_EQ(dlg->Value(1), 0);
    dlg->accept();
    // OK stores nothing for this dialog, so the next opening has the defaults again.
    EXPECT_TRUE(profile.values.empty());
    EXPECT_EQ(Open(ID_FILTER_PAPER_TILE)->Values(), (std::vector<double>{20, 25}));
}

TEST_F(EffectDialogs, ChannelShiftKeepsSixOffsetsAndMovesEachChannel)
{
    auto dlg = Open(ID_FILTER_CHANNEL_SHIFT);
    EXPECT_EQ(dlg->Values(), std::vector<double>(6, 0));
    dlg->Edit(0)->setText(QStringLiteral("10"));
    dlg->Edit(5)->setText(QStringLiteral("-7"));
    emit dlg->Slider(3)->scrolled(5, -250);
    EXPECT_EQ(dlg->Edit(3)->text(), QStringLiteral("-250"));
    Settle(*dlg);
    // The values run in the order of kKeys below, X before Y for red, green and blue, so slider 3
    // is GreenY.
    EXPECT_EQ(LastRender().values, (std::vector<double>{10, 0, 0, -250, 0, -7}));
    dlg->reject();
    EXPECT_TRUE(profile.values.empty());
    dlg = Open(ID_FILTER_CHANNEL_SHIFT);
    dlg->Edit(0)->setText(QStringLiteral("10"));
    dlg->Edit(5)->setText(QStringLiteral("-7"));
    dlg->accept();
    static const char* const kKeys[] = {"RedX", "RedY", "GreenX", "GreenY", "BlueX", "BlueY"};
    const int expected[] = {10, 0, 0, 0, 0, -7};
    // The fallback 99 tells a missing key from a stored 0.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(profile.GetProfileInt("RGB Shift", kKeys[i], 99), expected[i]) << kKeys[i];

    // The real filter: red X 10 moves only the red channel 10 pixels right.
    profile.WriteProfileInt("RGB Shift", "BlueY", 0);
    dlg = CreateFilterDialog(ID_FILTER_CHANNEL_SHIFT, &image);
    dlg->OnTimer();
    dlg->WaitForRender();
    const CRect win = dlg->Viewport().RenderWindow();
    const int y = win.top + 5;
    for (int x = win.left; x < win.left + 30; ++x) {
        // Preview and picture are read at the same coordinates. At x = 12 the red must be the
        // picture's red at x = 2; left of x = 10 there is no source and red is 0.
        const COLORREF got = dlg->m_bmpPreview.GetPixelColor(y, x);
        const COLORREF src = image.m_bmpDisplay.GetPixelColor(y, x);
        EXPECT_EQ(GetGValue(got), GetGValue(src));
        EXPECT_EQ(GetBValue(got), GetBValue(src));
        EXPECT_EQ(GetRValue(got), x < 10 ? 0 : GetRValue(image.m_bmpDisplay.GetPixelColor(y, x - 10))) << x;
    }
}

TEST_F(EffectDialogs, FibresStartOverAndPassTheirValuesInOrder)
{
    auto dlg = Open(ID_FILTER_FIBERS);
    auto* fibers = static_cast<CDlgFibers*>(dlg.get());
    EXPECT_EQ(dlg->Edit(0)->text(), QStringLiteral("40"));
    EXPECT_EQ(dlg->Edit(1)->text(), QStringLiteral("20"));
    EXPECT_EQ(dlg->Edit(2)->text(), QStringLiteral(" 1.00"));
    EXPECT_EQ(fibers->ModeList()->currentText(), QStringLiteral("B"));
    emit dlg->Slider(2)->scrolled(5, 150);
    // The third slider and field belong to value 3, because value 2 is the index chosen in the
    // list.
    EXPECT_EQ(dlg->Value(3), 1.5);
    EXPECT_EQ(dlg->Edit(2)->text(), QStringLiteral(" 1.50"));
    dlg->Edit(2)->setText(QStringLiteral("2.25"));
    EXPECT_EQ(dlg->Slider(2)->GetPos(), 225);
    dlg->Edit(2)->setText(QString());
    EXPECT_EQ(dlg->Value(3), 0.0);
    EXPECT_EQ(dlg->Slider(2)->GetPos(), 0);
    dlg->Edit(2)->setText(QStringLiteral("2.25"));
    for (int index : {0, 8}) {
        fibers->ModeList()->setCurrentIndex(index);
        // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the test
        // emits it.
        emit fibers->ModeList()->activated(index);
        EXPECT_EQ(dlg->RefreshInterval(), 50);
        Settle(*dlg);
        EXPECT_EQ(LastRender().values, (std::vector<double>{40, 20, double(index), 2.25}));
    }
    dlg->accept();
    dlg = Open(ID_FILTER_FIBERS);
    // The accepted 2.25 and index 8 are gone: a new dialog has the defaults, index 1 being "B".
    EXPECT_EQ(dlg->Values(), (std::vector<double>{40, 20, 1, 1.0}));
}

TEST_F(EffectDialogs, UserFilterReadsAllFieldsOnFocusLossAndOnOk)
{
    // The history must be started first, so that applying the filter can add its step to it.
    image.StartHistory(2);
    auto dlg = Open(ID_FILTER_USER);
    auto* user = static_cast<CDlgUserFilter*>(dlg.get());
    for (int i = 0; i < 25; ++i) {
        // In the 5 x 5 kernel, field 12 is the centre and 7, 11, 13 and 17 are its direct
        // neighbours. The sum is 5 - 4 = 1.
        const int expected = i == 12 ? 5 : (i == 7 || i == 11 || i == 13 || i == 17) ? -1 : 0;
        EXPECT_EQ(user->KernelEdit(i)->text(), QString::number(expected)) << i;
    }
    EXPECT_EQ(user->ScaleEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(user->OffsetEdit()->text(), QStringLiteral("0"));
    Settle(*dlg);
    const std::vector<double> sharpen = LastRender().values;
    EXPECT_EQ(sharpen[12], 5);

    // Typing alone renders nothing; leaving a field reads all 27 and renders 50 ms later.
    user->KernelEdit(0)->setText(QStringLiteral("3"));
    user->ScaleEdit()->setText(QString());
    EXPECT_FALSE(dlg->IsRefreshPending());
    EXPECT_EQ(dlg->Value(0), 0);
    // Field 4 was not edited; leaving it must still pick up the changes in field 0 and the scale.
    emit user->KernelEdit(4)->editingFinished();
    EXPECT_EQ(dlg->RefreshInterval(), 50);
    Settle(*dlg);
    EXPECT_EQ(LastRender().values[0], 3);
    EXPECT_EQ(LastRender().values[filters::kUserFilterScale], 0);
    // The real filter takes the emptied scale as 1.
    dlg->SetFilterCall(nullptr);
    dlg->OnTimer();
    dlg->WaitForRender();
    // Recording is switched on again, as the checks after ApplyToImage read LastRender.
    Record(dlg.get());

    // A value confirmed with Enter, without leaving the field, is applied.
    user->OffsetEdit()->setText(QStringLiteral("12"));
    QTest::mouseClick(user->LoadButton(), Qt::LeftButton); // Load and Save do nothing
    QTest::mouseClick(user->SaveButton(), Qt::LeftButton);
    dlg->accept();
    EXPECT_EQ(dlg->Value(filters::kUserFilterOffset), 12);
    // The callback receives the image and the history code, 71 here, and saves the whole picture
    // as one undo step.
    dlg->ApplyToImage([](CPaintImage& img, int code) {
        SaveUndoRect(&img, 0, 0, img.m_bmpDisplay.GetWidth(), img.m_bmpDisplay.GetHeight(), code);
    });
    EXPECT_EQ(image.GetHistoryCodes(), (std::vector<int>{2, 71}));
    EXPECT_EQ(LastRender().values[filters::kUserFilterOffset], 12);
    EXPECT_TRUE(LastRender().apply);
    EXPECT_TRUE(profile.values.empty());
    // Every opening starts from the sharpen kernel.
    EXPECT_EQ(Open(ID_FILTER_USER)->Values(), sharpen);
}

TEST_F(EffectDialogs, ClockSeededPreviewsStayTheSameWhileTheValuesDo)
{
    // A clock moved by hand makes the seed repeatable and lets seconds pass without waiting.
    ManualClock clock(0, 1700000000000);
    ScopedClock use(&clock);
    for (UINT id : {UINT(ID_FILTER_PIXEL_SHIFT), UINT(ID_FILTER_FIBERS)}) {
        SCOPED_TRACE(id);
        auto dlg = CreateFilterDialog(id, &image);
        dlg->OnTimer();
        dlg->WaitForRender();
        const Bitmap first = dlg->m_bmpPreview;
        // Makes sure the effect changed the picture at all; otherwise the comparison at the end
        // would prove nothing.
        EXPECT_FALSE(first == image.m_bmpDisplay);
        clock.Advance(5000); // a later second would reseed the effect
        // One step in and one out lead back to the first zoom, so the two preview bitmaps can be
        // compared.
        dlg->OnZoomIn();
        dlg->OnZoomOut();
        dlg->OnTimer();
        dlg->WaitForRender();
        EXPECT_TRUE(dlg->m_bmpPreview == first);
    }
}
