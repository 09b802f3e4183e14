// The colour adjustment dialogs, offscreen: what each hands its filter (or
// maps itself), per-channel and per-range state, OK as one undo step
// recorded just before the image changes, Cancel without a trace.
#include <cstdlib>
#include <mutex>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "filterdlg/dlg_camera_enhance.h"
#include "filterdlg/dlg_color_balance.h"
#include "filterdlg/dlg_color_correction.h"
#include "filterdlg/dlg_curves.h"
#include "filterdlg/dlg_hue_saturation.h"
#include "filterdlg/dlg_levels.h"
#include "filterdlg/filter_dialogs.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/profile.h"
#include "res/menus/command_ids.h"

#include "../controls/wait_for.h"
#include "../test_bitmaps.h"
#include "effect_fixture.h"

namespace {

// Gives each test a fresh noise image, an in-memory profile and an undo history that starts with
// code 2. A test builds a dialog on the image, may swap its filter for a recorder with Capture,
// and drives the controls. It then lets the preview catch up with Settle where it needs the
// rendered result, and closes the dialog. Accepting does not finish the job: Apply must follow, as
// the view would do it, before the image and history are compared. Recorded filter calls collect
// in one list shared with the render, so a mutex guards recording and LastValues.
class AdjustDialogs : public ::testing::Test {
protected:
    void SetUp() override { LoadImage(300, 200); }

    // Base and display start as equal copies, so a test can tell later whether both or only one
    // changed. Starting the history with code 2 is why the expected lists read {2, 77} after one
    // OK and {2} after Cancel. Calling it again in a test replaces the image and restarts the
    // history.
    void LoadImage(int w, int h)
    {
        image.m_bmpDisplay.Create(w, h, 24);
        test_bitmaps::FillNoise(image.m_bmpDisplay, 5, 20, 211);
        image.m_bmpBase.Copy(image.m_bmpDisplay);
        image.m_nWidth = w;
        image.m_nHeight = h;
        image.ResetMask();
        image.StartHistory(2);
    }

    // Records what the filter gets instead of running it.
    void Capture(CDlgFilterPreview& dlg)
    {
        // The filter receives its values as a bare pointer, so the count is taken from the
        // descriptor now and the values are copied during the call. The bitmaps are left
        // untouched. The lambda holds this fixture, which must outlive the dialog; the tests'
        // local dialogs are destroyed first.
        dlg.SetFilterCall([this, n = dlg.Descriptor().params.size()](CPaintImage&, Bitmap*, Bitmap*, int, int, int,
                                                                     int, const double* v, BOOL apply) {
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back({std::vector<double>(v, v + n), apply});
        });
    }

    // Lets a pending refresh fire and the render it starts finish.
    static void Settle(CDlgFilterPreview& dlg)
    {
        // The order matters: waiting for the render first could return before the pending refresh
        // had started one. A timeout leaves only this function, since a fatal assertion returns
        // from the function it stands in; the test itself goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.IsRefreshPending(); }, 10000));
        dlg.WaitForRender();
    }

    // What the view does after OK.
    void Apply(CDlgFilterPreview& dlg)
    {
        // The dialog supplies the history code, and the callback stores the whole display bitmap
        // under it. The tests recognise each dialog's undo step by that code.
        dlg.ApplyToImage([](CPaintImage& img, int code) {
            SaveUndoRect(&img, 0, 0, img.m_bmpDisplay.GetWidth(), img.m_bmpDisplay.GetHeight(), code);
        });
    }

    // Returns a copy, so the caller can inspect it after the lock is released. An empty vector
    // means that no filter call has been recorded.
    std::vector<double> LastValues()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.empty() ? std::vector<double>{} : calls.back().first;
    }

    MemoryProfile profile;
    // Must stay below profile: members are built in declaration order and destroyed in reverse, so
    // the profile exists for as long as this object refers to it.
    ScopedAppProfile useProfile{&profile};
    CPaintImage image;
    std::mutex mutex;
    std::vector<std::pair<std::vector<double>, BOOL>> calls;
};

} // namespace

