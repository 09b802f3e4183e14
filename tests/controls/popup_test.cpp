#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/control_bitmaps.h"
#include "controls/drop_button.h"
#include "controls/popup.h"
#include "controls/popup_slider.h"

namespace {

TEST(PopupPlacement, FlipsAndClampsIntoTheScreen)
{
    const CRect screen(0, 0, 1000, 800);
    const CSize size(117, 18);
    struct { CRect anchor; CRect expected; } cases[] = {
        {{100, 100, 114, 115}, {100, 115, 217, 133}},   // fits below, left edges aligned
        {{950, 100, 964, 115}, {847, 115, 964, 133}},   // right edges aligned
        {{990, 100, 1004, 115}, {883, 115, 1000, 133}}, // still over: touches the right edge
        {{100, 790, 114, 799}, {100, 772, 217, 790}},   // opens above
        {{883, 100, 897, 782}, {883, 782, 1000, 800}},  // exactly on both edges: unmoved
        {{-60, -30, -46, -20}, {0, 0, 117, 18}},        // never before the left or top edge
    };
    for (const auto& c : cases) {
        const CRect r = PlacePopup(c.anchor, size, screen);
        EXPECT_EQ(r, c.expected) << c.anchor.left << "," << c.anchor.top;
    }
    // A pop-up larger than the screen starts at its corner.
    EXPECT_EQ(PlacePopup({10, 10, 20, 20}, CSize(2000, 2000), screen), CRect(0, 0, 2000, 2000));
    EXPECT_EQ(PopupSliderAnchor({100, 40, 114, 55}, 30), CRect(70, 40, 114, 55));
}

// A panel with a value, a drop button and a pop-up slider, wired the way the
// option panels do it.
class Panel : public QWidget {
public:
    Panel()
    {
        resize(400, 200);
        button = new CDropButton(this);
        button->move(150, 60);
        button->SetBitmaps(IDB_DROP_UP, IDB_DROP_DOWN);
        slider = new CPopupSlider(this);
        slider->Create(QRect(0, 0, 117, 18), this);
        slider->SetRange(0, 100);
        slider->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 0, 5, 1, 11, 6);
        slider->hide();
        QObject::connect(slider, &CPopupSlider::popupChanged, [this] { values.push_back(slider->GetPos()); });
    }
    CPopup* Open(int v)
    {
        value = v;
        QTest::mousePress(this, Qt::LeftButton, {}, button->geometry().center());
        return popup;
    }
    // The panel tests presses against the (mouse-transparent) drop button.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (button->geometry().contains(e->position().toPoint())) popup = slider->OpenUnder(button, value);
    }
    int value = 0;
    CDropButton* button;
    CPopupSlider* slider;
    QPointer<CPopup> popup;
    std::vector<int> values;
};

class PopupSliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    void TearDown() override
    {
        if (panel.popup) panel.popup->Close(true, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bool PopupGone()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel.popup.isNull();
    }
    Panel panel;
};

TEST_F(PopupSliderTest, OpensWithTheThumbOverTheButtonAndDragsUntilRelease)
{
    for (int round = 0; round < 2; ++round) { // a second opening behaves the same
        SCOPED_TRACE(round);
        panel.values.clear();
        CPopup* popup = panel.Open(30);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_TRUE(panel.button->IsDrawnDown());
        EXPECT_EQ(panel.slider->parentWidget(), popup);
        EXPECT_TRUE(panel.slider->IsDragging());
        EXPECT_EQ(panel.slider->GetPos(), 30);
        // Thumb left edge (frame 3 + track position 30) lies on the button's left edge + 3.
        const QPoint buttonTl = panel.button->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(popup->geometry().topLeft(), QPoint(buttonTl.x() - 30, buttonTl.y() + 15));
        EXPECT_EQ(panel.slider->mapToGlobal(QPoint(3 + panel.slider->Geometry().ThumbX(30), 0)).x(), buttonTl.x() + 3);
        EXPECT_TRUE(panel.values.empty()) << "the opening press notifies nothing";

        // Every change reaches the owner at once; the drag goes on from the
        // pressed point, which stands for the value shown.
        const QPoint press = panel.slider->mapFromGlobal(panel.button->mapToGlobal(panel.button->rect().center()));
        QTest::mouseMove(panel.slider, press + QPoint(0, 2));
        EXPECT_TRUE(panel.values.empty()) << "no move across, no change";
        QTest::mouseMove(panel.slider, press + QPoint(40, 0));
        EXPECT_EQ(panel.values, std::vector<int>{70});
        QTest::mouseMove(panel.slider, QPoint(500, 9)); // far outside: still captured
        EXPECT_EQ(panel.values, (std::vector<int>{70, 100}));

        QSignalSpy closed(popup, &CPopup::closed);
        QTest::mouseRelease(panel.slider, Qt::LeftButton, {}, QPoint(500, 9));
        ASSERT_EQ(closed.count(), 1);
        EXPECT_TRUE(closed.at(0).at(0).toBool()); // the slider closes as an abort; the value stays
        EXPECT_EQ(panel.slider->GetPos(), 100);
        EXPECT_FALSE(panel.button->IsDrawnDown());
        EXPECT_EQ(panel.slider->parentWidget(), &panel);
        EXPECT_FALSE(panel.slider->isVisible());
        EXPECT_FALSE(panel.slider->IsDragging());
        EXPECT_EQ(panel.focusWidget(), panel.button);
        EXPECT_TRUE(PopupGone());
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
}

TEST_F(PopupSliderTest, KeysReachTheOwnerEnterClosesEscAborts)
{
    ASSERT_NE(panel.Open(50), nullptr);
    QSignalSpy closed(panel.popup.data(), &CPopup::closed);
    for (auto key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home})
        QTest::keyClick(panel.slider, key);
    // Each key-down and its key-up (the end of the track) reach the owner.
    EXPECT_EQ(panel.values, (std::vector<int>{51, 51, 50, 50, 60, 60, 50, 50, 100, 100, 0, 0}));
    QTest::keyClick(panel.slider, Qt::Key_Return);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_FALSE(closed.at(0).at(0).toBool());
    EXPECT_TRUE(PopupGone());

    ASSERT_NE(panel.Open(10), nullptr);
    QSignalSpy closed2(panel.popup.data(), &CPopup::closed);
    QTest::keyClick(panel.slider, Qt::Key_Escape);
    ASSERT_EQ(closed2.count(), 1);
    EXPECT_TRUE(closed2.at(0).at(0).toBool());
    EXPECT_TRUE(PopupGone());
    EXPECT_EQ(panel.slider->parentWidget(), &panel);
}

