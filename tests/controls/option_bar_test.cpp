// The option bar and its panels, driven with real key and mouse events:
// which panel each tool shows, the value rows (typing, focus loss, drop
// button and pop-up slider), lists and check boxes, the layouts of the
// selection panel, the zoom lists, and the values kept in an INI file.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "controls/drop_button.h"
#include "controls/gradient_option_panel.h"
#include "controls/num_edit.h"
#include "controls/option_bar_host.h"
#include "controls/paint_option_panels.h"
#include "controls/popup.h"
#include "controls/popup_slider.h"
#include "controls/skin_button.h"
#include "controls/tool_option_panels.h"
#include "controls/transparent_dialog_bar.h"
#include "controls/view_option_panels.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "platform/profile.h"
#include "platform/profile_qt.h"
#include "tools/tool_options.h"

namespace {

// Stands in for the application behind the bar and writes down what the panels ask for instead of
// doing it. Entries pile up over a whole test, across Restart too, so a test that compares the
// full list clears it first.
class FakeHost : public OptionBarHost {
public:
    // Answers from a plain flag, so a test can take the document away in the middle of its run by
    // setting view to false.
    bool HasActiveView() const override { return view; }
    void ZoomActualSize() override { calls.push_back("actual"); }
    void ZoomToFit() override { calls.push_back("fit"); }
    // The rulers flag is folded into the recorded name, which lets one string comparison tell the
    // zoom panel's list ("zoom+rulers") from the view panel's list ("zoom").
    void SetZoom(float z, bool rulers) override
    {
        zoom = z;
        calls.push_back(rulers ? "zoom+rulers" : "zoom");
    }
    void CropImage() override { calls.push_back("crop"); }
    // Kept apart from calls, because typing an opacity can report several values on the way to the
    // last one.
    void RecompositeSelection(int opacity) override { composited.push_back(opacity); }
    void FocusActiveView() override { ++focusCalls; }
    bool view = true;
    int focusCalls = 0;
    float zoom = 0;
    std::vector<std::string> calls;
    std::vector<int> composited;
};

// Builds the bar in a shown window on top of an INI file in a temporary folder. The folder and the
// host live as long as the test, while window, bar and profile are torn down and rebuilt by
// Restart, so a second run finds what the first one wrote.
class OptionBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Open();
    }
    // Close has to come first, since the panels write their values while the profile still exists.
    // Afterwards the global profile is unset, so that the next test starts without this fixture's
    // one.
    void TearDown() override
    {
        Close();
        SetAppProfile(nullptr);
    }
    // The profile is registered before the bar is created, because the panels take their starting
    // values from it. The assertions in here end just this helper, not the test that called it
    // through Restart.
    void Open()
    {
        profile = std::make_unique<QSettingsProfile>(dir.filePath(QStringLiteral("paint.ini")));
        SetAppProfile(profile.get());
        window = std::make_unique<QWidget>();
        window->resize(900, 60);
        // Created without a parent and handed to the window by Create; it is deleted along with
        // the window, so no test deletes it.
        bar = new CTransparentDialogBar;
        ASSERT_TRUE(bar->Create(window.get(), 128, 0, 0xE805, dir.path()));
        bar->SetHost(&host);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Ends the run: the panels write their values, the file is flushed.
    void Close()
    {
        // The window goes before the profile because the panels store their values as they are
        // destroyed. The other way round they would have no profile left to write to.
        window.reset();
        // Close may run twice: a test can call it and TearDown calls it again. The second time
        // there is no profile left to flush.
        if (profile)
            profile->Sync();
        profile.reset();
    }
    // Gives bar a new value and destroys the old panels. Pointers to panels or controls fetched
    // earlier are dead after this, so tests go through bar again.
    void Restart()
    {
        Close();
        Open();
    }

    // Gives null when the id belongs to no control or to one that is not a CNumEdit. The callers
    // use the result unchecked, so a wrong id crashes the test instead of failing an expectation.
    static CNumEdit* Edit(COptionPanel* p, UINT id) { return qobject_cast<CNumEdit*>(p->Item(id)); }
    // Clears the field, unit included, then sends one key click per character, so the edit reports
    // each stage: "42" passes through 4. The events go straight to the widget, which is why this
    // also works on a panel that is not shown, such as the air brush's while the pencil's is up.
    static void Type(CNumEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    // Leaves an edit the way a click elsewhere does.
    static void Leave(QWidget* w)
    {
        // Only the event is delivered; the application's focus widget does not change. That is
        // enough to make the edit rewrite its text, as in "42" becoming "  42 %".
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(w, &out);
    }
    // The press goes to the panel, at a point two pixels inside the button's rectangle, so the
    // panel itself must find out which button was hit. No release follows: the slider opens in the
    // middle of a drag, which DragSlider then finishes.
    static void ClickDrop(COptionPanel* p, UINT dropId)
    {
        QWidget* d = p->Item(dropId);
        QTest::mousePress(p, Qt::LeftButton, {}, d->geometry().topLeft() + QPoint(2, 2));
    }
    // Returns null when no popup is open. Being visible is not enough: a popup that already counts
    // as closed is passed over even if its widget still exists.
    static CPopup* OpenPopup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<CPopup*>(w); p && !p->IsClosed() && p->isVisible())
                return p;
        return nullptr;
    }
    // Drags the open slider to x (slider coordinates) and lets go.
    static void DragSlider(CPopupSlider* s, int x)
    {
        const QPoint p(x, s->height() / 2);
        // A move has no button of its own, so the left button appears just in the set of held
        // buttons. In the release below it is the reverse: the left button causes the event and
        // none is held any more.
        QMouseEvent move(QEvent::MouseMove, p, s->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, p, s->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(s, &up);
    }

    // Declared first so that it is destroyed last: the INI file's folder must outlast the profile
    // and the panels that write to it.
    QTemporaryDir dir;
    std::unique_ptr<QSettingsProfile> profile;
    std::unique_ptr<QWidget> window;
    // Not owned here. It dangles between Close and the next Open.
    CTransparentDialogBar* bar = nullptr;
    FakeHost host;
};