// Follows one edit through the channel switches, the slider read-back and finally the flat value
// array that the filter receives.
TEST_F(AdjustDialogs, LevelsOpenNeutralAndKeepEachChannel)
{
    auto dlg = std::make_unique<CDlgLevels>(&image);
    Capture(*dlg);
    // Input black, gamma, input white, output black, output white. The leading space is part of
    // the match: text is padded to at least five characters.
    const char* shown[5] = {" 0.00", " 1.00", "255.00", " 0.00", "255.00"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dlg->LevelEdit(i)->text().toStdString(), shown[i]);
    EXPECT_EQ(dlg->InputSlider()->m_ptGamma.x(), 128);
    EXPECT_EQ(dlg->OutputSlider()->m_ptHigh.x(), 255);

    dlg->ChannelCombo()->setCurrentIndex(1);
    // Called by hand because setCurrentIndex does not emit activated, which Qt keeps for a user's
    // choice. The later switches call the handler alone.
    dlg->OnChannelChange(1);
    // Selecting everything makes the typed digits replace the old text instead of being inserted
    // into it.
    dlg->LevelEdit(CDlgLevels::InBlack)->selectAll();
    QTest::keyClicks(dlg->LevelEdit(CDlgLevels::InBlack), QStringLiteral("100"));
    EXPECT_EQ(dlg->Levels()[1].dInBlack, 100);
    dlg->OnChannelChange(2);
    EXPECT_EQ(dlg->LevelEdit(CDlgLevels::InBlack)->text().toStdString(), " 0.00");
    dlg->OnChannelChange(1);
    EXPECT_EQ(dlg->LevelEdit(CDlgLevels::InBlack)->text().toStdString(), "100.00");
    EXPECT_EQ(dlg->Levels()[2].dInBlack, 0);

    // Only the slider that moved is read: the output thumbs leave the gamma alone.
    dlg->OnChannelChange(0);
    // Stays set for both scrolls below. The output scroll must ignore it: reading the gamma thumb
    // at 128 would turn the neutral 1.0 into 0.99. The input scroll then needs it to pick up the
    // gamma thumb.
    dlg->InputSlider()->m_nActive = 1;
    dlg->OutputSlider()->m_ptHigh.setX(200);
    dlg->OnOutputSliderScrolled();
    EXPECT_EQ(dlg->Levels()[0].dGamma, 1.0);
    EXPECT_EQ(dlg->Levels()[0].dOutWhite, 200);
    // The gamma thumb read back: 128 between 0 and 255 is 0.99, kept at full precision.
    dlg->InputSlider()->m_ptGamma.setX(64);
    dlg->OnInputSliderScrolled();
    EXPECT_EQ(dlg->LevelEdit(CDlgLevels::Gamma)->text().toStdString(), " 3.15");
    EXPECT_NE(dlg->Levels()[0].dGamma, 3.15);

    // Typed nonsense is bounded, never undefined.
    dlg->LevelEdit(CDlgLevels::Gamma)->selectAll();
    QTest::keyClicks(dlg->LevelEdit(CDlgLevels::Gamma), QStringLiteral("nan"));
    EXPECT_EQ(dlg->Levels()[0].dGamma, 0.1);

    Settle(*dlg);
    const std::vector<double> v = LastValues();
    // Four channels of five values, at channel * 5 + field: index 5 is channel 1, field 0, and
    // index 4 is channel 0, field 4.
    ASSERT_EQ(v.size(), 20u);
    EXPECT_EQ(v[5], 100);  // red input black
    EXPECT_EQ(v[1], 0.1);  // master gamma
    EXPECT_EQ(v[4], 200);  // master output white
    dlg->reject();
}

