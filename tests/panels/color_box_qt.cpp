// The colour box driven as a user drives it: the mixer page's edits, boxes,
// hue field, swap and reset, mix ratio and texture pop-up, the swatch page,
// and what the painting tools and the main frame receive.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "../app/shell_fixture.h"
#include "../tools/retouch_fixture.h"
#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "controls/page_tab_ctrl.h"
#include "controls/popup.h"
#include "controls/skin_button.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "panels/color_bar_qt.h"
#include "models/color_mixer.h"
#include "panels/color_mixer_qt.h"
#include "models/color_mixer_state.h"
#include "models/color_palette.h"
#include "panels/color_palette_qt.h"
#include "panels/color_picker_qt.h"
#include "panels/color_wnd_qt.h"
#include "panels/texture_picker_qt.h"
#include "panels/thumb_fill_wnd_qt.h"
#include "platform/message_sink.h"
#include "tools/brush_tools.h"
#include "tools/color_pick.h"

#include "../controls/wait_for.h"
#include "models/model_state.h"

namespace {

// Delivers one mouse event synchronously and straight to the widget, with no hit test, so pos may
// lie outside it as in a captured drag. As in Qt's own events, a move carries the held button only
// in the buttons state, and a release reports none still held.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Joins the three edits as "r,g,b", so one comparison covers the whole colour shown.
QString EditTexts(const CDlgColorMixer* m)
{
    return m->m_editRed->text() + "," + m->m_editGreen->text() + "," + m->m_editBlue->text();
}

// Writes a one-pixel checkerboard with a at (0, 0) and wherever x + y is even. The ASSERT leaves
// only this helper: the test goes on, with the failure recorded.
void SaveBmp(const QString& path, int w, int h, QRgb a, QRgb b)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, (x + y) % 2 ? b : a);
    ASSERT_TRUE(img.save(path, "BMP"));
}

// Finds a thumbnail by part of its file name, case-sensitively, so that the tests need not know
// the order of the list. Returns -1 if no name matches.
int IndexOf(const CThumbFillWnd* grid, const char* part)
{
    for (int i = 0; i < grid->m_arrNames.size(); ++i)
        if (grid->m_arrNames[i].contains(QLatin1String(part)))
            return i;
    return -1;
}

// Shows a colour box over a temporary folder with four texture files, one of them unreadable, and
// a swatch library. The mixer pointer belongs to bar and is valid only until TearDown resets it.
class ColorBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Black on white is the starting point that the tests compare unchanged colours with.
        appState->crForeground = RGB(0, 0, 0);
        appState->crBackground = RGB(255, 255, 255);
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("Textures"));
        SaveBmp(TexturePath("Brick.BMP"), 8, 4, qRgb(200, 0, 0), qRgb(0, 0, 200));
        SaveBmp(TexturePath("stone.bmp"), 6, 6, qRgb(10, 20, 30), qRgb(40, 50, 60));
        ASSERT_TRUE(QImage(5, 5, QImage::Format_RGB32).save(TexturePath("a.jpg"), "JPG"));
        QFile bad(TexturePath("torn.tif"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        // The extension gets the file listed, while its content fails to load; the texture test
        // needs both.
        bad.write("not a picture");
        bad.close();
        swatches = BuiltInSwatches();
        // Entries 3 and 5 differ from the built-in swatches, which shows whether a grid holds the
        // file's colours or the defaults.
        swatches[3] = RGB(11, 22, 33);
        swatches[5] = RGB(44, 55, 66);
        QDir(dir.path()).mkpath(QStringLiteral("Swatch Libraries"));
        ASSERT_TRUE(WriteSwatchLibrary(PalPath().toStdString(), swatches));
        bar = std::make_unique<CColorBar>();
        bar->StartUp(dir.filePath(QStringLiteral("Textures")), PalPath());
        bar->resize(198, 168);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        mixer = bar->m_pMixer;
    }
    void TearDown() override
    {
        // The box goes first, while the scoped states and the message sink of the fixture still
        // exist.
        bar.reset();
        // A hook set by a test may refer to that test's locals, so it must not outlive the test.
        SetColorPickerHook(nullptr);
    }
    QString TexturePath(const char* name) const { return dir.filePath(QStringLiteral("Textures/") + name); }
    QString PalPath() const { return dir.filePath(QStringLiteral("Swatch Libraries/Default.pal")); }
    // In the mixer's coordinates; events sent to the hue frame need the frame's position
    // subtracted.
    QPoint HueCentre() const
    {
        return QPoint((mixer->m_rcHueField.left + mixer->m_rcHueField.right) / 2,
                      (mixer->m_rcHueField.top + mixer->m_rcHueField.bottom) / 2);
    }

    ScopedAppState appState;
    ScopedModelState modelState;
    QTemporaryDir dir;
    SwatchArray swatches{};
    RecordingMessageSink sink;
    ScopedMessageSink scoped{&sink};
    std::unique_ptr<CColorBar> bar;
    CDlgColorMixer* mixer = nullptr;
};

} // namespace

