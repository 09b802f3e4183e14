// The preview filter dialogs, offscreen: values from the profile and their
// defaults, typed and slid values reaching the filter after the debounce,
// OK storing and applying as one undo step, Cancel storing nothing, zoom and
// pan of the preview.
#include <atomic>
#include <climits>
#include <mutex>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "filterdlg/filter_dialogs.h"
#include "../controls/wait_for.h"
#include "image/app_state.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "platform/profile.h"
#include "res/menus/command_ids.h"
#include "effect_fixture.h"

namespace {

// The effect dialogs' fixture on an image of its own noise, with the program's
// state reset.
class FilterDialogs : public EffectDialogTest {
protected:
    FilterDialogs() { imageSeed = 3; }
    std::unique_ptr<CDlgFilterPreview> Open(UINT id)
    {
        auto dlg = CreateFilterDialog(id, &image);
        Record(dlg.get());
        return dlg;
    }
    ScopedAppState appState;
};

// One row per dialog: its first-use values and how its first value row
// reads a typed text and a slider position.
struct DialogCase {
    UINT id;
    std::vector<double> defaults;
    int row;            // the value row exercised
    const char* typed;  // a text typed into it
    double typedValue;  // what the filter then gets for that row's value
    int sliderPos;      // a slider position
    double slidValue;
    int typingDelay;
};

const DialogCase kCases[] = {
    {ID_FILTER_GAUSSIAN_BLUR, {5}, 0, "0", 1, 37, 37, 150},
    {ID_FILTER_UNSHARP_MASK, {1, 5, 0}, 0, "7.9", 7, 12, 12, 50},
    {ID_COLOR_THRESHOLD, {128}, 0, "200", 200, 17, 17, 50},
    {ID_COLOR_BRIGHTNESS_CONTRAST, {0, 0}, 1, "150", 15, -100, -100, 100},
    {ID_COLOR_GAMMA, {1.0}, 0, "2.555", 2.555, 255, 2.55, 50},
    {ID_FILTER_COLORIZE, {0, 50, 50}, 0, "150", 100, 30, 30, 50},
    {ID_FILTER_CUBISM, {10}, 0, "250", 100, 1, 1, 50},
    {ID_FILTER_GLASS_TILE, {10, 10}, 1, "0", 1, 60, 60, 50},
    {ID_FILTER_EMBOSS, {0, 90, 50}, 1, "120", 120, 180, 180, 50},
    {ID_FILTER_COLOR_EMBOSS, {0, 40, 20}, 0, "500", 360, 90, 90, 50},
    {ID_FILTER_DESPECKLE, {5, 50}, 0, "80", 50, 20, 20, 50},
    {ID_FILTER_MAXIMUM, {3}, 0, "", 0, 10, 10, 50}, // emptied: 0 reaches the filter
    {ID_FILTER_MEDIAN, {3}, 0, "1", 1, 7, 7, 50},
    {ID_FILTER_MINIMUM, {3}, 0, "", 0, 4, 4, 50},
    {ID_COLOR_POSTERIZE, {3}, 0, "9", 9, 255, 255, 50},
    {ID_FILTER_SOLARIZE, {127}, 0, "70", 70, 127, 127, 50},
    {ID_COLOR_REDUCE, {256}, 0, "0", 1, 16, 16, 50},
    {ID_FILTER_OLD_PHOTO, {70}, 0, "", 0, 99, 99, 50},
    {ID_FILTER_SHARPEN, {10}, 0, "", 1, 100, 100, 50},
};

} // namespace