// Runs the real filter, with no recorder, and compares pixels with tables built separately from
// the same settings.
TEST_F(AdjustDialogs, LevelsOkAppliesTheTablesAsOneStep)
{
    const Bitmap original = image.m_bmpDisplay;
    auto dlg = CreateFilterDialog(ID_COLOR_LEVELS, &image);
    auto* levels = static_cast<CDlgLevels*>(dlg.get());
    levels->LevelEdit(CDlgLevels::OutWhite)->selectAll();
    // White at 0 and black at 255 reverse the output range, so the image is inverted: 100 becomes
    // 155.
    QTest::keyClicks(levels->LevelEdit(CDlgLevels::OutWhite), QStringLiteral("0"));
    levels->LevelEdit(CDlgLevels::OutBlack)->selectAll();
    QTest::keyClicks(levels->LevelEdit(CDlgLevels::OutBlack), QStringLiteral("255"));
    dlg->accept();
    Apply(*dlg);
    EXPECT_EQ(image.GetHistoryCodes(), (std::vector<int>{2, 77}));
    filters::LevelsChannels inverted;
    // Index 0 here is the master channel, whereas in the built table set index 0 is red and index
    // 2 is blue.
    inverted[0].dOutBlack = 255;
    inverted[0].dOutWhite = 0;
    const filters::LevelsTableSet tables = filters::BuildLevelsTables(inverted);
    for (int x = 0; x < 300; x += 29) {
        const COLORREF before = original.GetPixelColor(7, x);
        const COLORREF after = image.m_bmpDisplay.GetPixelColor(7, x);
        EXPECT_EQ(GetRValue(after), tables[0][GetRValue(before)]);
        EXPECT_EQ(GetBValue(after), tables[2][GetBValue(before)]);
        EXPECT_NEAR(GetGValue(after), 255 - GetGValue(before), 1);
    }
}

// Edits hue in range 0 and saturation in range 1, then checks that neither leaks into the other
// range or survives into a new dialog.
TEST_F(AdjustDialogs, HueSaturationKeepsEachRangesValues)
{
    auto dlg = std::make_unique<CDlgHueSaturation>(&image);
    Capture(*dlg);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(dlg->Edit(row)->text(), QStringLiteral("0"));
    dlg->Edit(CDlgHueSaturation::HueRow)->setText(QStringLiteral("30"));
    dlg->OnRangeChange(1);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(dlg->Edit(row)->text(), QStringLiteral("0")) << row;
    EXPECT_EQ(dlg->Hue(0), 30);
    EXPECT_EQ(dlg->Hue(1), 0);
    emit dlg->Slider(CDlgHueSaturation::SaturationRow)->scrolled(5, -50);
    ASSERT_SOON(dlg->Saturation(1) == -50, 5000); // the slider's notification is queued
    EXPECT_EQ(dlg->Hue(1), 0);
    EXPECT_EQ(dlg->Lightness(1), 0);
    dlg->OnRangeChange(0);
    EXPECT_EQ(dlg->Edit(CDlgHueSaturation::HueRow)->text(), QStringLiteral("30"));
    EXPECT_EQ(dlg->Edit(CDlgHueSaturation::SaturationRow)->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->Saturation(0), 0);
    EXPECT_EQ(dlg->Saturation(1), -50);
    Settle(*dlg);
    // Hue, lightness, saturation: seven each.
    std::vector<double> expected(21, 0);
    expected[0] = 30;
    // Saturation is the third block of seven, so range 1 lies at 14 + 1 = 15.
    expected[14 + 1] = -50;
    EXPECT_EQ(LastValues(), expected);
    dlg->reject();

    // The next opening starts at zero.
    auto again = std::make_unique<CDlgHueSaturation>(&image);
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(again->Hue(r) + again->Lightness(r) + again->Saturation(r), 0);
}

