// The colour picker dialog driven as a user drives it, offscreen.
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "controls/bitmap_slider.h"
#include "controls/num_edit.h"
#include "panels/color_picker_qt.h"
#include "panels/dlg_color_picker_qt.h"
#include "platform/bitmap_qt.h"

namespace {

class ColorPickerTest : public ::testing::Test {
protected:
    void Open(int r, int g, int b)
    {
        dlg = std::make_unique<CDlgColorPicker>();
        dlg->m_nRed = r;
        dlg->m_nGreen = g;
        dlg->m_nBlue = b;
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    QStringList Edits() const
    {
        QStringList out;
        for (int ch = 0; ch < PICKER_CHANNELS; ++ch)
            out << dlg->Edit(ch)->text();
        return out;
    }
    COLORREF Rgb() const { return RGB(dlg->m_nRed, dlg->m_nGreen, dlg->m_nBlue); }
    void Select(int channel) { QTest::mouseClick(dlg->ChannelButton(channel), Qt::LeftButton); }
    // Types into an edit the way the user does: select everything, then keys.
    void Type(int channel, const QString& text)
    {
        CNumEdit* e = dlg->Edit(channel);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QCoreApplication::processEvents();
    }
    std::unique_ptr<CDlgColorPicker> dlg;
};

TEST_F(ColorPickerTest, OpensOnTheStartingColourQuantisedThroughHsv)
{
    struct Case {
        int r, g, b;
        QStringList edits;
        CPoint marker;
        COLORREF ok;
    };
    const Case cases[] = {
        {255, 255, 255, {"0°", "0%", "100%", "255", "255", "255"}, {268, 30}, RGB(255, 255, 255)},
        {128, 128, 128, {"0°", "0%", "50%", "127", "127", "127"}, {140, 30}, RGB(127, 127, 127)},
        {255, 0, 1, {"359°", "100%", "100%", "255", "0", "4"}, {268, 285}, RGB(255, 0, 4)},
        {255, 128, 0, {"30°", "100%", "100%", "255", "127", "0"}, {268, 285}, RGB(255, 127, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        Open(c.r, c.g, c.b);
        EXPECT_EQ(Edits(), c.edits);
        EXPECT_EQ(dlg->m_ptMarker, c.marker);
        EXPECT_EQ(dlg->m_nChannel, PICKER_HUE);
        EXPECT_TRUE(dlg->ChannelButton(PICKER_HUE)->isChecked());
        EXPECT_TRUE(dlg->Slider(PICKER_HUE)->isVisible());
        EXPECT_FALSE(dlg->Slider(PICKER_RED)->isVisible());
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(dlg->m_crColor, c.ok);
    }
}

TEST_F(ColorPickerTest, FieldClickAndDragSetTheTwoAxisChannels)
{
    Open(0, 0, 0);
    Select(PICKER_RED); // B across, G down
    EXPECT_TRUE(dlg->Slider(PICKER_RED)->isVisible());
    EXPECT_FALSE(dlg->Slider(PICKER_HUE)->isVisible());
    QTest::mousePress(dlg.get(), Qt::LeftButton, {}, QPoint(267, 284));
    EXPECT_EQ(Rgb(), RGB(0, 254, 254));
    EXPECT_EQ(dlg->Edit(PICKER_GREEN)->text(), "254");
    EXPECT_EQ(dlg->Edit(PICKER_HUE)->text(), "180°"); // converted to HSV
    EXPECT_EQ(dlg->m_crColor, RGB(0, 254, 254));
    // A drag beyond the corner reaches the maxima.
    QTest::mouseMove(dlg.get(), QPoint(400, 400));
    EXPECT_EQ(Rgb(), RGB(0, 255, 255));
    EXPECT_EQ(dlg->m_ptMarker, CPoint(268, 285));
    QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, QPoint(400, 400));
    // After the release moving the mouse changes nothing.
    QTest::mouseMove(dlg.get(), QPoint(100, 100));
    EXPECT_EQ(Rgb(), RGB(0, 255, 255));
    // A press outside the field does nothing.
    QTest::mouseClick(dlg.get(), Qt::LeftButton, {}, QPoint(5, 100));
    EXPECT_EQ(Rgb(), RGB(0, 255, 255));
}

TEST_F(ColorPickerTest, CtrlAndShiftLockTheDragToOneAxis)
{
    Open(255, 0, 0); // H 0 S 100 V 100; the H field has V across, S down
    QTest::mousePress(dlg.get(), Qt::LeftButton, {}, QPoint(140, 157)); // V 49, S 49
    EXPECT_EQ(dlg->m_nValue, 49);
    EXPECT_EQ(dlg->m_nSaturation, 49);
    QMouseEvent ctrl(QEvent::MouseMove, QPointF(50, 250), QPointF(50, 250), Qt::NoButton, Qt::LeftButton,
                     Qt::ControlModifier);
    QApplication::sendEvent(dlg.get(), &ctrl);
    EXPECT_EQ(dlg->m_ptMarker, CPoint(50, 157));
    EXPECT_EQ(dlg->m_nValue, 14); // only V followed
    EXPECT_EQ(dlg->m_nSaturation, 49);
    QMouseEvent shift(QEvent::MouseMove, QPointF(200, 40), QPointF(200, 40), Qt::NoButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    QApplication::sendEvent(dlg.get(), &shift);
    EXPECT_EQ(dlg->m_ptMarker, CPoint(50, 40));
    EXPECT_EQ(dlg->m_nValue, 14);
    EXPECT_EQ(dlg->m_nSaturation, 3); // only S followed
    QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, QPoint(200, 40));
}

TEST_F(ColorPickerTest, ChannelSwitchMovesTheMarkerToTheColourInTheNewLayout)
{
    Open(0, 0, 0);
    Type(PICKER_RED, "10");
    Type(PICKER_GREEN, "20");
    Type(PICKER_BLUE, "30");
    EXPECT_EQ(Rgb(), RGB(10, 20, 30)); // typed RGB is converted to HSV, not back
    EXPECT_EQ(dlg->m_nHue, 210);
    EXPECT_EQ(dlg->Slider(PICKER_HUE)->GetPos(), 210); // the visible slider follows
    Select(PICKER_GREEN);
    EXPECT_EQ(dlg->m_ptMarker, CPoint(43, 40));
    EXPECT_EQ(dlg->Slider(PICKER_GREEN)->GetPos(), 20);
}

TEST_F(ColorPickerTest, EditsWrittenByTheDialogDoNotConvertBack)
{
    Open(0, 0, 0);
    Type(PICKER_RED, "10");
    Type(PICKER_GREEN, "20");
    Select(PICKER_BLUE);
    // The slider's change writes the HSV edits; were those writes taken as
    // typed, HSV would convert back to RGB and the colour would drift to
    // (9,18,28).
    dlg->OnVScroll(PICKER_BLUE, 30);
    EXPECT_EQ(Rgb(), RGB(10, 20, 30));
    EXPECT_EQ(dlg->Edit(PICKER_BLUE)->text(), "30");
    EXPECT_EQ(dlg->Edit(PICKER_HUE)->text(), "210°");
    EXPECT_EQ(dlg->m_crColor, RGB(10, 20, 30));
}

TEST_F(ColorPickerTest, TypedValuesOutsideTheRangeAreRefusedOrHeld)
{
    Open(255, 0, 0);
    Type(PICKER_HUE, "40");
    EXPECT_EQ(dlg->m_nHue, 40);
    const COLORREF at40 = Rgb();
    EXPECT_EQ(at40, RGB(255, 170, 0));
    QTest::keyClicks(dlg->Edit(PICKER_HUE), "0"); // 400: refused by the edit
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->m_nHue, 40);
    EXPECT_EQ(ReadLeadingInt(dlg->Edit(PICKER_HUE)->text().toStdString()), 40);
    EXPECT_EQ(Rgb(), at40);
    EXPECT_EQ(dlg->Slider(PICKER_HUE)->GetPos(), 40);

    // Text that comes without a keystroke (paste) escapes the edit's check:
    // the dialog holds it to the channel's range.
    dlg->Edit(PICKER_SATURATION)->setText("250");
    EXPECT_EQ(dlg->m_nSaturation, 100);
    dlg->Edit(PICKER_RED)->setText("-7");
    EXPECT_EQ(dlg->m_nRed, 0);
    dlg->Edit(PICKER_BLUE)->setText("999");
    EXPECT_EQ(dlg->m_nBlue, 255);
    EXPECT_LE(dlg->m_nSaturation, 100);
    EXPECT_LE(dlg->m_nValue, 100);
}

TEST_F(ColorPickerTest, TheStripSliderSetsTheSelectedChannel)
{
    Open(255, 0, 0);
    Select(PICKER_HUE);
    CBitmapSlider* s = dlg->Slider(PICKER_HUE);
    // y 100 on the hue slider is 226 degrees.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(10, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->m_nHue, 226);
    EXPECT_EQ(dlg->Edit(PICKER_HUE)->text(), "226°");
    EXPECT_EQ(Rgb(), RGB(0, 59, 255));
    EXPECT_EQ(dlg->m_crColor, Rgb());
    EXPECT_EQ(dlg->m_ptMarker, CPoint(268, 285)); // not an axis of its own layout
    // The keys step the value: Page Down is a fifth of the range up.
    s->setFocus();
    QTest::keyClick(s, Qt::Key_PageDown);
    EXPECT_EQ(s->GetPos(), 298);
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->m_nHue, 298);
}

TEST_F(ColorPickerTest, PaintShowsStripFieldMarkerAndSwatches)
{
    Open(255, 0, 0);
    Select(PICKER_RED); // R fixed at 255: B across, G down
    const QImage img = dlg->grab().toImage();
    EXPECT_EQ(img.pixelColor(13 + 100, 30 + 100), QColor(255, 101, 100));
    EXPECT_EQ(img.pixelColor(290, 30), QColor(1, 0, 0));        // strip: dark at the top
    EXPECT_EQ(img.pixelColor(290, 284), QColor(255, 0, 0));     // bright at the bottom
    EXPECT_EQ(img.pixelColor(370, 35), QColor(255, 0, 0));      // upper swatch
    EXPECT_EQ(img.pixelColor(370, 60), QColor(255, 0, 0));      // lower swatch
    // The marker sits at B 0, G 0: the field's top left corner, clipped to it.
    EXPECT_EQ(dlg->m_ptMarker, CPoint(13, 30));
    EXPECT_NE(img.pixelColor(13 + 5, 30 + 5), QColor(255, 1, 5));
    EXPECT_EQ(img.pixelColor(13 + 20, 30 + 20), QColor(255, 21, 20));
    EXPECT_EQ(dlg->FieldBitmap(PICKER_RED).GetPixelColor(0, 0), RGB(255, 1, 0));
}

TEST_F(ColorPickerTest, TheFieldShowsTheSquareCursor)
{
    Open(0, 0, 0);
    auto hover = [this](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, dlg->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(dlg.get(), &move);
    };
    hover(QPoint(100, 100));
    EXPECT_EQ(dlg->cursor().shape(), Qt::BitmapCursor);
    hover(QPoint(5, 5));
    EXPECT_EQ(dlg->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ColorPickerTest, CancelLeavesTheCallersColour)
{
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<CDlgColorPicker*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->Edit(PICKER_RED)->setText("1");
        d->reject();
    });
    COLORREF c = RGB(9, 8, 7);
    EXPECT_FALSE(PickColor(nullptr, c));
    EXPECT_EQ(c, RGB(9, 8, 7));
}

