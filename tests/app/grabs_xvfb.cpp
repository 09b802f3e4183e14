// A drag holds the mouse until it ends, however it ends: the button let
// go, Escape, another window made active, the control hidden, its window
// closed. Afterwards nothing holds the mouse or the keys and a click opens
// a menu of the menu bar. The controls are found in the program's own
// widget tree: every shown widget that can hold the mouse, and every drop
// button, whose press opens a slider that holds it.
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../controls/wait_for.h"
#include "../real_paint.h"
#include "app/child_frame.h"
#include "app/history_bar.h"
#include "controls/drop_button.h"
#include "controls/mouse_grab.h"
#include "controls/paint_option_panels.h"
#include "controls/popup.h"
#include "controls/transparent_dialog_bar.h"
#include "image/paint_image.h"
#include "platform/message_box_qt.h"
#include "platform/shell_commands_qt.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"
#include "view/paint_view.h"

using namespace realpaint;

namespace {

class GrabsInFrame : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(SharedWindowManager().Running());
        ShowActiveFrame();
    }

    // A picture with its rulers, the pencil chosen: the option bar shows the
    // pencil's drop buttons.
    void EnsurePicture()
    {
        if (theApp.m_pDocManager->Documents().empty())
            theApp.OnFileNew();
        ASSERT_FALSE(theApp.m_pDocManager->Documents().empty());
        CChildFrame* child = frame->MDIGetActive();
        ASSERT_NE(child, nullptr);
        if (!child->RulersShown())
            child->OnShowRulers();
        ASSERT_TRUE(frame->Commands()->Execute(ID_TOOL_PENCIL));
        CTransparentDialogBar& bar = frame->m_wndOptionBar;
        ASSERT_SOON(child->RulersShown() && child->GetActiveView()->isVisible()
                        && bar.VisiblePanel() == bar.m_pPencilOpt && bar.m_pPencilOpt->isVisible(),
                    10000);
    }

    // Where the pointer reaches w (its own point, or none): its centre, else
    // a point of a quarter in from its corners (a floating panel may lie over
    // the middle of a large control). A tip shown over it goes with the
    // pointer's first move; a drop button lets its panel take the press.
    static std::optional<QPoint> PressPoint(QWidget* w)
    {
        const QRect r = w->rect();
        for (const QPoint p : {r.center(), QPoint(r.width() / 4, r.height() / 4), QPoint(r.width() * 3 / 4, r.height() / 4),
                               QPoint(r.width() / 4, r.height() * 3 / 4), QPoint(r.width() * 3 / 4, r.height() * 3 / 4)}) {
            QWidget* at = PressTaker(w->mapToGlobal(p));
            const bool tip = at && at->window()->windowType() == Qt::ToolTip;
            if (at && (tip || at == w || w->isAncestorOf(at) || at->isAncestorOf(w)))
                return p;
        }
        return std::nullopt;
    }

    // One shown widget of each kind where a press can start a hold on the
    // mouse, reachable by the pointer.
    static std::vector<QWidget*> PressPlaces()
    {
        std::vector<QWidget*> places;
        std::set<QByteArray> kinds;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            QList<QWidget*> all = top->findChildren<QWidget*>();
            all.prepend(top);
            for (QWidget* w : all) {
                if (!w->isVisible() || w->width() < 4 || w->height() < 4)
                    continue;
                if (!CMouseGrab::Of(w) && !qobject_cast<CDropButton*>(w))
                    continue;
                if (!PressPoint(w))
                    continue;
                if (kinds.insert(w->metaObject()->className()).second)
                    places.push_back(w);
            }
        }
        return places;
    }

    // The widget a press at p reaches: the one under it or, past labels
    // that pass a press on to their parent (a drop button's sunken frame
    // lies under the button, which lets presses through), that parent.
    static QWidget* PressTaker(QPoint p)
    {
        QWidget* at = QApplication::widgetAt(p);
        for (auto* label = qobject_cast<QLabel*>(at); label && !label->isWindow() && PassesPressesOn(*label);
             label = qobject_cast<QLabel*>(at))
            at = label->parentWidget();
        return at;
    }

    // A label without text to select or links to click ignores presses.
    static bool PassesPressesOn(const QLabel& label)
    {
        return label.text().isEmpty()
            || (!(label.textInteractionFlags() & ~Qt::LinksAccessibleByMouse) && !Qt::mightBeRichText(label.text()));
    }

    static QWidget* PlaceOf(const QByteArray& kind)
    {
        for (QWidget* w : PressPlaces())
            if (kind == w->metaObject()->className())
                return w;
        return nullptr;
    }

    // Whether Qt has each shown window where the X server has it, and the
    // panels off the option bar; asks again for the places that differ. The
    // walk asks Qt what lies under a point and the pointer the X server, and
    // a place the window manager gave before a move can reach Qt after it,
    // even after the two agreed once (see ShowTopLevel).
    bool Settled(const QRect& bar)
    {
        bool settled = true;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->windowType() == Qt::ToolTip || top->windowType() == Qt::Popup)
                continue;
            const QPoint real = ScreenPosition(top->winId());
            const QPoint seen = top->geometry().topLeft();
            if (real == QPoint(-1, -1)) {
                settled = false; // not mapped yet
            } else if (real != seen) {
                top->move(top->pos() + (real - seen));
                settled = false;
            } else if (top != frame && top->frameGeometry().intersects(bar)) {
                top->move(top->x(), bar.bottom() + 40);
                settled = false;
            }
        }
        return settled;
    }

    // What a press at the centre of each drop button reaches where that is
    // not the button's panel: for a walk that misses them.
    static std::string Covers()
    {
        const auto place = [](const QWidget* w) {
            const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
            return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " at "
                   + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
                   + std::to_string(r.height());
        };
        std::string out;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (CDropButton* b : top->findChildren<CDropButton*>()) {
                if (!b->isVisible())
                    continue;
                const QWidget* at = PressTaker(b->mapToGlobal(b->rect().center()));
                if (at == b || (at && at->isAncestorOf(b)))
                    continue;
                out += "; a drop button, " + place(b) + ", under ";
                for (const QWidget* w = at; w; w = w->parentWidget())
                    out += place(w) + " < ";
            }
        return out;
    }

    // A click on the menu bar's first menu opens it.
    testing::AssertionResult AClickOpensAMenu()
    {
        QMenuBar* menus = frame->menuBar();
        const QList<QAction*> actions = menus->actions();
        if (actions.isEmpty())
            return testing::AssertionFailure() << "no menus";
        ClickAt(OnScreen(menus, menus->actionGeometry(actions.first()).center()));
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                             10000))
            return testing::AssertionFailure() << "a click on the menu bar opened no menu";
        Key(QStringLiteral("Escape"));
        if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 10000))
            return testing::AssertionFailure() << "the menu stayed open";
        return testing::AssertionSuccess();
    }
};

} // namespace