// OK with untouched curves still records a step, code 78, even though every pixel stays the same;
// Cancel records none.
TEST_F(AdjustDialogs, CurvesIdentityOkChangesNothingAndOneStepIsRecordedAfterOk)
{
    const Bitmap original = image.m_bmpDisplay;
    {
        auto dlg = CreateFilterDialog(ID_COLOR_CURVES, &image);
        dlg->reject(); // Cancel: no step, no change
    }
    EXPECT_EQ(image.GetHistoryCodes(), std::vector<int>{2});
    auto dlg = CreateFilterDialog(ID_COLOR_CURVES, &image);
    dlg->accept();
    Apply(*dlg);
    EXPECT_EQ(image.GetHistoryCodes(), (std::vector<int>{2, 78}));
    EXPECT_TRUE(image.m_bmpDisplay == original);
}

TEST_F(AdjustDialogs, CurvesGraphEditsRenderAfterTheReleaseAndApply)
{
    auto dlg = std::make_unique<CDlgCurves>(&image);
    QWidget* graph = dlg->Graph();
    // The first render must be finished before the preview is copied, or the later comparison
    // could pass merely because the initial picture arrived late.
    Settle(*dlg);
    const Bitmap shown = dlg->m_bmpPreview;
    // Drag the composite curve's middle up: 128 -> 200; release outside the graph.
    SendMouse(graph, QEvent::MouseButtonPress, QPoint(128, 127), Qt::LeftButton);
    SendMouse(graph, QEvent::MouseMove, QPoint(128, 55), Qt::LeftButton);
    EXPECT_EQ(dlg->Model().Table(0)[128], 200);
    EXPECT_TRUE(dlg->Model().IsGrabbing());
    SendMouse(graph, QEvent::MouseButtonRelease, QPoint(400, 55), Qt::NoButton);
    EXPECT_FALSE(dlg->Model().IsGrabbing()); // any release ends the drag
    Settle(*dlg);
    EXPECT_FALSE(dlg->m_bmpPreview == shown);
    // Free-hand on the red curve only.
    dlg->OnChannelChange(1);
    dlg->OnFreeHand();
    SendMouse(graph, QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton);
    // One move across the graph must fill the columns in between, as the pixels checked below hold
    // varied reds. The stroke ends at 254; entry 255 of the untouched red curve is 255 already.
    SendMouse(graph, QEvent::MouseMove, QPoint(254, 0), Qt::LeftButton);
    SendMouse(graph, QEvent::MouseButtonRelease, QPoint(254, 0), Qt::NoButton);
    dlg->accept();
    Apply(*dlg);
    EXPECT_EQ(image.GetHistoryCodes(), (std::vector<int>{2, 78}));
    for (int x = 0; x < 300; x += 37) {
        const COLORREF c = image.m_bmpDisplay.GetPixelColor(3, x); // row, column
        EXPECT_EQ(GetRValue(c), 255); // red curve at 255 everywhere, then the composite keeps 255
    }
    EXPECT_TRUE(image.m_bmpBase == image.m_bmpDisplay);
}

// With a floating selection, OK must map the floating bitmap and leave the base image as it was.
TEST_F(AdjustDialogs, CurvesWithAFloatingSelectionChangeOnlyItsPixels)
{
    image.m_bmpFloat.Create(20, 10, 24);
    image.m_bmpFloat.Fill(RGB(100, 100, 100));
    image.m_pFloatMask.Allocate(20, 10);
    image.m_nFloatX = 5;
    image.m_nFloatY = 5;
    image.m_nFloatWidth = 20;
    image.m_nFloatHeight = 10;
    // Right and bottom are exclusive: 5 + 20 = 25 and 5 + 10 = 15, matching the position and size
    // above.
    image.m_rcFloat = CRect(5, 5, 25, 15);
    const Bitmap base = image.m_bmpBase;
    auto dlg = std::make_unique<CDlgCurves>(&image);
    // The float is uniformly 100 in all three channels, so changing this single composite entry
    // turns each of its pixels into 10, 10, 10.
    dlg->Model().Table(0)[100] = 10;
    dlg->accept();
    Apply(*dlg);
    EXPECT_EQ(image.m_bmpFloat.GetPixelColor(3, 3), RGB(10, 10, 10));
    EXPECT_TRUE(image.m_bmpBase == base);
    image.DropFloatingSelection();
}