TEST_F(PopupSliderTest, ContentSurvivesThePopup)
{
    ASSERT_NE(panel.Open(40), nullptr);
    // Closed from outside (as when another window is activated): an abort,
    // and the content goes home before the pop-up is deleted.
    QSignalSpy closed(panel.popup.data(), &CPopup::closed);
    panel.popup->close();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_TRUE(closed.at(0).at(0).toBool());
    EXPECT_TRUE(PopupGone());
    EXPECT_EQ(panel.slider->parentWidget(), &panel);

    // Even a pop-up deleted outright hands its content back.
    ASSERT_NE(panel.Open(40), nullptr);
    delete panel.popup.data();
    EXPECT_EQ(panel.slider->parentWidget(), &panel);
    panel.slider->SetPos(3); // still alive
}

TEST_F(PopupSliderTest, ClickOutsideAbortsAndFocusesTheButtonOnlyForItsOwnWindow)
{
    QWidget elsewhere;
    elsewhere.setGeometry(600, 400, 100, 100);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));

    struct { QWidget* target; bool focus; } cases[] = {{&elsewhere, false}, {&panel, true}};
    for (const auto& c : cases) {
        ASSERT_NE(panel.Open(20), nullptr);
        panel.slider->OnLButtonUp(0, {}); // the opening drag is over
        QSignalSpy closed(panel.popup.data(), &CPopup::closed);
        const QPoint global = c.target->mapToGlobal(QPoint(50, 10));
        QTest::mouseClick(panel.popup->windowHandle(), Qt::LeftButton, {}, panel.popup->mapFromGlobal(global));
        ASSERT_EQ(closed.count(), 1);
        EXPECT_TRUE(closed.at(0).at(0).toBool());
        EXPECT_TRUE(PopupGone());
        QCoreApplication::processEvents();
        // The panel's window need not be active here: ask for its focus child.
        EXPECT_EQ(panel.focusWidget() == panel.button, c.focus);
    }
}

class RecordingClient : public CPopupClient {
public:
    bool OnInit() override { return init; }
    void OnShow() override { log += "show;"; }
    void OnHide(bool abort) override { log += abort ? "hide-abort;" : "hide;"; }
    int OnKeyDown(UINT, UINT, UINT) override { log += "key;"; return keyAction; }
    int OnLButtonDown(UINT, QPoint) override { log += "down;"; return POPUP_CONTINUE; }
    int OnLButtonUp(UINT, QPoint) override { log += "up;"; return POPUP_CONTINUE; }
    CPopupClient* GetClientForWindow(QWidget*) override { return nullptr; }
    bool init = true;
    int keyAction = POPUP_CONTINUE;
    std::string log;
};

TEST(PopupHost, ClientRoutingAndRefusal)
{
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    auto* content = new QWidget(&owner);
    content->resize(50, 40);
    content->setFocusPolicy(Qt::StrongFocus);
    auto* inner = new QPushButton(content); // a window of the content's that no client claims
    inner->setGeometry(30, 20, 10, 10);
    content->hide();

    RecordingClient refusing;
    refusing.init = false;
    QPointer<CPopup> p0 = new CPopup;
    EXPECT_FALSE(p0->ShowAt(content, &owner, CRect(10, 10, 20, 20), &refusing));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p0.isNull());
    EXPECT_EQ(content->parentWidget(), &owner);
    QPointer<CPopup> p1 = new CPopup;
    EXPECT_FALSE(p1->ShowAt(nullptr, &owner, CRect(10, 10, 20, 20), nullptr));

    RecordingClient client;
    QPointer<CPopup> popup = new CPopup;
    ASSERT_TRUE(popup->ShowAt(content, &owner, CRect(10, 10, 20, 20), &client));
    content->setFocus();
    QTest::keyClick(content, Qt::Key_A);
    client.keyAction = POPUP_HANDLED;
    QTest::keyClick(content, Qt::Key_B);
    EXPECT_FALSE(popup->IsClosed());
    // A click the client leaves alone keeps the pop-up; a button-up aimed at
    // a window no client claims closes it, not as an abort.
    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(popup->IsClosed());
    QTest::mousePress(inner, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(inner, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(client.log, "show;key;key;down;up;hide;");
    ASSERT_TRUE(popup.isNull() || popup->IsClosed());
    EXPECT_EQ(content->parentWidget(), &owner);
    EXPECT_EQ(owner.focusWidget(), &owner); // the owner gets the focus back
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

} // namespace