// The 22 entries lead to 18 panels, since the five selection tools share one; the effect brush
// panel is the nineteenth, and no entry may show it.
TEST_F(OptionBarTest, EachToolShowsItsOwnPanelAndOnlyThat)
{
    ASSERT_EQ(bar->Panels().size(), 19u);
    // Before any tool is chosen the selection panel is already up. Its item 1104 is hidden in the
    // lasso and wand layouts, so seeing it tells which layout is active.
    EXPECT_EQ(bar->VisiblePanel(), bar->m_pFloaterOpt);
    EXPECT_TRUE(bar->m_pFloaterOpt->Item(1104)->isVisible()); // the rectangle layout

    // Lambdas rather than member pointers: GCC's UBSan misreads a member
    // pointer call made through a structured binding.
    using Show = std::function<void()>;
    const std::pair<Show, COptionPanel*> table[] = {
        {[this] { bar->ShowRectSelectOptions(); }, bar->m_pFloaterOpt},
        {[this] { bar->ShowEllipseSelectOptions(); }, bar->m_pFloaterOpt},
        {[this] { bar->ShowLassoOptions(); }, bar->m_pFloaterOpt},
        {[this] { bar->ShowPolygonSelectOptions(); }, bar->m_pFloaterOpt},
        {[this] { bar->ShowMagicWandOptions(); }, bar->m_pFloaterOpt},
        {[this] { bar->ShowMoveOptions(); }, bar->m_pMoveOpt},
        {[this] { bar->ShowCropOptions(); }, bar->m_pCropOpt},
        {[this] { bar->ShowPencilOptions(); }, bar->m_pPencilOpt},
        {[this] { bar->ShowPaintBrushOptions(); }, bar->m_pPaintBrushOpt},
        {[this] { bar->ShowEraserOptions(); }, bar->m_pEraserOpt},
        {[this] { bar->ShowAirBrushOptions(); }, bar->m_pAirBrushOpt},
        {[this] { bar->ShowStampOptions(); }, bar->m_pStampOpt},
        {[this] { bar->ShowTubeOptions(); }, bar->m_pTubeOpt},
        {[this] { bar->ShowGradientOptions(); }, bar->m_pGradientOpt},
        {[this] { bar->ShowBucketOptions(); }, bar->m_pBucketOpt},
        {[this] { bar->ShowConvolveOptions(); }, bar->m_pConvolveOpt},
        {[this] { bar->ShowSmudgeOptions(); }, bar->m_pSmudgeOpt},
        {[this] { bar->ShowDodgeOptions(); }, bar->m_pDodgeOpt},
        {[this] { bar->ShowArtBrushOptions(); }, bar->m_pArtBrushOpt},
        {[this] { bar->ShowZoomOptions(); }, bar->m_pZoomOpt},
        {[this] { bar->ShowViewOptions(); }, bar->m_pViewOpt},
        {[this] { bar->ShowEmptyOptions(); }, bar->m_pEmptyOpt},
    };
    int index = 0;
    for (const auto& [show, panel] : table) {
        show();
        // Nothing is hidden between two entries, so the count also catches a panel left over from
        // the entry before. Adding the bools counts the visible ones.
        int visible = 0;
        for (COptionPanel* p : bar->Panels())
            visible += p->isVisible();
        EXPECT_EQ(visible, 1) << index;
        EXPECT_TRUE(panel->isVisible()) << index;
        EXPECT_FALSE(bar->m_pEffectBrushOpt->isVisible()) << index;
        ++index;
    }
    // The effect panel's size edit is what the distortion brushes read.
    EXPECT_EQ(bar->m_pEffectBrushOpt->GetSize(), 16);
}