// Level(range, slider) keeps a separate value per range, while the edits and sliders show only the
// selected one. Reset zeroes the levels and returns to range 0 but keeps the luminosity choice.
TEST_F(AdjustDialogs, ColorBalanceRangesResetAndOkRightAfterAChange)
{
    const Bitmap original = image.m_bmpDisplay;
    auto dlg = std::make_unique<CDlgColorBalance>(&image);
    // The range buttons show their whole labels and stay inside the dialog.
    for (int r = 0; r < 3; ++r) {
        const QRect box = dlg->RangeButton(r)->geometry();
        EXPECT_GE(box.width(), dlg->RangeButton(r)->sizeHint().width()) << r;
        EXPECT_LE(box.right(), dlg->width()) << r;
        if (r > 0) {
            EXPECT_GT(box.left(), dlg->RangeButton(r - 1)->geometry().right()) << r;
        }
    }
    emit dlg->LevelSlider(0)->scrolled(5, -40);
    ASSERT_SOON(dlg->LevelEdit(0)->text() == QStringLiteral("-40"), 5000);
    EXPECT_EQ(dlg->Model().Level(0, 0), -40);
    QTest::mouseClick(dlg->RangeButton(1), Qt::LeftButton);
    EXPECT_EQ(dlg->Range(), 1);
    EXPECT_EQ(dlg->LevelEdit(0)->text(), QStringLiteral("0"));
    dlg->LevelEdit(0)->setText(QStringLiteral("100"));
    EXPECT_EQ(dlg->Model().Level(1, 0), 100);
    EXPECT_EQ(dlg->LevelSlider(0)->GetPos(), 100);
    QTest::mouseClick(dlg->RangeButton(0), Qt::LeftButton);
    EXPECT_EQ(dlg->LevelEdit(0)->text(), QStringLiteral("-40"));
    QTest::mouseClick(dlg->LuminosityBox(), Qt::LeftButton);
    EXPECT_TRUE(dlg->Model().m_bPreserveLuminosity);
    dlg->OnReset();
    EXPECT_EQ(dlg->Model().Level(1, 0), 0);
    EXPECT_EQ(dlg->Range(), 0);
    EXPECT_TRUE(dlg->Model().m_bPreserveLuminosity);
    // Switches luminosity preservation off again, so that the pixel checks below can expect red to
    // follow its table alone and green to stay put.
    QTest::mouseClick(dlg->LuminosityBox(), Qt::LeftButton);
    // OK at once after a change applies it, though the preview has not shown it.
    QTest::mouseClick(dlg->RangeButton(1), Qt::LeftButton);
    dlg->LevelEdit(0)->setText(QStringLiteral("100"));
    // Proves that the preview is still behind when OK comes, so the result must come from the
    // model and not from the last render.
    EXPECT_TRUE(dlg->IsRefreshPending());
    dlg->accept();
    Apply(*dlg);
    EXPECT_EQ(image.GetHistoryCodes(), (std::vector<int>{2, 81}));
    const auto tables = dlg->Model().BuildLookupTables();
    const COLORREF before = original.GetPixelColor(17, 9);
    const COLORREF after = image.m_bmpDisplay.GetPixelColor(17, 9);
    EXPECT_EQ(GetRValue(after), tables[0][GetRValue(before)]);
    EXPECT_NE(GetRValue(after), GetRValue(before));
    EXPECT_EQ(GetGValue(after), GetGValue(before));
}