TEST_F(GrabsInFrame, EveryHoldOnTheMouseIsLetGoHoweverTheDragEnds)
{
    EnsurePicture();
    // Another window of the program, to take the activation mid-drag.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.resize(200, 120);
    ASSERT_TRUE(ShowTopLevel(other, QPoint(1000, 80)));
    // Floating panels start where they may cover the option bar: off it,
    // so that the pointer reaches its drop buttons.
    const QRect bar(OnScreen(&frame->m_wndOptionBar, QPoint(0, 0)), frame->m_wndOptionBar.size());
    ASSERT_SOON(Settled(bar), 20000) << "Qt and the X server do not agree on where the windows are";
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    // The walk reaches the picture, its rulers and the option bar's sliders
    // (once the window has settled).
    std::vector<QByteArray> kinds;
    const auto reachesAll = [&] {
        kinds.clear();
        if (!Settled(bar))
            return false;
        for (QWidget* w : PressPlaces())
            kinds.push_back(w->metaObject()->className());
        for (const char* must : {"CPaintView", "CRulerBar", "CRulerBarV", "CDropButton"})
            if (std::find(kinds.begin(), kinds.end(), QByteArray(must)) == kinds.end())
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(reachesAll, 20000))
        << "found only " << QByteArrayList(kinds.begin(), kinds.end()).join(' ').constData() << Covers();

    struct End {
        const char* name;
        // Ends the drag held on `owner`; false when the way does not apply.
        std::function<bool(QWidget* owner)> end;
    };
    const End ends[] = {
        {"the button let go", [](QWidget*) { return true; }},
        {"Escape",
         [](QWidget*) {
             // Without clearing modifiers: that lets go of the button.
             Xdo({"key", "Escape"});
             return true;
         }},
        {"another window made active",
         [&](QWidget*) {
             Xdo({"windowactivate", QString::number(other.winId())});
             return QTest::qWaitFor([&] { return other.isActiveWindow(); }, 10000);
         }},
        {"the control hidden",
         [](QWidget* owner) {
             owner->hide();
             return true;
         }},
        {"its window closed",
         [&](QWidget* owner) {
             if (auto* popup = qobject_cast<CPopup*>(owner->window())) {
                 popup->close();
                 return true;
             }
             for (QWidget* w = owner; w; w = w->parentWidget())
                 if (auto* child = qobject_cast<CChildFrame*>(w)) {
                     if (CPaintDoc* doc = frame->GetActiveDocument())
                         doc->SetModifiedFlag(FALSE);
                     child->close();
                     return true;
                 }
             if (owner->window() != frame) {
                 owner->window()->close();
                 return true;
             }
             return false; // closing the main window ends the program
         }},
    };
    int ran = 0;
    for (const QByteArray& kind : kinds)
        for (const End& e : ends) {
            SCOPED_TRACE(kind.constData());
            SCOPED_TRACE(e.name);
            EnsurePicture();
            QWidget* place = nullptr;
            std::optional<QPoint> point;
            ASSERT_SOON(Settled(bar) && (place = PlaceOf(kind)) != nullptr && (point = PressPoint(place)), 20000)
                << (Settled(bar) ? "no longer shown where the pointer reaches it" : "the windows never settle") << Covers();
            const QPoint at = OnScreen(place, *point);
            MoveTo(at);
            ButtonDown();
            ASSERT_SOON(CMouseGrab::Current() != nullptr, 10000) << "the press took no hold";
            QPointer<QWidget> owner = CMouseGrab::Current()->Owner();
            QPointer<QWidget> window = owner->window();
            const bool shownInPlace = !qobject_cast<CPopup*>(window.data());
            MoveTo(at + QPoint(6, 6));
            const bool applies = e.end(owner);
            ButtonUp();
            if (applies) {
                ++ran;
                ASSERT_SOON(!CMouseGrab::Current() && !QWidget::mouseGrabber() && !QWidget::keyboardGrabber()
                                && !QApplication::activePopupWidget(),
                            10000)
                    << "still held";
                EXPECT_TRUE(AClickOpensAMenu());
            } else {
                ASSERT_SOON(!CMouseGrab::Current(), 10000);
            }
            // Back as it was for the next case.
            if (owner && shownInPlace && !owner->isVisible() && owner->window()->isVisible())
                owner->show();
            if (window && window != frame && shownInPlace && !window->isVisible()
                && !qobject_cast<QMdiSubWindow*>(window.data()))
                window->show();
            frame->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        }
    EXPECT_GT(ran, 0);
}