// A field that keeps the focus while its panel is hidden would take the
// next keys; the view gets them instead. A panel shown again (another
// selection tool) keeps its field's focus.
TEST_F(OptionBarTest, AFocusInAPanelThatGoesAwayGoesToTheView)
{
    // Qt reports a focus widget only inside the active window; without this the wait for each
    // field's focus would time out.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // One switch between tools: before shows the first panel, field names the widget that gets the
    // focus, after makes the switch. focusCalls is how often the switch must hand the focus to the
    // view: once when the field's panel disappears, not at all when it stays or when the focus was
    // outside the bar.
    struct Case {
        const char* name;
        std::function<void()> before;
        std::function<QWidget*()> field;
        std::function<void()> after;
        int focusCalls;
    };
    const Case cases[] = {
        {"eraser to crop", [this] { bar->ShowEraserOptions(); }, [this] { return bar->m_pEraserOpt->Item(1463); },
         [this] { bar->ShowCropOptions(); }, 1},
        {"pencil to no panel", [this] { bar->ShowPencilOptions(); }, [this] { return bar->m_pPencilOpt->Item(1461); },
         [this] { bar->HideAllPanels(); }, 1},
        {"rectangle to ellipse selection", [this] { bar->ShowRectSelectOptions(); },
         [this] { return bar->m_pFloaterOpt->Item(1101); }, [this] { bar->ShowEllipseSelectOptions(); }, 0},
        {"focus outside the bar", [this] { bar->ShowEraserOptions(); }, [this] { return window.get(); },
         [this] { bar->ShowBucketOptions(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        QWidget* field = c.field();
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 5000));
        // Reset after the focus has settled, so that calls made by before(), which hides the panel
        // of the previous case, are not counted.
        host.focusCalls = 0;
        c.after();
        EXPECT_EQ(host.focusCalls, c.focusCalls);
        // With no call expected, a field inside a panel must still hold the focus. The last case
        // focuses the window itself and has no such field to look at.
        if (c.focusCalls == 0 && field != window.get()) {
            EXPECT_TRUE(field->hasFocus());
        }
    }
}

// Outside resizing is ignored: 300 by 50 leaves the bar at 800 by 23, and a panel given another
// position also returns to the corner. The gradient panel is five pixels taller than the bar.
TEST_F(OptionBarTest, SizesStayFixed)
{
    bar->resize(300, 50);
    EXPECT_EQ(bar->size(), QSize(800, 23));
    bar->ShowPencilOptions();
    COptionPanel* p = bar->m_pPencilOpt;
    p->setGeometry(10, 10, 200, 40);
    EXPECT_EQ(p->geometry(), QRect(0, 0, 800, 23));
    EXPECT_EQ(bar->m_pGradientOpt->size(), QSize(800, 28));
}

// A key that a control does not use travels on to its parent, so Enter and Escape can reach the
// panel. It must not take them as a wish to close, as a dialog would.
TEST_F(OptionBarTest, EnterAndEscapeLeaveThePanelShown)
{
    bar->ShowZoomOptions();
    for (COptionPanel* p : {static_cast<COptionPanel*>(bar->m_pZoomOpt), static_cast<COptionPanel*>(bar->m_pPencilOpt)}) {
        p == bar->m_pPencilOpt ? bar->ShowPencilOptions() : bar->ShowZoomOptions();
        QWidget* focus = p == bar->m_pPencilOpt ? p->Item(1463) : p->Item(1594);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(bar->VisiblePanel(), p);
    }
}

// Follows one value through its stages: typed text, the number stored at each key, the text
// rewritten on focus loss, and the number a tool receives. Percent texts are padded to four
// places, so 100 shows as " 100 %" and 5 as "   5 %".
TEST_F(OptionBarTest, TypingFocusLossAndFormatting)
{
    bar->ShowPencilOptions();
    CDlgPencilOpt* pencil = bar->m_pPencilOpt;
    CNumEdit* opacity = Edit(pencil, 1463);
    EXPECT_EQ(opacity->text(), QStringLiteral(" 100 %"));
    EXPECT_EQ(Edit(pencil, 1461)->text(), QStringLiteral("  20 %"));
    pencil->SetValue("Space", 5);
    EXPECT_EQ(Edit(pencil, 1461)->text(), QStringLiteral("   5 %"));

    Type(opacity, QStringLiteral("4"));
    EXPECT_EQ(pencil->GetValue("Opacity"), 4);
    // Typed without clearing, so the 2 lands behind the 4 and the value becomes 42 while the edit
    // still has the focus.
    QTest::keyClicks(opacity, QStringLiteral("2"));
    EXPECT_EQ(pencil->GetValue("Opacity"), 42); // at every keystroke
    Leave(opacity);
    EXPECT_EQ(opacity->text(), QStringLiteral("  42 %"));
    // setText does not go through the key check, so letters can get in here. The text then reads
    // as 0, and GetValue returns that raw number while Opacity() lifts it to 1.
    opacity->setText(QStringLiteral("abc"));
    EXPECT_EQ(pencil->GetValue("Opacity"), 0);
    EXPECT_EQ(pencil->Opacity(), 1); // a tool gets the value held to its range
    EXPECT_EQ(pencil->GetDlgItemInt(1463), 0);

    // The air-brush panel's typed values reach its values too (they are saved).
    CDlgAirBrushOpt* air = bar->m_pAirBrushOpt;
    Type(Edit(air, 1462), QStringLiteral("33"));
    EXPECT_EQ(air->GetValue("Pressure"), 33);
    EXPECT_EQ(air->GetDlgItemInt(1462), 33);
}

// Two values are typed before the slider opens, so that a slider which wrote back more than its
// own value would show up in the spacing.
TEST_F(OptionBarTest, DropButtonOpensTheSliderAtTheShownValueAndOnlyItMoves)
{
    bar->ShowPaintBrushOptions();
    CDlgPaintBrushOpt* brush = bar->m_pPaintBrushOpt;
    Type(Edit(brush, 1461), QStringLiteral("37"));
    Type(Edit(brush, 1463), QStringLiteral("64"));
    ClickDrop(brush, 1469);
    auto* slider = qobject_cast<CPopupSlider*>(brush->Item(2021));
    ASSERT_NE(OpenPopup(), nullptr);
    EXPECT_EQ(slider->GetPos(), 64);
    EXPECT_TRUE(slider->IsDragging());
    DragSlider(slider, 3 + 5 + 80); // 80 along the 100-pixel track
    // The exact position is left open. What counts is that panel, slider and edit agree on it, and
    // that it is no longer the 64 it started from.
    EXPECT_EQ(brush->GetValue("Opacity"), slider->GetPos());
    EXPECT_NE(slider->GetPos(), 64);
    EXPECT_EQ(Edit(brush, 1463)->text(), QString::asprintf("%4d %%", slider->GetPos()));
    // The typed spacing stays as typed.
    EXPECT_EQ(brush->GetValue("Space"), 37);
    EXPECT_EQ(Edit(brush, 1461)->text(), QStringLiteral("  37 %")); // rewritten when it lost the focus
    // Letting go of the button has closed the popup.
    EXPECT_EQ(OpenPopup(), nullptr);
}

// Here the slider's own track starts at 0 but the row reports at least 1. Dragged to the far left,
// the slider stands at 0 while the stored value and the edit both say 1.
TEST_F(OptionBarTest, SliderAtItsLeftEndGivesOneOnTheEraserAndTube)
{
    for (COptionPanel* p : {static_cast<COptionPanel*>(bar->m_pEraserOpt), static_cast<COptionPanel*>(bar->m_pTubeOpt)}) {
        p == bar->m_pEraserOpt ? bar->ShowEraserOptions() : bar->ShowTubeOptions();
        ClickDrop(p, 1470);
        auto* slider = qobject_cast<CPopupSlider*>(p->Item(2022));
        ASSERT_NE(OpenPopup(), nullptr);
        DragSlider(slider, 0);
        EXPECT_EQ(slider->GetPos(), 0);
        EXPECT_EQ(p->GetValue("Space"), 1);
        EXPECT_EQ(Edit(p, 1461)->text(), QStringLiteral("   1 %"));
    }
}

TEST_F(OptionBarTest, FadeOffDisablesTheFadeLength)
{
    bar->ShowPaintBrushOptions();
    CDlgPaintBrushOpt* brush = bar->m_pPaintBrushOpt;
    auto* fade = qobject_cast<QCheckBox*>(brush->Item(1486));
    ASSERT_TRUE(fade->isChecked());
    EXPECT_TRUE(brush->Item(1462)->isEnabled());
    // The click is placed near the left edge, on the box itself, since the control may be wider
    // than its caption.
    QTest::mouseClick(fade, Qt::LeftButton, {}, QPoint(5, fade->height() / 2));
    EXPECT_EQ(brush->GetValue("Fade"), 0);
    EXPECT_FALSE(fade->isChecked());
    EXPECT_FALSE(brush->Item(1462)->isEnabled());
    EXPECT_FALSE(brush->Item(1471)->isEnabled());
    // Because ClickDrop presses on the panel, Qt does not swallow the click for the disabled
    // button. The panel has to check the button's state itself and open nothing.
    ClickDrop(brush, 1471);
    EXPECT_EQ(OpenPopup(), nullptr);
    QTest::mouseClick(fade, Qt::LeftButton, {}, QPoint(5, fade->height() / 2));
    EXPECT_EQ(brush->GetValue("Fade"), 1);
    EXPECT_TRUE(brush->Item(1462)->isEnabled());
    EXPECT_TRUE(brush->Item(1471)->isEnabled());
}

TEST_F(OptionBarTest, DefaultsAndEveryValueSurviveARestart)
{
    // The order inside defaults matters: changed is applied to the last entry, while the earlier
    // ones must come back untouched. Each changed value differs from its default and lies within
    // the range, or the reload could not prove anything; the pencil's "Mode" goes from 0 to 7.
    struct Case {
        const char* section;
        // A pointer to the bar's member rather than to a panel, so the same table still works
        // after Restart, when bar is a new object with new panels.
        COptionPanel* CTransparentDialogBar::*panel;
        std::vector<std::pair<const char*, int>> defaults; // and the value set before the restart
        int changed;
    };
    using B = CTransparentDialogBar;
    auto P = [](auto member) { return reinterpret_cast<COptionPanel* B::*>(member); };
    const Case cases[] = {
        {"Pencil", P(&B::m_pPencilOpt), {{"Opacity", 100}, {"Space", 20}, {"Mode", 0}}, 7},
        {"Paint Brush", P(&B::m_pPaintBrushOpt), {{"Opacity", 100}, {"Space", 20}, {"Pressure", 50}, {"P Mode", 0}, {"Fade", 1}}, 0},
        {"Eraser", P(&B::m_pEraserOpt), {{"Opacity", 100}, {"Space", 20}, {"Hard", 0}}, 1},
        {"Air Brush", P(&B::m_pAirBrushOpt), {{"Opacity", 100}, {"Space", 20}, {"Pressure", 80}, {"Mode", 0}}, 9},
        {"Tube", P(&B::m_pTubeOpt), {{"Opacity", 50}, {"Space", 10}}, 12},
        {"Stamp", P(&B::m_pStampOpt), {{"Opacity", 100}, {"Space", 20}, {"Mode", 0}}, 3},
        {"ConvolveB", P(&B::m_pConvolveOpt), {{"Opacity", 100}, {"Space", 20}, {"Pressure", 50}}, 44},
        {"Smudge", P(&B::m_pSmudgeOpt), {{"Opacity", 100}, {"Pressure", 50}}, 45},
        {"Dodge", P(&B::m_pDodgeOpt), {{"Opacity", 100}, {"Space", 20}, {"Pressure", 50}, {"P Mode", 0}, {"D Mode", 1}}, 2},
        {"Art1", P(&B::m_pArtBrushOpt), {{"Opacity", 100}, {"Intensity", 16}}, 61},
        {"Floater", P(&B::m_pFloaterOpt), {{"Width", 32}, {"Height", 32}, {"Mode", 1}, {"Style", 0}, {"Feather", 2}, {"Tolerance", 6}}, 3},
        {"Gradient", P(&B::m_pGradientOpt), {{"Opacity", 100}, {"P Mode", 0}, {"G Mode", 0}}, 4},
        {"Bucket", P(&B::m_pBucketOpt), {{"Opacity", 50}, {"Threshold", 10}, {"Mode", 0}, {"Style", 0}}, 1},
    };
    for (const Case& c : cases) {
        COptionPanel* p = bar->*c.panel;
        EXPECT_STREQ(p->Section(), c.section);
        for (const auto& [key, def] : c.defaults)
            EXPECT_EQ(p->GetValue(key), def) << c.section << " " << key;
        // The last value of each section changes (lists, check boxes and edits alike).
        p->SetValue(c.defaults.back().first, c.changed);
    }
    // Typed, not set: the eraser's spacing and the blur panel's pressure.
    Type(Edit(bar->m_pEraserOpt, 1461), QStringLiteral("7"));
    // The 44 equals what the table set for this value, so the loop below checks it as it stands.
    // The eraser's 7 replaces a default of 20, so that loop skips it and a line of its own checks
    // it.
    Type(Edit(bar->m_pConvolveOpt, 1462), QStringLiteral("44"));
    Restart();
    for (const Case& c : cases) {
        COptionPanel* p = bar->*c.panel;
        EXPECT_EQ(p->GetValue(c.defaults.back().first), c.changed) << c.section;
        // Stops before the last entry, which is the changed one. Written as i + 1 so that an
        // unsigned size is never reduced below zero.
        for (std::size_t i = 0; i + 1 < c.defaults.size(); ++i)
            if (!(std::string(c.section) == "Eraser" && std::string(c.defaults[i].first) == "Space")) {
                EXPECT_EQ(p->GetValue(c.defaults[i].first), c.defaults[i].second) << c.section << " " << c.defaults[i].first;
            }
    }
    EXPECT_EQ(bar->m_pEraserOpt->GetValue("Space"), 7);
    // Restored into the controls: the list, the check box, the radio button.
    EXPECT_EQ(qobject_cast<QComboBox*>(bar->m_pPencilOpt->Item(1466))->currentIndex(), 7);
    // The stored number is the list index itself, so the value 2 must select the entry with index
    // 2.
    EXPECT_EQ(qobject_cast<QComboBox*>(bar->m_pDodgeOpt->Item(1467))->currentIndex(), 2);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(bar->m_pEraserOpt->Item(1485))->isChecked());
}