// The first round changes values and presses OK; the second only opens the dialog again and checks
// that the defaults are back.
TEST_F(AdjustDialogs, CameraEnhanceStrengthFollowsTheRadiosAndValuesStartFresh)
{
    for (int round = 0; round < 2; ++round) {
        auto dlg = CreateFilterDialog(ID_COLOR_CAMERA_ENHANCE, &image);
        auto* cam = static_cast<CDlgCameraEnhance*>(dlg.get());
        Capture(*dlg);
        // Brightness, quality, saturation, sharpness, speck removal, strength.
        EXPECT_EQ(dlg->Values(), (std::vector<double>{7, 25, 0, 1, 10, 40}));
        EXPECT_TRUE(cam->StrengthButton(1)->isChecked());
        if (round == 1)
            break;
        emit cam->ValueSlider(0)->scrolled(5, 44); // quality
        ASSERT_SOON(dlg->Value(CDlgCameraEnhance::Quality) == 44, 5000);
        const int strengths[3] = {10, 40, 90};
        // Starts from the checked middle button, so each click is a real change, and ends on 90,
        // the strength expected after settling.
        for (int choice : {2, 0, 1, 2}) {
            QTest::mouseClick(cam->StrengthButton(choice), Qt::LeftButton);
            EXPECT_EQ(dlg->Value(CDlgCameraEnhance::NoiseStrength), strengths[choice]);
            EXPECT_EQ(dlg->RefreshInterval(), 10);
        }
        Settle(*dlg);
        EXPECT_EQ(LastValues().back(), 90);
        // OK right after a click applies the clicked strength.
        QTest::mouseClick(cam->StrengthButton(0), Qt::LeftButton);
        dlg->accept();
        // Drops the preview calls, so that what is found afterwards comes from Apply, with the
        // apply flag set.
        calls.clear();
        Apply(*dlg);
        ASSERT_FALSE(calls.empty());
        // The last 10 is the strength just clicked; the one before it is the unchanged speck
        // removal.
        EXPECT_EQ(calls.back().first, (std::vector<double>{7, 44, 0, 1, 10, 10}));
        EXPECT_TRUE(calls.back().second);
        EXPECT_EQ(image.GetHistoryCodes(), (std::vector<int>{2, 90}));
    }
}

TEST_F(AdjustDialogs, CameraEnhanceLeftPanePansBoth)
{
    // Replaces the default image with a larger one, to give the preview room to pan.
    LoadImage(600, 500);
    auto dlg = std::make_unique<CDlgCameraEnhance>(&image);
    Capture(*dlg);
    const CRect before = dlg->Viewport().SourceRect();
    SendMouse(dlg.get(), QEvent::MouseButtonPress, QPoint(80, 100), Qt::LeftButton);
    EXPECT_TRUE(dlg->IsPreviewDragging());
    SendMouse(dlg.get(), QEvent::MouseMove, QPoint(40, 60), Qt::LeftButton);
    SendMouse(dlg.get(), QEvent::MouseButtonRelease, QPoint(40, 60), Qt::NoButton);
    const CRect after = dlg->Viewport().SourceRect();
    // The drag covers 40 pixels on each axis, and the source rectangle must move by the same
    // amount. The absolute value leaves the direction open.
    EXPECT_EQ(std::abs(after.left - before.left), 40);
    EXPECT_EQ(std::abs(after.top - before.top), 40);
    dlg->reject();
}

// Starting from an empty profile gives the defaults 20 and 30. Accepting alone must store the
// values, as Apply is not called here.
TEST_F(AdjustDialogs, ColorShadeKeepsItsValuesInTheProfile)
{
    {
        auto dlg = CreateFilterDialog("CDlgColorShade", &image);
        EXPECT_EQ(dlg->Values(), (std::vector<double>{20, 30}));
        dlg->Edit(1)->setText(QStringLiteral("75"));
        EXPECT_EQ(dlg->Slider(1)->GetPos(), 75);
        EXPECT_EQ(dlg->Slider(0)->GetPos(), 20);
        emit dlg->Slider(0)->scrolled(5, 60);
        ASSERT_SOON(dlg->Edit(0)->text().startsWith(QStringLiteral("60")), 5000);
        EXPECT_EQ(dlg->RefreshInterval(), 150);
        dlg->accept();
    }
    // The fallback of -1 makes a missing entry differ from any value the dialog was given.
    EXPECT_EQ(profile.GetProfileInt("Color Shade", "Azimuth", -1), 60);
    EXPECT_EQ(profile.GetProfileInt("Color Shade", "Elevation", -1), 75);
    auto dlg = CreateFilterDialog("CDlgColorShade", &image);
    EXPECT_EQ(dlg->Values(), (std::vector<double>{60, 75}));
    dlg->reject();
}