TEST_F(ColorPickerTest, PickColorRunsThePickerFromTheCallersColour)
{
    QString seen;
    QTimer::singleShot(0, [&seen] {
        auto* d = qobject_cast<CDlgColorPicker*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = d->windowTitle();
        EXPECT_EQ(d->m_nRed, 255); // (255, 0, 0) survives the round trip
        d->Edit(PICKER_GREEN)->setText("100");
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    COLORREF c = RGB(255, 0, 0);
    EXPECT_TRUE(PickColor(nullptr, c));
    EXPECT_EQ(c, RGB(255, 100, 0));
    EXPECT_EQ(seen, "Color Picker");

    // The seam answers in place of the dialog.
    SetColorPickerHook([](QWidget*, COLORREF& col) {
        col = RGB(1, 2, 3);
        return true;
    });
    EXPECT_TRUE(PickColor(nullptr, c));
    EXPECT_EQ(c, RGB(1, 2, 3));
    SetColorPickerHook(nullptr);
}

TEST(BitmapPainterTest, SourceRectangleIsStretchedNearestNeighbour)
{
    Bitmap bmp;
    ASSERT_EQ(bmp.Create(3, 2, 24), BITMAP_SUCCESS);
    bmp.PutPixelColor(0, 0, RGB(255, 0, 0));
    bmp.PutPixelColor(0, 1, RGB(0, 255, 0));
    bmp.PutPixelColor(1, 0, RGB(0, 0, 255));
    bmp.PutPixelColor(1, 1, RGB(255, 255, 0));
    bmp.PutPixelColor(0, 2, RGB(9, 9, 9));
    QImage out(8, 8, QImage::Format_RGB32);
    out.fill(Qt::white);
    {
        QPainter p(&out);
        DrawBitmap(p, QRect(2, 2, 4, 4), bmp, QRect(0, 0, 2, 2)); // column 2 left out
    }
    EXPECT_EQ(out.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(out.pixelColor(3, 3), QColor(255, 0, 0));
    EXPECT_EQ(out.pixelColor(4, 2), QColor(0, 255, 0));
    EXPECT_EQ(out.pixelColor(5, 3), QColor(0, 255, 0));
    EXPECT_EQ(out.pixelColor(2, 4), QColor(0, 0, 255));
    EXPECT_EQ(out.pixelColor(5, 5), QColor(255, 255, 0));
    EXPECT_EQ(out.pixelColor(6, 2), QColor(Qt::white));
}

} // namespace