TEST_F(OptionBarTest, DamagedProfileValuesAreHeldToTheirRanges)
{
    // The bar has to be gone before the file is altered; panels closed later would write their
    // good values over the bad ones.
    Close();
    {
        // A second profile on the same file, limited to this block: it is flushed and destroyed
        // before Open reads the file.
        QSettingsProfile p(dir.filePath(QStringLiteral("paint.ini")));
        p.WriteProfileInt("Pencil", "Space", 0);
        p.WriteProfileInt("Pencil", "Mode", 99);
        p.WriteProfileInt("Dodge", "D Mode", -4);
        p.WriteProfileInt("Floater", "Feather", 100000);
        p.WriteProfileInt("Tube", "Opacity", 2000000000);
        p.Sync();
    }
    Open();
    // Each value lands on the nearer end of its range: 0 becomes 1, 99 becomes 15, -4 becomes 0,
    // 100000 becomes 200 and 2000000000 becomes 100.
    EXPECT_EQ(bar->m_pPencilOpt->GetValue("Space"), 1);
    EXPECT_EQ(bar->m_pPencilOpt->GetValue("Mode"), 15);
    EXPECT_EQ(bar->m_pDodgeOpt->GetValue("D Mode"), 0);
    EXPECT_EQ(bar->m_pFloaterOpt->GetValue("Feather"), 200);
    EXPECT_EQ(bar->m_pTubeOpt->GetValue("Opacity"), 100);
    // A huge typed number saturates instead of overflowing, and a tool gets 100.
    Type(Edit(bar->m_pTubeOpt, 1463), QStringLiteral("99999999999999"));
    // Loading limits a value but typing does not: GetValue gives the number as typed, cut off at
    // the largest 32-bit int, and Opacity() brings it into range.
    EXPECT_EQ(bar->m_pTubeOpt->GetValue("Opacity"), 2147483647);
    EXPECT_EQ(bar->m_pTubeOpt->Opacity(), 100);
}