// The pencil held on the picture while a shortcut opens a dialog, a menu or
// the save prompt of a closing window: the stroke is painted, and History
// holds it (or the picture is back as before) as soon as the hold ends, not
// at some later step. The dialog, menu or prompt is then let go by Escape and
// the row stays.
TEST_F(GrabsInFrame, AStrokeHeldWhileAShortcutOpensAWindowIsInHistoryWhenTheHoldEnds)
{
    const struct {
        const char* keys;
        bool popup; // a menu, else a modal window
    } shortcuts[] = {{"ctrl+o", false}, {"alt+f", true}, {"ctrl+w", false}};
    // The save prompt as the program shows it, a window of its own.
    QMessageBoxSink boxes;
    const ScopedMessageSink shown(&boxes);
    for (const auto& sc : shortcuts) {
        SCOPED_TRACE(sc.keys);
        EnsurePicture();
        // One step first: the picture is changed, so Ctrl+W asks to save.
        ASSERT_TRUE(frame->Commands()->Execute(ID_COLOR_INVERT));
        CPaintView* view = frame->MDIGetActive()->GetActiveView();
        CPaintImage* image = view->GetViewImage();
        ASSERT_NE(image, nullptr);
        CIconListBox* list = frame->m_wndHistoryBox.Dialog()->List();
        ASSERT_NE(list, nullptr);
        const std::vector<BYTE> before(image->m_bmpDisplay.Data(),
                                       image->m_bmpDisplay.Data() + image->m_bmpDisplay.DataSize());
        const std::size_t rows = image->GetHistoryCodes().size();
        ASSERT_SOON(std::size_t(list->count()) == rows, 10000);
        const auto painted = [&] {
            return !(image->m_bmpDisplay.DataSize() == before.size()
                     && std::equal(before.begin(), before.end(), image->m_bmpDisplay.Data()));
        };
        // Recorded, and the History panel shows it; or taken back.
        const auto settled = [&] {
            const std::vector<int> codes = image->GetHistoryCodes();
            const bool recorded = codes.size() == rows + 1 && codes.back() == UNDO_PENCIL
                                  && image->m_nHistoryIndex == int(rows) && std::size_t(list->count()) == rows + 1;
            return !CMouseGrab::Current() && (recorded ? painted() : codes.size() == rows && !painted());
        };
        const auto describe = [&] {
            return std::to_string(image->GetHistoryCodes().size()) + " rows (" + std::to_string(rows)
                   + " before), the panel " + std::to_string(list->count()) + ", the picture "
                   + (painted() ? "painted" : "as before") + (CMouseGrab::Current() ? ", still held" : "");
        };

        const QPoint at = OnScreen(view->viewport(), view->viewport()->rect().center());
        MoveTo(at);
        ButtonDown();
        ASSERT_SOON(CMouseGrab::Current() && CMouseGrab::Current()->Owner() == view, 10000) << "the press took no hold";
        MoveTo(at + QPoint(12, 8));
        // What the shortcut opened, seen from inside its own event loop: the
        // button let go there, History read, then Escape.
        bool opened = false, done = false, recorded = false;
        auto* watch = new QTimer;
        QObject::connect(watch, &QTimer::timeout, [&, watch] {
            QWidget* shown = sc.popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
            if (opened || !shown || !shown->isVisible())
                return;
            watch->stop();
            watch->deleteLater();
            opened = true;
            // A ceiling: a failed step below leaves it open otherwise.
            QPointer<QWidget> guard(shown);
            QTimer::singleShot(60000, [guard] {
                if (guard)
                    guard->close();
            });
            ButtonUp();
            EXPECT_TRUE(QTest::qWaitFor(settled, 10000)) << describe();
            recorded = painted();
            Key(QStringLiteral("Escape"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 10000)) << "Escape left it open";
            done = true;
        });
        watch->start(10);
        // Without clearing modifiers: that lets go of the button.
        Xdo({"key", sc.keys});
        ASSERT_SOON(done, 30000) << (opened ? "" : "nothing opened; ") << describe();
        ASSERT_SOON(!QApplication::activePopupWidget() && !QApplication::activeModalWidget(), 10000);
        ASSERT_FALSE(theApp.m_pDocManager->Documents().empty()) << "Escape at the prompt keeps the window";
        EXPECT_EQ(image->GetHistoryCodes().size(), recorded ? rows + 1 : rows);
        EXPECT_EQ(painted(), recorded);
        EXPECT_TRUE(AClickOpensAMenu());
    }
}