TEST_F(ColorBoxTest, PagesFillTheBoxAndCollapseToTheirHeights)
{
    const QSize host = bar->widget()->size();
    // Both pages get the same rectangle: it starts at (1, 22) and leaves 3 pixels of the host's
    // width and 29 of its height uncovered.
    EXPECT_EQ(mixer->geometry(), QRect(1, 22, host.width() - 3, host.height() - 29));
    EXPECT_EQ(bar->m_pPalette->geometry(), mixer->geometry());
    EXPECT_EQ(bar->m_wndTabs->GetItemCount(), 2);
    // the hue field follows the page size
    EXPECT_EQ(mixer->m_bmpHueField.GetWidth(), mixer->width() - 49);
    EXPECT_EQ(mixer->m_rcHueField.right, mixer->width() - 46);

    // The open heights are 144 for the mixer and 151 for the swatches, and 24 is collapsed. A page
    // at its own open height collapses, any other height listed opens it: the swatch page at 144
    // goes to 151, not to 24.
    const struct {
        bool mixer;
        bool expanded;
        int height;
        int want;
        bool expandedAfter;
    } cases[] = {
        {true, false, 24, 144, true}, {true, true, 144, 24, false}, {true, true, 100, 144, true},
        {false, true, 151, 24, false}, {false, true, 144, 151, true}, {false, false, 24, 151, true},
    };
    for (const auto& c : cases) {
        // A copy, because the function writes the new state back through the pointer.
        bool expanded = c.expanded;
        EXPECT_EQ(ColorBoxCollapseHeight(c.mixer, c.height, &expanded), c.want);
        EXPECT_EQ(expanded, c.expandedAfter);
    }
}