// One panel serves all selection tools by showing and hiding its controls. This goes through the
// rectangle, wand and lasso layouts, then the mode buttons, which must stay exclusive whether
// clicked or set by code.
TEST_F(OptionBarTest, SelectionPanelLayoutsAndFormats)
{
    CDlgFloaterOpt* f = bar->m_pFloaterOpt;
    EXPECT_EQ(Edit(f, 1101)->text(), QStringLiteral("    2 px"));
    EXPECT_EQ(Edit(f, 1104)->text(), QStringLiteral("   32 px"));
    EXPECT_TRUE(f->ModeButton(1)->GetCheck() == 1);
    EXPECT_FALSE(f->Item(1104)->isEnabled());
    EXPECT_TRUE(f->Item(1104)->isVisible());

    auto* style = qobject_cast<QComboBox*>(f->Item(1109));
    // Style 0 greys out width and height, style 1 opens them. The stored width stays 32 through
    // both changes.
    style->setCurrentIndex(1);
    EXPECT_TRUE(f->Item(1104)->isEnabled());
    EXPECT_TRUE(f->Item(1105)->isEnabled());
    style->setCurrentIndex(0);
    EXPECT_FALSE(f->Item(1105)->isEnabled());
    EXPECT_EQ(f->Width(), 32);

    Type(Edit(f, 1101), QStringLiteral("12"));
    EXPECT_EQ(f->Feather(), 12);
    Leave(Edit(f, 1101));
    // The starting texts are padded to five places ("    2 px"), but a text rewritten on focus
    // loss has four, so 12 gives two leading blanks here, not three.
    EXPECT_EQ(Edit(f, 1101)->text(), QStringLiteral("  12 px"));

    bar->ShowMagicWandOptions();
    EXPECT_TRUE(f->Item(1103)->isVisible());
    for (UINT hidden : {1101u, 1109u, 1104u, 1105u})
        EXPECT_FALSE(f->Item(hidden)->isVisible()) << hidden;
    Type(Edit(f, 1103), QStringLiteral("300"));
    EXPECT_EQ(f->GetDlgItemInt(1103), 300); // what the wand reads as typed
    bar->ShowLassoOptions();
    EXPECT_TRUE(f->Item(1101)->isVisible());
    for (UINT hidden : {1103u, 1109u, 1104u})
        EXPECT_FALSE(f->Item(hidden)->isVisible()) << hidden;

    QTest::mouseClick(f->ModeButton(3), Qt::LeftButton, {}, QPoint(9, 9));
    QCoreApplication::processEvents(); // the group's uncheck is posted
    EXPECT_EQ(f->Mode(), 3);
    EXPECT_FALSE(f->ModeButton(1)->GetCheck() == 1);
    // Setting the mode from code moves the check mark at once; no events need to be processed,
    // unlike after the click above.
    f->SetMode(2);
    EXPECT_TRUE(f->ModeButton(2)->GetCheck() == 1);
    EXPECT_FALSE(f->ModeButton(3)->GetCheck() == 1);

    // A mode saved as subtract comes back on its button.
    f->SetMode(3);
    // From here on f points to a destroyed panel, so the checks below fetch it through bar again.
    Restart();
    EXPECT_EQ(bar->m_pFloaterOpt->Mode(), 3);
    EXPECT_EQ(bar->m_pFloaterOpt->ModeButton(3)->GetCheck(), 1);
    EXPECT_EQ(bar->m_pFloaterOpt->ModeButton(1)->GetCheck(), 0);
}