// Clicks through the thumbnails, checking the accumulated shifts after each one, and touches the
// image only at the end.
TEST_F(AdjustDialogs, ColorCorrectionClicksStepsAndOkWritesOnce)
{
    const Bitmap original = image.m_bmpDisplay;
    {
        auto dlg = CreateFilterDialog(ID_COLOR_CORRECTION, &image);
        dlg->reject();
    }
    EXPECT_TRUE(image.m_bmpDisplay == original);
    EXPECT_EQ(image.GetHistoryCodes(), std::vector<int>{2});

    auto dlg = std::make_unique<CDlgColorCorrection>(&image);
    // A reference into the dialog, so each click shows up here at once; it must not be used after
    // the dialog is gone.
    filters::ColorVariations& m = dlg->Model();
    EXPECT_EQ(m.m_nAmount, 5);
    EXPECT_EQ(m.m_nRange, 1);
    EXPECT_EQ(m.m_nSelectBy, 0);
    EXPECT_TRUE(dlg->RangeButton(1)->isChecked());
    EXPECT_TRUE(dlg->MeasureButton(0)->isChecked());
    EXPECT_EQ(dlg->width(), dlg->Layout().window.cx - 6);
    // Presses and releases at the centre of a thumbnail, using the dialog's own layout, so the
    // test does not depend on fixed coordinates.
    auto click = [&](int pos) {
        const CRect& r = dlg->Layout().thumb[pos];
        const QPoint pt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMouse(dlg.get(), QEvent::MouseButtonPress, pt, Qt::LeftButton);
        SendMouse(dlg.get(), QEvent::MouseButtonRelease, pt, Qt::NoButton);
    };
    // A current result changes nothing but marks the measure touched.
    click(5);
    EXPECT_TRUE(m.m_bTouched[0]);
    EXPECT_EQ(m.m_nRedShift[0][128], 0);
    // The red variant adds exactly the red step it showed.
    const Bitmap redShown = m.m_bmpThumb[6];
    click(6);
    EXPECT_GT(m.m_nRedShift[0][128], 0);
    EXPECT_TRUE(m.m_bmpThumb[1] == redShown);
    // Typing the amount moves the slider and leaves the thumbnails alone; 0 then adds nothing.
    const Bitmap shown = m.m_bmpThumb[9];
    dlg->AmountEdit()->setText(QStringLiteral("0"));
    EXPECT_EQ(dlg->AmountSlider()->GetPos(), 0);
    EXPECT_TRUE(m.m_bmpThumb[9] == shown);
    // Taken after the red click, so it is the accumulated shift that a click with amount 0 must
    // preserve.
    const int before = m.m_nRedShift[0][100];
    click(9);
    EXPECT_EQ(m.m_nRedShift[0][100], before);
    // The source clears the correction.
    click(0);
    EXPECT_EQ(m.m_nRedShift[0][128], 0);
    EXPECT_TRUE(m.m_bmpThumb[1] == m.m_bmpThumb[0]);
    dlg->AmountEdit()->setText(QStringLiteral("7"));
    click(11); // darker
    dlg->accept();
    Apply(*dlg);
    EXPECT_EQ(image.GetHistoryCodes(), (std::vector<int>{2, 80}));
    const COLORREF b = original.GetPixelColor(50, 50);
    const COLORREF a = image.m_bmpDisplay.GetPixelColor(50, 50);
    // Compares the sum of the three channels, so the test asks for a darker pixel overall without
    // fixing how much each channel drops.
    EXPECT_LT(GetRValue(a) + GetGValue(a) + GetBValue(a), GetRValue(b) + GetGValue(b) + GetBValue(b));
    EXPECT_TRUE(image.m_bmpBase == image.m_bmpDisplay);
}