TEST_F(ColorBoxTest, EditsEchoIntoTheEditedColour)
{
    mixer->m_editRed->setText(QStringLiteral("300"));
    // 300 exceeds 255 and loses its last digit, leaving 30; it is not clamped to 255.
    EXPECT_EQ(g_crForeground(), RGB(30, 0, 0));
    // the background box makes the background the edited colour
    QTest::mouseClick(mixer, Qt::LeftButton, {}, QPoint(28, 28));
    // The click changes only which colour is edited, and the three edits then show that one.
    EXPECT_EQ(g_nColorTarget(), 1);
    EXPECT_EQ(EditTexts(mixer), QStringLiteral("255,255,255"));
    mixer->m_editGreen->setText(QStringLiteral("-5"));
    // A negative component is not taken over, so the whole colour stays as it was.
    EXPECT_EQ(g_crBackground(), RGB(255, 255, 255));
    mixer->m_editBlue->setText(QString());
    EXPECT_EQ(g_crBackground(), RGB(255, 255, 255)); // green is still -5: nothing stored
    // Selecting first makes the typed digits replace the -5 instead of being added to it.
    mixer->m_editGreen->selectAll();
    QTest::keyClicks(mixer->m_editGreen, QStringLiteral("77"));
    // Green is valid again, so all three edits are read together; the emptied blue counts as 0.
    EXPECT_EQ(g_crBackground(), RGB(255, 77, 0));
    EXPECT_EQ(g_crForeground(), RGB(30, 0, 0));
    // and the foreground box back
    QTest::mouseClick(mixer, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(g_nColorTarget(), 0);
    EXPECT_EQ(EditTexts(mixer), QStringLiteral("30,0,0"));
}

TEST_F(ColorBoxTest, HueFieldPicksAndDragsBeyondIt)
{
    QWidget* field = mixer->m_pHueFrame;
    const QPoint centre = HueCentre();
    // Converts from the mixer's coordinates to those of the frame that receives the events.
    auto local = [&](QPoint p) { return p - field->pos(); };
    SendMouse(field, QEvent::MouseButtonPress, local(centre));
    // The expected colour is read from the field itself, so the test does not depend on the exact
    // gradient.
    const COLORREF picked = mixer->HueFieldColorAt(centre);
    EXPECT_EQ(g_crForeground(), picked);
    EXPECT_NE(picked, RGB(255, 255, 255));
    EXPECT_EQ(EditTexts(mixer), QStringLiteral("%1,%2,%3").arg(GetRValue(picked)).arg(GetGValue(picked)).arg(GetBValue(picked)));
    // sideways at the field's height: unchanged
    SendMouse(field, QEvent::MouseMove, local(QPoint(mixer->m_rcHueField.right + 3, centre.y())));
    EXPECT_EQ(g_crForeground(), picked);
    SendMouse(field, QEvent::MouseMove, local(QPoint(centre.x(), mixer->m_rcHueField.top - 5)));
    EXPECT_EQ(g_crForeground(), RGB(255, 255, 255));
    SendMouse(field, QEvent::MouseMove, local(QPoint(centre.x(), mixer->m_rcHueField.bottom + 5)));
    EXPECT_EQ(g_crForeground(), RGB(0, 0, 0));
    // released outside: no further pick
    SendMouse(field, QEvent::MouseButtonRelease, local(QPoint(centre.x(), mixer->m_rcHueField.bottom + 5)));
    EXPECT_EQ(g_crForeground(), RGB(0, 0, 0));
    // The release has to end the drag, or later moves would go on picking.
    EXPECT_FALSE(mixer->m_bPicking);
    // the field as painted: white on top, the hue at mid height
    EXPECT_EQ(mixer->HueFieldColorAt(QPoint(mixer->m_rcHueField.left, mixer->m_rcHueField.top)), RGB(255, 255, 255));
}

TEST_F(ColorBoxTest, OnAPaletteImageAPickBecomesTheEntryATypedColourOnlyItsCopy)
{
    // RGBQUAD is ordered blue, green, red, reserved, so {0, 0, 255, 0} is red and {255, 0, 0, 0}
    // is blue.
    std::vector<RGBQUAD> pal = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
    appState->nImageColors = unsigned(pal.size());
    // Points into the vector's storage, so pal must not grow or go away while the mixer matches
    // colours against it.
    appState->pImagePalette = pal.data();
    const QPoint centre = HueCentre();
    QTest::mousePress(mixer, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(mixer, Qt::LeftButton, {}, centre);
    // A pick is replaced by its nearest palette entry, so the colour and its matched copy are
    // equal.
    const COLORREF entry = NearestPaletteColor(pal.data(), int(pal.size()), mixer->HueFieldColorAt(centre));
    EXPECT_EQ(g_crForeground(), entry);
    EXPECT_EQ(g_crForegroundMatched(), entry);
    mixer->ShowColor(RGB(250, 20, 10));
    // A colour given by value is kept exactly; only the matched copy moves to the nearest entry,
    // here pure red.
    EXPECT_EQ(g_crForeground(), RGB(250, 20, 10));
    EXPECT_EQ(g_crForegroundMatched(), RGB(255, 0, 0));
}

TEST_F(ColorBoxTest, SwapAndResetWithEitherTarget)
{
    std::vector<RGBQUAD> pal = {{0, 0, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
    appState->nImageColors = unsigned(pal.size());
    appState->pImagePalette = pal.data();
    // Both targets run through the same steps, since swap and reset must change both colours
    // whichever one is edited.
    for (int target : {0, 1}) {
        g_nColorTarget() = target;
        g_crForeground() = RGB(240, 10, 0);
        g_crBackground() = RGB(5, 0, 230);
        // The globals were just written directly, so the mixer has to be told to show the edited
        // colour before the buttons are tried.
        mixer->ShowColor(EditedColor());
        mixer->m_btnSwap->click();
        EXPECT_EQ(g_crForeground(), RGB(5, 0, 230));
        EXPECT_EQ(g_crBackground(), RGB(240, 10, 0));
        // The matched copies have to follow the swap: (5, 0, 230) is nearest to blue and (240, 10,
        // 0) nearest to red.
        EXPECT_EQ(g_crForegroundMatched(), RGB(0, 0, 255));
        EXPECT_EQ(g_crBackgroundMatched(), RGB(255, 0, 0));
        // The target itself is not swapped, so the edits show the colour that has moved into it:
        // the old foreground for target 1, the old background for target 0.
        EXPECT_EQ(EditTexts(mixer), target ? QStringLiteral("240,10,0") : QStringLiteral("5,0,230"));
        mixer->m_btnReset->click();
        EXPECT_EQ(g_crForeground(), RGB(0, 0, 0));
        EXPECT_EQ(g_crBackground(), RGB(255, 255, 255));
        EXPECT_EQ(g_crForegroundMatched(), RGB(0, 0, 0));
        EXPECT_EQ(g_crBackgroundMatched(), RGB(255, 255, 255));
        EXPECT_EQ(EditTexts(mixer), target ? QStringLiteral("255,255,255") : QStringLiteral("0,0,0"));
    }
}

TEST_F(ColorBoxTest, DoubleClickOnABoxOpensThePicker)
{
    // Starts at a value unlike the expected one, so a hook that is never called fails the check.
    COLORREF offered = 1;
    // Stands in for the colour dialog: c brings in the current colour and takes out the chosen
    // one, and returning true means OK.
    SetColorPickerHook([&](QWidget*, COLORREF& c) {
        offered = c;
        c = RGB(1, 2, 3);
        return true;
    });
    g_crBackground() = RGB(9, 9, 9);
    QTest::mouseDClick(mixer, Qt::LeftButton, {}, QPoint(28, 28));
    EXPECT_EQ(offered, RGB(9, 9, 9));
    EXPECT_EQ(g_crBackground(), RGB(1, 2, 3));
    EXPECT_EQ(g_crForeground(), RGB(0, 0, 0));
    // The double-click also makes the background the edited colour, so the edits show the chosen
    // 1, 2, 3.
    EXPECT_EQ(g_nColorTarget(), 1);
    EXPECT_EQ(EditTexts(mixer), QStringLiteral("1,2,3"));
    SetColorPickerHook([](QWidget*, COLORREF&) { return false; }); // cancelled
    QTest::mouseDClick(mixer, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(g_crForeground(), RGB(0, 0, 0));
    // A cancelled picker leaves the colour alone, but the click has still moved the target back to
    // the foreground.
    EXPECT_EQ(g_nColorTarget(), 0);
}

TEST_F(ColorBoxTest, MixRatioFromSliderAndEdit)
{
    emit mixer->m_sliderMix->scrolled(5, 37);
    EXPECT_EQ(mixer->m_editMix->text(), QStringLiteral("37"));
    EXPECT_EQ(TheColorMixer().m_nMixRatio, 37);
    mixer->m_editMix->selectAll();
    // Typed digit by digit, and each change goes on to the slider and the model; the slider's own
    // update must not disturb the text being typed.
    QTest::keyClicks(mixer->m_editMix, QStringLiteral("80"));
    EXPECT_EQ(mixer->m_sliderMix->GetPos(), 80);
    EXPECT_EQ(TheColorMixer().m_nMixRatio, 80);
    mixer->m_editMix->setText(QStringLiteral("150")); // a paste escapes the edit's check
    // Clamped to the top of the range, unlike the colour edits, which drop a digit.
    EXPECT_EQ(TheColorMixer().m_nMixRatio, 100);
}

TEST_F(ColorBoxTest, TexturesListTheImagesAndAChoiceBecomesThePattern)
{
    // the default pattern: the first bitmap, whatever the letter case
    EXPECT_EQ(TheColorMixer().m_nPatternWidth, 8);
    // 8 by 4 is Brick.BMP, so the default was found in spite of its upper-case extension.
    EXPECT_EQ(TheColorMixer().m_nPatternHeight, 4);
    CThumbFillWnd* grid = mixer->m_dlgTextures->Grid();
    QStringList names;
    for (const QString& n : grid->m_arrNames)
        names << QFileInfo(n).fileName();
    // Sorted because the order of the listing is not under test. The sort is case-sensitive, so
    // the capital B comes before the small a.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Brick.BMP", "a.jpg", "stone.bmp", "torn.tif"}));

    // the pattern swatch opens the pop-up; a press on a thumbnail applies it at once
    QTest::mouseClick(mixer->m_pPatternFrame, Qt::LeftButton, {}, QPoint(10, 10));
    // While the pop-up is open it is the parent of the texture dialog.
    auto* popup = qobject_cast<CPopup*>(mixer->m_dlgTextures->parentWidget());
    ASSERT_TRUE(popup);
    const int stone = IndexOf(grid, "stone");
    const CPoint o = grid->m_geometry.ImageOrigin(stone);
    // The press alone is enough; the pattern is checked without a release.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(o.x + 5, o.y + 5));
    EXPECT_EQ(TheColorMixer().m_nPatternWidth, 6);
    // Kept for comparison: if the unreadable file replaced the pattern, m_pPattern would no longer
    // equal this.
    const auto first = TheColorMixer().m_pPattern;
    // The bytes are in the order red, green, blue, and the first pixel of stone.bmp is its first
    // colour.
    EXPECT_EQ((std::vector<BYTE>(first->begin(), first->begin() + 3)), (std::vector<BYTE>{10, 20, 30}));
    // an unreadable file hands nothing over
    const int torn = IndexOf(grid, "torn");
    const CPoint t = grid->m_geometry.ImageOrigin(torn);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(t.x + 5, t.y + 5));
    EXPECT_EQ(TheColorMixer().m_pPattern, first);
    QTest::keyClick(mixer->m_dlgTextures, Qt::Key_Return);
    // Deferred deletes wait for the event loop, so they are sent here at once. The dialog must be
    // back under the mixer by then, or it would be destroyed along with the pop-up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mixer->m_dlgTextures->parentWidget(), mixer);
    EXPECT_FALSE(mixer->m_dlgTextures->isVisible());
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(ColorBoxTest, NoTexturesGiveAnEmptyPatternAndGrid)
{
    // A second start on the same box, which must drop the pattern that the first one loaded.
    bar->StartUp(dir.filePath(QStringLiteral("missing")), PalPath());
    EXPECT_EQ(mixer->m_dlgTextures->Grid()->GetCount(), 0);
    EXPECT_FALSE(TheColorMixer().HasPattern());
    EXPECT_EQ(TheColorMixer().m_nPatternWidth, 0);
    // With no thumbnail to choose, the call reports that nothing was selected.
    EXPECT_FALSE(mixer->m_dlgTextures->OnTextureSelected());
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(ColorBoxTest, SwatchesPickStoreAndReload)
{
    bar->m_wndTabs->SetCurSel(1);
    CColorWnd* grid = bar->m_pPalette->m_pColorWnd;
    ASSERT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->m_crSwatches, swatches);
    // The origin is in the coordinates of the whole grid, so the scroll position is subtracted to
    // get a point in the viewport; 6 pixels reach into the swatch.
    auto at = [&](int i) {
        const CPoint o = swatch_grid::Origin(i, grid->m_nColumns);
        return QPoint(o.x + 6, o.y + 6 - grid->verticalScrollBar()->value());
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(3));
    EXPECT_EQ(g_crForeground(), RGB(11, 22, 33));
    EXPECT_EQ(EditTexts(mixer), QStringLiteral("11,22,33"));
    // Overwritten behind the grid's back, so a repeated pick of swatch 3 would show as a changed
    // foreground.
    g_crForeground() = RGB(1, 1, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(3)); // the selected one: nothing
    EXPECT_EQ(g_crForeground(), RGB(1, 1, 1));

    g_nColorTarget() = 1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(5));
    EXPECT_EQ(g_crBackground(), RGB(44, 55, 66));
    EXPECT_EQ(g_crForeground(), RGB(1, 1, 1));
    // a right click stores the edited colour until the next reload
    g_crBackground() = RGB(99, 98, 97);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, at(7));
    EXPECT_EQ(grid->m_crSwatches[7], RGB(99, 98, 97));
    EXPECT_EQ(g_crBackground(), RGB(99, 98, 97));
    // The new width makes the grid load the library again, and entry 7 returns to the file's
    // colour because the right click changed only the copy in memory.
    bar->resize(bar->width() + 14, bar->height());
    ASSERT_SOON(grid->m_crSwatches[7] == swatches[7], 5000);
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(ColorBoxTest, AMissingLibraryIsReportedOnceAndLeavesAFullGrid)
{
    bar->m_pPalette->SetLibraryPath(dir.filePath(QStringLiteral("none/Default.pal")));
    // Each new width is a reason to load again, so three resizes show that the missing file is not
    // reported each time.
    for (int w : {210, 230, 250})
        bar->m_pPalette->m_pColorWnd->resize(w, 100);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "Default.pal not found");
    // The grid is filled from the built-in swatches and not left empty.
    EXPECT_EQ(bar->m_pPalette->m_pColorWnd->m_crSwatches, BuiltInSwatches());
}

TEST_F(ColorBoxTest, ThePencilPaintsWhatTheMixerHolds)
{
    FakeToolOptions options;
    SetToolOptions(&options);
    BrushLibrary& lib = TheBrushLibrary();
    // A 3 pixel square covers x = 9 to 11 around the click, so both pixels read below lie under
    // the dab.
    lib.m_listTips = {MakeSquareTip(3)};
    lib.m_nCurrentTip = 0;
    ASSERT_TRUE(lib.BuildCurrentDab());
    retouch::Host host;
    CPencilTool pencil;
    // Paints one dab on a fresh white image by pressing and releasing at the same point. The host
    // keeps a pointer to the image, so it is set anew for each stroke.
    auto stroke = [&](CPaintImage& img) {
        tool_test::FillImage(img, 20, 20, RGB(255, 255, 255));
        host.image = &img;
        pencil.OnLButtonDown(&host, MK_LBUTTON, CPoint(10, 10));
        pencil.OnLButtonUp(&host, 0, CPoint(10, 10));
    };
    // the colour typed into the mixer, no pattern mixed in
    mixer->ShowColor(RGB(0, 128, 255));
    CPaintImage plain;
    stroke(plain);
    EXPECT_EQ(tool_test::PixelAt(plain.m_bmpDisplay, 10, 10), RGB(0, 128, 255));
    // the ratio at 100: the pattern alone (Brick: red and blue checks)
    emit mixer->m_sliderMix->scrolled(5, 100);
    CPaintImage mixed;
    stroke(mixed);
    const COLORREF a = tool_test::PixelAt(mixed.m_bmpDisplay, 10, 10), b = tool_test::PixelAt(mixed.m_bmpDisplay, 11, 10);
    // The phase of the pattern is left open: either check may fall on (10, 10), but the neighbour
    // must have the other colour.
    EXPECT_TRUE((a == RGB(200, 0, 0) && b == RGB(0, 0, 200)) || (a == RGB(0, 0, 200) && b == RGB(200, 0, 0)));
    // The options object is a local, so the tools must let go of its address before the test
    // returns.
    SetToolOptions(nullptr);
}

class ColorBoxFrameTest : public ShellTest {};

TEST_F(ColorBoxFrameTest, TheFrameAndTheEyedropperReachTheMixerAndColoursSurviveARestart)
{
    // The target is global, so it is set before the frame is made; the colour shown next has to
    // land in the foreground.
    g_nColorTarget() = 0;
    MakeFrame();
    CDlgColorMixer* m = frame->m_wndColorBox.m_pMixer;
    ASSERT_TRUE(m);
    // the eyedropper's way in
    CurrentColorPickTarget().ShowColor(RGB(12, 34, 56));
    EXPECT_EQ(frame->GetForegroundColor(), RGB(12, 34, 56));
    EXPECT_EQ(EditTexts(m), QStringLiteral("12,34,56"));
    g_crBackground() = RGB(1, 255, 255);
    QTest::mouseClick(m, Qt::LeftButton, {}, QPoint(28, 28));
    EXPECT_EQ(frame->GetColorTarget(), 1);
    // The edits show the background since the click, so typing 200 replaces its red and keeps 255,
    // 255.
    m->m_editRed->setText(QStringLiteral("200"));
    EXPECT_EQ(frame->GetBackgroundColor(), RGB(200, 255, 255));
    CloseFrame();

    // Clearing the globals makes sure that the colours seen after the restart come from the
    // profile and not from memory.
    g_crForeground() = g_crBackground() = 0;
    g_nColorTarget() = 0;
    // The profile has to be open again before the frame is made, since the new frame takes its
    // colours from there.
    OpenProfile();
    MakeFrame();
    EXPECT_EQ(g_crForeground(), RGB(12, 34, 56));
    EXPECT_EQ(g_crBackground(), RGB(200, 255, 255));
    // The target was set back to the foreground above, so the edits show that colour.
    EXPECT_EQ(EditTexts(frame->m_wndColorBox.m_pMixer), QStringLiteral("12,34,56"));
}