// While the bar exists, the tools' option values come from its panels, so a typed number is
// visible right away, though held to the option's range: 0 gives 1 and 250 gives 100. None of
// these panels has to be shown.
TEST_F(OptionBarTest, ToolsReadThePanelsThroughTheOptionValues)
{
    ToolOptionValues& values = CurrentToolOptions();
    EXPECT_EQ(values.GetValue({"Pencil", "Opacity"}), 100);
    Type(Edit(bar->m_pPencilOpt, 1463), QStringLiteral("42"));
    EXPECT_EQ(values.GetValue({"Pencil", "Opacity"}), 42);
    Type(Edit(bar->m_pEraserOpt, 1461), QStringLiteral("0")); // a stroke never gets a spacing of 0
    EXPECT_EQ(values.GetValue({"Eraser", "Space"}), 1);
    Type(Edit(bar->m_pMoveOpt, 1102), QStringLiteral("250"));
    EXPECT_EQ(values.GetValue({"Move", "Opacity"}), 100);
    bar->m_pPaintBrushOpt->SetValue("Fade", 0);
    EXPECT_EQ(values.GetValue({"Paint Brush", "Fade"}), 0);
    Close(); // without the bar the profile answers again
    // Compares addresses and reads nothing through the old reference, which belonged to the time
    // when the bar was there.
    EXPECT_NE(&CurrentToolOptions(), &values);
}

TEST_F(OptionBarTest, EveryOptionBelongsToOnePanelAndEveryKeyAPanelUsesIsOneOfItsOptions)
{
    // The selection panel's other layouts look up their keys too.
    bar->m_pFloaterOpt->ShowLassoLayout();
    bar->m_pFloaterOpt->ShowWandLayout();
    bar->m_pFloaterOpt->ShowMarqueeLayout();
    // One counter per option, indexed by the option's own index. Two panels claiming the same
    // option would show as 2, a forgotten option as 0.
    std::vector<int> owners(kToolOptionCount, 0);
    for (const COptionPanel* p : bar->Panels()) {
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(p->UnknownKeys().empty()) << p->metaObject()->className() << ": " << p->UnknownKeys().front();
        for (ToolOptionId option : p->Options()) {
            EXPECT_STREQ(option.Def().section, p->Section());
            ++owners[option.Index()];
        }
    }
    for (int i = 0; i < kToolOptionCount; ++i) {
        const ToolOptionDef& def = kToolOptions[i];
        // Options marked as kept by the panel are the exception: no panel may list them, so their
        // count must be 0.
        EXPECT_EQ(owners[i], def.kept == ToolOptionKept::Panel ? 0 : 1) << def.section << "/" << def.key;
        EXPECT_LE(def.minimum, def.defaultValue) << def.section << "/" << def.key;
        EXPECT_LE(def.defaultValue, def.maximum) << def.section << "/" << def.key;
    }
}