TEST_F(FilterDialogs, DefaultsTypingSlidingAndTheDebouncedRender)
{
    g_crForeground() = RGB(0, 0, 0);
    for (const DialogCase& c : kCases) {
        SCOPED_TRACE(std::to_string(c.id));
        renders.clear();
        auto dlg = Open(c.id);
        const int param = c.row; // rows follow the parameters
        std::vector<double> first(dlg->Values().begin(), dlg->Values().begin() + c.defaults.size());
        EXPECT_EQ(first, c.defaults);
        // The first render is armed by the opening; a burst renders once.
        EXPECT_TRUE(dlg->IsRefreshPending());
        dlg->Edit(c.row)->setText(QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(dlg->Value(param), c.typedValue);
        EXPECT_EQ(dlg->RefreshInterval(), c.typingDelay);
        EXPECT_EQ(dlg->Edit(c.row)->text(), QString::fromUtf8(c.typed)); // the field keeps what was typed

        emit dlg->Slider(c.row)->scrolled(5, c.sliderPos);
        EXPECT_DOUBLE_EQ(dlg->Value(param), c.slidValue);
        EXPECT_EQ(dlg->RefreshInterval(), 150);
        EXPECT_EQ(RenderCount(), 0);
        // One render once the burst's timer fires, and none after it.
        ASSERT_SOON(RenderCount() == 1 && !dlg->IsRefreshPending(), 10000);
        dlg->WaitForRender();
        ASSERT_EQ(renders.size(), 1u);
        EXPECT_FALSE(renders[0].apply);
        EXPECT_DOUBLE_EQ(renders[0].values.at(param), c.slidValue);
        const CRect win = dlg->Viewport().RenderWindow();
        EXPECT_EQ(renders[0].x, win.left);
        EXPECT_EQ(renders[0].w, win.Width());
        EXPECT_EQ(renders[0].h, win.Height());
        dlg->reject();
    }
}

TEST_F(FilterDialogs, OkStoresTheShownValuesAndCancelStoresNothing)
{
    // Stored values are read back (clamped), Cancel leaves them, OK writes them.
    profile.WriteProfileInt("Unsharp Mask", "Radius", 150);
    profile.WriteProfileInt("Maximum", "Value", 99);
    profile.WriteProfileInt("Solarize", "Threshold", 300);
    profile.WriteProfileInt("Color Emboss", "Angle", 4550);
    const auto stored = profile.values;
    struct Case {
        UINT id;
        std::vector<double> opens;
    } cases[] = {{ID_FILTER_UNSHARP_MASK, {1, 5, 0}}, {ID_FILTER_MAXIMUM, {99}}, {ID_FILTER_SOLARIZE, {127}},
                 {ID_FILTER_COLOR_EMBOSS, {45, 40, 20}}}; // the field shows whole degrees, and the value is what it shows
    for (const Case& c : cases) {
        auto dlg = Open(c.id);
        EXPECT_EQ(dlg->Values(), c.opens) << c.id;
        dlg->reject();
    }
    EXPECT_EQ(profile.values, stored);

    auto unsharp = Open(ID_FILTER_UNSHARP_MASK);
    unsharp->Edit(0)->setText(QStringLiteral("7.9"));
    unsharp->Edit(2)->setText(QStringLiteral("12"));
    unsharp->accept();
    EXPECT_EQ(profile.GetProfileInt("Unsharp Mask", "Radius", -1), 700);
    EXPECT_EQ(profile.GetProfileInt("Unsharp Mask", "Amount", -1), 5);
    EXPECT_EQ(profile.GetProfileInt("Unsharp Mask", "Threshold", -1), 12);
    EXPECT_EQ(Open(ID_FILTER_UNSHARP_MASK)->Values(), (std::vector<double>{7, 5, 12}));

    // Values that are never stored start over at every opening.
    for (UINT id : {30044u, 30031u, 30004u, 30027u, 30034u}) {
        auto dlg = Open(id);
        emit dlg->Slider(0)->scrolled(5, 2);
        dlg->accept();
        const auto again = Open(id)->Values();
        EXPECT_EQ(again, filters::DefaultValues(dlg->Descriptor())) << id;
    }
}

TEST_F(FilterDialogs, OkAppliesAsOneUndoStepWithItsHistoryCode)
{
    image.StartHistory(2);
    const Bitmap original = image.m_bmpDisplay;
    auto dlg = CreateFilterDialog(ID_COLOR_POSTERIZE, &image); // real filter
    dlg->Edit(0)->setText(QStringLiteral("2"));
    dlg->accept();
    dlg->ApplyToImage([](CPaintImage& img, int code) {
        SaveUndoRect(&img, 0, 0, img.m_bmpDisplay.GetWidth(), img.m_bmpDisplay.GetHeight(), code);
    });
    EXPECT_EQ(image.GetHistoryCodes(), (std::vector<int>{2, 60}));
    EXPECT_FALSE(image.m_bmpDisplay == original);
    for (int x = 0; x < 50; ++x) {
        const BYTE v = image.m_bmpDisplay.RowPtr(7)[x];
        EXPECT_TRUE(v == 0 || v == 255) << int(v);
    }
    EXPECT_TRUE(image.m_bmpBase == image.m_bmpDisplay);
}

TEST_F(FilterDialogs, EmptiedRankSizeGivesBlackOrWhiteInPreviewAndAfterOk)
{
    // The emptied field's 0 reaches the filters as it is: the maximum gives
    // black, the minimum white, in the preview and in the one undo step OK
    // applies. The maximum stores the 0; the minimum stores nothing.
    const struct {
        UINT id;
        BYTE empty;
        int code;
    } cases[] = {{ID_FILTER_MAXIMUM, 0, 69}, {ID_FILTER_MINIMUM, 255, 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        LoadImage(400, 300);
        image.StartHistory(2);
        auto dlg = CreateFilterDialog(c.id, &image); // real filter
        dlg->Edit(0)->setText(QString());
        EXPECT_EQ(dlg->Value(0), 0);
        Settle(*dlg);
        const CRect win = dlg->Viewport().RenderWindow();
        EXPECT_EQ(dlg->m_bmpPreview.RowPtr(win.top + 5)[3 * (win.left + 5)], c.empty);
        dlg->accept();
        dlg->ApplyToImage([](CPaintImage& img, int code) {
            SaveUndoRect(&img, 0, 0, img.m_bmpDisplay.GetWidth(), img.m_bmpDisplay.GetHeight(), code);
        });
        EXPECT_EQ(image.GetHistoryCodes(), (std::vector<int>{2, c.code}));
        for (int y : {0, 150, 299})
            for (int x : {0, 200, 399})
                EXPECT_EQ(image.m_bmpDisplay.RowPtr(y)[3 * x + 1], c.empty) << x << "," << y;
    }
    EXPECT_EQ(profile.GetProfileInt("Maximum", "Value", -1), 0);

    // A stored size outside 1..10 shows in the field with the thumb at the
    // slider's nearest end, and reaches the maximum filter unchanged.
    profile.WriteProfileInt("Maximum", "Value", 50);
    auto dlg = Open(ID_FILTER_MAXIMUM);
    EXPECT_EQ(dlg->Edit(0)->text(), QStringLiteral("50"));
    EXPECT_EQ(dlg->Slider(0)->GetPos(), 10);
    Settle(*dlg);
    EXPECT_EQ(LastRender().values, std::vector<double>{50});
}

TEST_F(FilterDialogs, TheRealPreviewChangesOnlyTheDialogsBitmaps)
{
    const Bitmap original = image.m_bmpDisplay;
    auto dlg = CreateFilterDialog(ID_COLOR_THRESHOLD, &image); // threshold
    dlg->OnTimer();
    dlg->WaitForRender();
    EXPECT_TRUE(image.m_bmpDisplay == original);
    const CRect win = dlg->Viewport().RenderWindow();
    const BYTE inside = dlg->m_bmpPreview.RowPtr(win.top + 3)[3 * (win.left + 3)];
    EXPECT_TRUE(inside == 0 || inside == 255);
    EXPECT_TRUE(dlg->m_bmpOriginal == original);
    EXPECT_EQ(dlg->m_bmpPreview.GetWidth(), 400);
    EXPECT_EQ(dlg->m_bmpSource.GetHeight(), 300);
}

TEST_F(FilterDialogs, ZoomButtonsLabelAndPan)
{
    auto dlg = Open(ID_FILTER_GAUSSIAN_BLUR);
    dlg->show();
    QLabel* label = dlg->ZoomLabel();
    EXPECT_EQ(label->text(), QStringLiteral("100%"));
    const CRect before = dlg->Viewport().RenderWindow();
    EXPECT_EQ(before.Width(), 150);

    dlg->OnZoomIn();
    EXPECT_EQ(label->text(), QStringLiteral("120%"));
    EXPECT_EQ(dlg->RefreshInterval(), 50);
    EXPECT_EQ(dlg->Viewport().RenderWindow().Width(), 124);

    // A press in the picture cancels the pending render and shows the
    // unfiltered image; the drag moves the view; the release renders 50 ms later.
    SendMouse(dlg.get(), QEvent::MouseButtonPress, QPoint(80, 80), Qt::LeftButton);
    EXPECT_TRUE(dlg->IsPreviewDragging());
    EXPECT_FALSE(dlg->IsRefreshPending());
    EXPECT_TRUE(dlg->m_bmpPreview == dlg->m_bmpOriginal);
    const int cx = dlg->Viewport().Width().C;
    SendMouse(dlg.get(), QEvent::MouseMove, QPoint(104, 80), Qt::LeftButton);
    EXPECT_EQ(dlg->Viewport().Width().C, cx - 20); // dragging right moves the image right
    SendMouse(dlg.get(), QEvent::MouseButtonRelease, QPoint(104, 80), Qt::NoButton);
    EXPECT_TRUE(dlg->IsRefreshPending());
    EXPECT_EQ(dlg->RefreshInterval(), 50);

    // The label resets to 100 % and the press goes on to the drag test,
    // which finds it outside the picture.
    const QPoint onLabel(80, 170);
    SendMouse(dlg.get(), QEvent::MouseButtonPress, onLabel, Qt::LeftButton);
    SendMouse(dlg.get(), QEvent::MouseButtonRelease, onLabel, Qt::NoButton);
    EXPECT_EQ(label->text(), QStringLiteral("100%"));
    EXPECT_EQ(dlg->Viewport().Zoom(), 1.0f);
    EXPECT_FALSE(dlg->IsPreviewDragging());
    const CRect after = dlg->Viewport().RenderWindow();
    EXPECT_GE(after.left, 0);
    EXPECT_LE(after.right, 400);

    // The buttons themselves.
    QTest::mouseClick(dlg->findChildren<QPushButton*>().at(1), Qt::LeftButton); // "-"
    EXPECT_EQ(label->text(), QStringLiteral("80%"));
    dlg->reject();
}

TEST_F(FilterDialogs, FloatingSelectionIsPastedIntoTheSourceOnly)
{
    LoadImage(60, 40);
    // A floating selection of 30 x 20 sticking out 20 px left and 5 px above.
    image.m_bmpFloat.Create(30, 20, 24);
    image.m_bmpFloat.Fill(RGB(1, 2, 3));
    image.m_bmpFloat.PutPixelColor(5, 20, RGB(200, 100, 50)); // the first pixel inside the image
    image.m_pFloatMask.Allocate(30, 20);
    image.m_nFloatX = -20;
    image.m_nFloatY = -5;
    image.m_nFloatWidth = 30;
    image.m_nFloatHeight = 20;
    image.m_rcFloat = CRect(0, 0, 10, 15);
    auto dlg = Open(ID_COLOR_THRESHOLD);
    EXPECT_EQ(dlg->m_bmpSource.GetPixelColor(0, 0), RGB(200, 100, 50));
    EXPECT_EQ(dlg->m_bmpSource.GetPixelColor(14, 9), RGB(1, 2, 3));
    EXPECT_EQ(dlg->m_bmpSource.GetPixelColor(15, 10), image.m_bmpDisplay.GetPixelColor(15, 10));
    EXPECT_TRUE(dlg->m_bmpOriginal == image.m_bmpDisplay);
    dlg->reject();
    image.DropFloatingSelection();
}

TEST_F(FilterDialogs, DialogSpecificRules)
{
    // Gamma: two decimals, the slider in hundredths.
    {
        auto dlg = Open(ID_COLOR_GAMMA);
        EXPECT_EQ(dlg->Edit(0)->text(), QStringLiteral(" 1.00"));
        EXPECT_EQ(dlg->Slider(0)->GetPos(), 100);
        emit dlg->Slider(0)->scrolled(5, 0);
        EXPECT_EQ(dlg->Edit(0)->text(), QStringLiteral(" 0.00"));
        dlg->Edit(0)->setText(QStringLiteral("x"));
        EXPECT_EQ(dlg->Value(0), 0.0);
    }
    // Median: the slider stops at 3 while the value may be 1.
    {
        auto dlg = Open(ID_FILTER_MEDIAN);
        dlg->Edit(0)->setText(QStringLiteral("1"));
        EXPECT_EQ(dlg->Value(0), 1);
        EXPECT_EQ(dlg->Slider(0)->GetPos(), 3);
    }
    // Colour count: 0 in the field counts as one colour.
    {
        auto dlg = Open(ID_COLOR_REDUCE);
        dlg->Edit(0)->setText(QStringLiteral("0"));
        EXPECT_EQ(dlg->Value(0), 1);
        EXPECT_EQ(dlg->Slider(0)->GetPos(), 1);
    }
    // Colorize tints towards the foreground colour, in preview and apply alike.
    {
        g_crForeground() = RGB(10, 20, 30);
        auto dlg = Open(ID_FILTER_COLORIZE);
        dlg->OnTimer();
        dlg->WaitForRender();
        ASSERT_EQ(renders.size(), 1u);
        EXPECT_EQ(renders[0].values, (std::vector<double>{0, 50, 50, 10, 20, 30}));
        dlg->ApplyToImage(nullptr);
        EXPECT_EQ(renders[1].values, renders[0].values);
        EXPECT_TRUE(renders[1].apply);
        renders.clear();
    }
    // Brightness/contrast: Reset puts both back to 0 and renders after 100 ms.
    {
        auto dlg = Open(ID_COLOR_BRIGHTNESS_CONTRAST);
        dlg->Edit(0)->setText(QStringLiteral("40"));
        emit dlg->Slider(1)->scrolled(5, -30);
        static_cast<CDlgBrightnessContrast*>(dlg.get())->OnReset();
        EXPECT_EQ(dlg->Values(), (std::vector<double>{0, 0}));
        EXPECT_EQ(dlg->Edit(1)->text(), QStringLiteral("0"));
        EXPECT_EQ(dlg->Slider(0)->GetPos(), 0);
        EXPECT_EQ(dlg->RefreshInterval(), 100);
    }
}

TEST_F(FilterDialogs, EmbossWarnsAboutOutOfRangeTypingAndClamps)
{
    RecordingMessageSink sink;
    ScopedMessageSink scoped(&sink);
    profile.WriteProfileInt("Emboss", "Elevation", 500); // hand-edited: no message at opening
    auto dlg = Open(ID_FILTER_EMBOSS);
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(dlg->Value(1), 180);
    dlg->Edit(1)->setText(QStringLiteral("250"));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "0과 180 사이의 값을 입력하세요.");
    EXPECT_EQ(dlg->Value(1), 180);
    dlg->accept();
    EXPECT_EQ(profile.GetProfileInt("Emboss", "Elevation", -1), 180);
}

TEST_F(FilterDialogs, CurtainRendersAtOnceAndAlwaysOpensHorizontal)
{
    auto dlg = CreateFilterDialog(ID_FILTER_CURTAIN, &image);
    auto* curtain = static_cast<CDlgCurtain*>(dlg.get());
    dlg->show();
    EXPECT_TRUE(curtain->DirectionButton(0)->isChecked());
    EXPECT_FALSE(dlg->IsRefreshPending());
    const Bitmap horizontal = dlg->m_bmpPreview;
    EXPECT_FALSE(horizontal == image.m_bmpDisplay);
    QTest::mouseClick(curtain->DirectionButton(1), Qt::LeftButton);
    EXPECT_EQ(dlg->Value(0), 1);
    EXPECT_FALSE(dlg->m_bmpPreview == horizontal);
    QTest::mouseClick(curtain->DirectionButton(0), Qt::LeftButton);
    EXPECT_TRUE(dlg->m_bmpPreview == horizontal);
    dlg->OnZoomIn();
    EXPECT_FALSE(dlg->IsRefreshPending());
    dlg->accept();
    EXPECT_TRUE(profile.values.empty());
    EXPECT_EQ(CreateFilterDialog(ID_FILTER_CURTAIN, &image)->Value(0), 0);
}

TEST_F(FilterDialogs, ChangesDuringARenderRenderOnceMoreAfterIt)
{
    std::atomic<bool> release{false};
    std::atomic<int> started{0};
    auto dlg = CreateFilterDialog(ID_COLOR_THRESHOLD, &image);
    dlg->SetFilterCall([&](CPaintImage&, Bitmap*, Bitmap*, int, int, int, int, const double* v, BOOL) {
        ++started;
        while (!release)
            std::this_thread::yield();
        std::lock_guard<std::mutex> lock(mutex);
        renders.push_back({0, 0, 0, 0, {v[0]}, FALSE});
    });
    dlg->OnTimer();
    EXPECT_TRUE(dlg->IsRendering());
    // Typing goes on while the filter runs; the newest value renders next.
    dlg->Edit(0)->setText(QStringLiteral("10"));
    dlg->Edit(0)->setText(QStringLiteral("20"));
    dlg->OnTimer();
    dlg->OnTimer();
    EXPECT_EQ(dlg->Value(0), 20);
    release = true;
    dlg->WaitForRender();
    EXPECT_FALSE(dlg->IsRendering());
    ASSERT_EQ(RenderCount(), 2);
    EXPECT_EQ(renders[1].values[0], 20);
    EXPECT_EQ(started, 2);
}