TEST_F(OptionBarTest, EveryValueRowShowsTheRangeOfItsOptionInItsEditSliderAndTip)
{
    // Where the design's own numbers differ from the option's range; every
    // other row holds its edit, slider and slider report to the range and
    // names it in its tip.
    const std::map<std::string, std::string> asDesigned = {
        {"Floater/Tolerance", "edit takes any number, tip 0..255"},
        {"Move/Opacity", "edit takes any number"},
        {"Bucket/Opacity", "edit takes any number, tip 1..100"},
        {"Bucket/Threshold", "edit takes any number, tip 1..100"},
        {"Gradient/Opacity", "edit takes any number, slider from 1, report from 1"},
        {"Eraser/Opacity", "edit takes any number, report from 1, tip 1..100"},
        {"Eraser/Space", "edit takes any number, slider from 0"},
        {"Tube/Opacity", "edit takes any number, report from 1"},
        {"Tube/Space", "edit takes any number, slider from 0"},
        {"ConvolveB/Opacity", "tip 0..100"},
        {"ConvolveB/Space", "tip 0..100"},
        {"ConvolveB/Pressure", "tip 0..100"},
        {"Dodge/Pressure", "tip 0..100"},
    };
    // Captures both ends of a range in a tip. The optional unit lets "1 픽셀에서 1000 픽셀" match as
    // well as "1에서 100".
    const QRegularExpression tipRange(QString::fromUtf8("(-?\\d+)(?: 픽셀)?에서 (-?\\d+)"));
    std::set<std::string> seen;
    for (COptionPanel* p : bar->Panels())
        for (const COptionPanel::Row& row : p->Rows()) {
            const std::string name = std::string(p->Section()) + "/" + row.key;
            // A key counts only within its own section, as keys like "Opacity" occur in many. The
            // ASSERT below is needed because def is dereferenced from there on.
            const ToolOptionDef* def = nullptr;
            for (const ToolOptionDef& d : kToolOptions)
                if (d.section == std::string_view(p->Section()) && d.key == row.key)
                    def = &d;
            ASSERT_NE(def, nullptr) << name;
            // Collects the deviations of one row as text, in a fixed order: edit, slider, report,
            // tip. The table entry must match it to the letter. For "Eraser/Opacity" the slider's
            // ends agree and add nothing, leaving "edit takes any number, report from 1, tip
            // 1..100".
            std::string differs;
            auto note = [&](const std::string& what) { differs += (differs.empty() ? "" : ", ") + what; };
            auto from = [](const char* what, int value) { return std::string(what) + " from " + std::to_string(value); };
            auto to = [](const char* what, int value) { return std::string(what) + " to " + std::to_string(value); };
            // An edit that was given no range stands at the limits of float, which is told apart
            // from one with a wrong range.
            const float lo = row.edit->GetMin(), hi = row.edit->GetMax();
            if (lo == -FLT_MAX && hi == FLT_MAX)
                note("edit takes any number");
            else if (lo != float(def->minimum) || hi != float(def->maximum))
                note(from("edit", int(lo)) + " " + to("", int(hi)));
            if (row.slider) {
                if (row.slider->minimum() != def->minimum)
                    note(from("slider", row.slider->minimum()));
                if (row.slider->maximum() != def->maximum)
                    note(to("slider", row.slider->maximum()));
                if (row.reportMin != def->minimum)
                    note(from("report", row.reportMin));
                if (row.reportMax != def->maximum)
                    note(to("report", row.reportMax));
            }
            // A tip that names no range gives no match and so no deviation.
            for (const QRegularExpressionMatch& m : tipRange.globalMatch(p->Tips().ToolText(row.edit)))
                if (m.captured(1).toInt() != def->minimum || m.captured(2).toInt() != def->maximum)
                    note("tip " + m.captured(1).toStdString() + ".." + m.captured(2).toStdString());
            const auto it = asDesigned.find(name);
            // A row that is absent from the table must have no deviation at all, so new rows are
            // held to their option's range without being listed.
            EXPECT_EQ(differs, it == asDesigned.end() ? "" : it->second) << name;
            seen.insert(name);
        }
    // Catches table entries whose row has been renamed or removed; the loop above would pass over
    // them in silence.
    for (const auto& [name, what] : asDesigned)
        EXPECT_TRUE(seen.count(name)) << name;
    // The rows' tips that name a range.
    EXPECT_EQ(bar->m_pFloaterOpt->Tips().ToolText(bar->m_pFloaterOpt->Item(1104)),
              QString::fromUtf8("선택할 부분의 너비를 입력하세요.\n1 픽셀에서 1000 픽셀 사이의 값을 입력하십시오."));
    EXPECT_EQ(bar->m_pAirBrushOpt->Tips().ToolText(bar->m_pAirBrushOpt->Item(1462)),
              QString::fromUtf8("도구의 압력을 설정합니다.\n1에서 100 사이의 값을 입력하십시오.\n값이 증가하면 "
                                "진하게 적용됩니다.\n옆의 버튼을 누르면 슬라이더바가 나타납니다."));
    EXPECT_EQ(bar->m_pEraserOpt->Tips().ToolText(bar->m_pEraserOpt->Item(1461)),
              QString::fromUtf8("지우개 도구 적용시 브러시 사이의 간격을 설정합니다.\n1에서 100 사이의 값을 "
                                "입력하십시오.\n옆의 버튼을 누르면 슬라이더바가 나타납니다."));
}

TEST_F(OptionBarTest, BucketAndDodgeStartAsStored)
{
    EXPECT_EQ(Edit(bar->m_pBucketOpt, 1463)->text(), QStringLiteral("  50 %"));
    EXPECT_EQ(Edit(bar->m_pBucketOpt, 1461)->text(), QStringLiteral("  10 %"));
    EXPECT_EQ(qobject_cast<QComboBox*>(bar->m_pBucketOpt->Item(1202))->currentText(), QStringLiteral("선택 색상"));
    EXPECT_EQ(qobject_cast<QComboBox*>(bar->m_pDodgeOpt->Item(1467))->currentText(), QStringLiteral("중간 부분"));
    // A typed bucket opacity stays until its slider is used.
    bar->ShowBucketOptions();
    Type(Edit(bar->m_pBucketOpt, 1463), QStringLiteral("150"));
    // The raw text still reads 150, while a tool asking for the opacity gets 100.
    EXPECT_EQ(bar->m_pBucketOpt->GetDlgItemInt(1463), 150);
    EXPECT_EQ(bar->m_pBucketOpt->Opacity(), 100);
}

// Both zoom lists hold 21 fixed entries. A zoom that the view reports as text is added behind them
// as entry 21, and picking a fixed entry removes it again.
TEST_F(OptionBarTest, ZoomListsAndButtonsActOnTheActiveView)
{
    bar->ShowZoomOptions();
    CDlgZoomOpt* zoom = bar->m_pZoomOpt;
    auto* list = qobject_cast<QComboBox*>(zoom->Item(1594));
    ASSERT_EQ(list->count(), 21);
    EXPECT_EQ(list->currentText(), QStringLiteral("100 %"));
    bar->SetZoomListText(QStringLiteral("  137 %"));
    EXPECT_EQ(list->count(), 22);
    EXPECT_EQ(list->currentIndex(), 21);
    EXPECT_EQ(qobject_cast<QComboBox*>(bar->m_pViewOpt->Item(1594))->currentText(), QStringLiteral("  137 %"));

    // Changing the index from code does not emit activated, which Qt keeps for choices by the
    // user, so the signal is sent by hand.
    auto choose = [](QComboBox* l, int index) {
        l->setCurrentIndex(index);
        emit l->activated(index);
    };
    choose(list, 0);
    EXPECT_EQ(host.zoom, 0.2f);
    EXPECT_EQ(host.calls.back(), "zoom+rulers");
    EXPECT_EQ(list->count(), 21);
    bar->SetZoomListText(QStringLiteral("  200 %"));
    host.calls.clear();
    choose(list, 21); // the view's own entry: nothing happens
    EXPECT_TRUE(host.calls.empty());
    // Index 20 is the last fixed entry. The view panel's list asks for the zoom without the rulers
    // flag, unlike the zoom panel's.
    choose(qobject_cast<QComboBox*>(bar->m_pViewOpt->Item(1594)), 20);
    EXPECT_EQ(host.zoom, 32.0f);
    EXPECT_EQ(host.calls.back(), "zoom");

    host.calls.clear();
    for (COptionPanel* p : {static_cast<COptionPanel*>(zoom), static_cast<COptionPanel*>(bar->m_pViewOpt)}) {
        p == zoom ? bar->ShowZoomOptions() : bar->ShowViewOptions();
        QTest::mouseClick(p->Item(1592), Qt::LeftButton);
        QTest::mouseClick(p->Item(1593), Qt::LeftButton);
    }
    EXPECT_EQ(host.calls, (std::vector<std::string>{"actual", "fit", "actual", "fit"}));

    host.view = false; // no document: the buttons do nothing, the box still toggles
    host.calls.clear();
    bar->ShowZoomOptions();
    QTest::mouseClick(zoom->Item(1593), Qt::LeftButton);
    auto* resize = qobject_cast<QCheckBox*>(zoom->Item(1591));
    EXPECT_TRUE(resize->isChecked());
    QTest::mouseClick(resize, Qt::LeftButton, {}, QPoint(5, resize->height() / 2));
    EXPECT_EQ(zoom->m_nResizeWindow, 0);
    EXPECT_TRUE(host.calls.empty());
}

// The move options start afresh with each run: neither the opacity nor the keep-pixels box is
// restored, in contrast to the values of the drawing tools.
TEST_F(OptionBarTest, MoveOpacityRecompositesAndResetsAtStart)
{
    bar->ShowMoveOptions();
    CDlgMoveOpt* move = bar->m_pMoveOpt;
    // This edit is padded to three places, so 100 has no leading blank as it has in the other
    // percent fields.
    EXPECT_EQ(Edit(move, 1102)->text(), QStringLiteral("100 %"));
    Type(Edit(move, 1102), QStringLiteral("30"));
    ASSERT_FALSE(host.composited.empty());
    // Typing passes through 3 on the way to 30, so just the last entry is compared.
    EXPECT_EQ(host.composited.back(), 30);
    EXPECT_EQ(move->Opacity(), 30);
    QTest::mouseClick(move->Item(1110), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(move->KeepPixels(), 1);
    Restart();
    EXPECT_EQ(bar->m_pMoveOpt->KeepPixels(), 0);
    EXPECT_EQ(Edit(bar->m_pMoveOpt, 1102)->text(), QStringLiteral("100 %"));
}

// The art brush has one number whose meaning depends on the effect, so caption and edit come and
// go with it. An effect without a number passes a null caption and false, and both controls
// disappear.
TEST_F(OptionBarTest, ArtPanelFollowsTheChosenEffect)
{
    CDlgArtBrushOpt* art = bar->m_pArtBrushOpt;
    bar->ShowArtBrushOptions();
    EXPECT_EQ(Edit(art, 1462)->text(), QStringLiteral("  16"));
    const QString caption = QStringLiteral("크기:");
    art->SetEffectTexts(QStringLiteral("흩뿌림"), &caption, true);
    EXPECT_EQ(qobject_cast<QLabel*>(art->Item(1541))->text(), QStringLiteral("흩뿌림"));
    EXPECT_EQ(qobject_cast<QLabel*>(art->Item(1480))->text(), caption);
    EXPECT_TRUE(art->Item(1462)->isVisible());
    art->SetEffectTexts(QStringLiteral("그레이스케일"), nullptr, false);
    EXPECT_FALSE(art->Item(1462)->isVisible());
    EXPECT_FALSE(art->Item(1480)->isVisible());
}

TEST_F(OptionBarTest, GradientPreviewFollowsTheColourMode)
{
    CDlgGradientOpt* g = bar->m_pGradientOpt;
    EXPECT_EQ(Edit(g, 1463)->text(), QStringLiteral(" 100 %"));
    EXPECT_EQ(g->ColorMode(), 0);
    ScopedAppState state;
    state->nImageColors = 0; // no palette to match
    state->crForeground = RGB(255, 0, 0);
    state->crBackground = RGB(0, 0, 255);
    // The colours were changed behind the panel's back, so the preview has to be redrawn by hand.
    g->DrawPreview();
    EXPECT_EQ(g->Preview().pixel(0, 0), qRgb(255, 0, 0));
    // Column 50 of 100 is half way: 255 times 0.5 is 127.5, cut down to 127 for both red and blue.
    EXPECT_EQ(g->Preview().pixel(50, 10), qRgb(127, 0, 127));
    // Picking another entry updates the preview without a call to DrawPreview.
    qobject_cast<QComboBox*>(g->Item(1512))->setCurrentIndex(2); // transparent: white to black
    EXPECT_EQ(g->Preview().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(g->Preview().pixel(99, 20), qRgb(1, 1, 1)); // 0.01 of white, truncated twice
    g->SetColorMode(1); // HSV: red to blue passes through green
    double r, gr, b, a;
    // Red has hue 0 and blue 240, so the middle is 120, pure green. A plain mix of the two colours
    // would have no green at all, which makes this channel the one that tells the modes apart.
    g->PreviewColor(0.5, &r, &gr, &b, &a);
    EXPECT_GT(gr, 0.9);
}

} // namespace
