// The floating panels under a real window manager (openbox): at every start,
// and through a click in the main window, a modal dialog, a menu and zooms
// that resize the document window, every visible panel stays in front of the
// main window in the window manager's stacking order; a panel left partly
// off the screen comes back at its first place, not over the menu bar, and
// so does a docked panel floated by a double-click on its caption, which
// lands wholly on the screen; panels docked one after another by a
// double-click each keep a usable size, also after a restart; the colour
// picker opens over its owner.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "../controls/wait_for.h"
#include "../real_paint.h"
#include "double_click.h"
#include "app/history_bar.h"
#include "app/paint_app.h"
#include "app/paint_doc.h"
#include "controls/sizing_control_bar.h"
#include "image/paint_image.h"
#include "panels/color_mixer_qt.h"
#include "panels/dlg_color_picker_qt.h"
#include "platform/shell_commands_qt.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"

namespace {

using namespace realpaint;

const char* const kPanelTitles[] = {"색상 상자", "명령 사용 내역", "이미지 탐색 상자",
                                    "브러시 상자", "도우미 상자", "그리기 도구 상자"};

// The main window: the program's window of that title that belongs to no other.
QString Frame()
{
    for (const QString& id : Windows(kFrameTitle))
        if (!Run(QStringLiteral("xprop"), {"-id", id, "WM_TRANSIENT_FOR"}).contains(QLatin1String("window id")))
            return id;
    return {};
}

// The visible panels the window manager stacks under the main window.
QStringList PanelsUnderTheFrame()
{
    const QString frame = Frame();
    if (frame.isEmpty())
        return {QStringLiteral("(no main window)")};
    const QStringList stack = Stacking();
    const qsizetype frameAt = stack.indexOf(frame);
    QStringList under;
    for (const char* title : kPanelTitles)
        for (const QString& id : Windows(QStringLiteral("^%1$").arg(QString::fromUtf8(title))))
            if (stack.indexOf(id) < frameAt)
                under << QString::fromUtf8(title);
    return under;
}

bool PanelsInFront() { return PanelsUnderTheFrame().isEmpty(); }

// How many pixels of the screen differ from an earlier shot.
int ChangedPixels(const QImage& before, const QString& path)
{
    if (!Screenshot(path))
        return 0;
    const QImage now = QImage(path).convertToFormat(QImage::Format_RGB32);
    if (now.size() != before.size())
        return 0;
    int changed = 0;
    for (int y = 0; y < now.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(now.constScanLine(y));
        for (int x = 0; x < now.width(); ++x)
            changed += a[x] != b[x];
    }
    return changed;
}

// The stacking settles a moment after the window manager hears of a change;
// panels that went under the frame stay there, so the wait cannot hide it.
#define EXPECT_PANELS_IN_FRONT(when) \
    EXPECT_TRUE(WaitUntil(PanelsInFront, 5000)) << (when) << ": under the main window: " \
                                                << PanelsUnderTheFrame().join(", ").toStdString()

} // namespace

TEST(PanelsUnderAWindowManager, StayInFrontOfTheMainWindow)
{
    ASSERT_TRUE(SharedWindowManager().Running()) << "scripts/setup installs openbox";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // The first start with empty settings, then three starts from the layout it saved.
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "restart " + std::to_string(run));
        Program paint(&dir);
        ASSERT_TRUE(paint.Start());
        for (const char* shown : {"^색상 상자$", "^명령 사용 내역$", "^브러시 상자$", "^이미지 탐색 상자$"})
            ASSERT_TRUE(WaitForWindow(QString::fromUtf8(shown))) << shown;
        if (run == 0) { // at the floating places of a first start, on the 1280 x 1024 screen
            const struct {
                const char* title;
                QPoint at;
            } places[] = {{"^색상 상자$", {1070, 140}},
                          {"^명령 사용 내역$", {1070, 286}},
                          {"^브러시 상자$", {1070, 426}},
                          {"^이미지 탐색 상자$", {35, 824}}};
            // Read until it is there: a query made while the panels are
            // still being shown and placed can come back empty.
            for (const auto& p : places) {
                QPoint at;
                WaitUntil(
                    [&] {
                        at = ScreenPosition(Windows(QString::fromUtf8(p.title)).value(0).toULongLong());
                        return at == p.at;
                    },
                    10000);
                EXPECT_EQ(at, p.at) << p.title;
            }
        }
        EXPECT_PANELS_IN_FRONT("at start");
        // The splash (titled with the program's name) goes by itself.
        ASSERT_TRUE(WaitUntil([] { return Windows(kSplashTitle).isEmpty(); }, 30000));

        // A click in the frame, and a raise the frame asks for itself.
        const QString frame = Frame();
        const QRect area = ScreenGeometry(WId(frame.toULongLong()));
        ClickAt(area.center().x(), area.center().y());
        EXPECT_PANELS_IN_FRONT("after a click in the frame");
        Xdo({"windowraise", frame});
        EXPECT_PANELS_IN_FRONT("after a raise of the frame");

        // A modal dialog, and the frame after it; OK makes a document. Keys
        // go to the frame once the window manager has given it the focus,
        // which under busy cores comes a while after the click.
        Xdo({"windowactivate", "--sync", frame});
        Key(QStringLiteral("ctrl+n"));
        ASSERT_TRUE(WaitForWindow(kNewImageTitle)) << "Ctrl+N opens the new-image dialog";
        EXPECT_PANELS_IN_FRONT("with a modal dialog open");
        Key(QStringLiteral("Return"));
        ASSERT_TRUE(WaitWindowGone(kNewImageTitle));
        ASSERT_TRUE(WaitForWindow(kMainTitle)) << "a document is open";
        EXPECT_PANELS_IN_FRONT("after the modal dialog");

        // A menu, and two zoom steps from it that grow the document window.
        const QString shot = dir.filePath(QStringLiteral("screen.png"));
        ASSERT_TRUE(Screenshot(shot));
        const QImage before = QImage(shot).convertToFormat(QImage::Format_RGB32);
        for (int step = 0; step < 2; ++step) {
            const int windows = WindowCount(paint.Pid());
            Xdo({"windowactivate", "--sync", frame});
            Key(QStringLiteral("alt+v"));
            ASSERT_TRUE(WaitUntil([&] { return WindowCount(paint.Pid()) > windows; })) << "the View menu opened";
            EXPECT_PANELS_IN_FRONT("with a menu open");
            Key(QStringLiteral("i")); // 확대
            ASSERT_TRUE(WaitUntil([&] { return WindowCount(paint.Pid()) == windows; })) << "the menu closed";
        }
        // The document window of a new image at least doubles its side.
        ASSERT_TRUE(WaitUntil([&] { return ChangedPixels(before, shot) > 20000; })) << "the document window grew";
        EXPECT_PANELS_IN_FRONT("after zooming with the window following");

        // Closing saves the layout the next start reads.
        Xdo({"windowactivate", "--sync", frame});
        Key(QStringLiteral("ctrl+q"));
        if (!paint.WaitFinished(20000)) {
            Key(QStringLiteral("n")); // a question about the picture: do not save
            ASSERT_TRUE(paint.Ends(20000));
        }
        EXPECT_EQ(paint.ExitCode(), 0);
    }
}

// A panel the user left partly off the screen's top-left corner is saved
// there. The layout's restore pulls it into the corner, over the menu bar,
// and the quit after that saved the corner (0, 0): the next starts had it
// there for good. It comes back at its first place instead, and stays there.
TEST(PanelsUnderAWindowManager, APanelLeftPartlyOffTheScreenComesBackAtItsFirstPlace)
{
    ASSERT_TRUE(SharedWindowManager().Running());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString browser = QStringLiteral("^이미지 탐색 상자$");
    const QPoint first(35, 824); // on the 1280 x 1024 screen
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("start " + std::to_string(run + 1));
        Program paint(&dir);
        ASSERT_TRUE(paint.Start());
        ASSERT_TRUE(WaitForWindow(browser));
        const WId id = Windows(browser).value(0).toULongLong();
        EXPECT_TRUE(WaitUntil([&] { return ScreenPosition(id) == first; }, 10000))
            << "at " << ScreenPosition(id).x() << "," << ScreenPosition(id).y();
        if (run == 0) {
            Xdo({"windowmove", QString::number(id), "-100", "-50"});
            ASSERT_TRUE(WaitUntil([&] { return ScreenPosition(id) == QPoint(-100, -50); }));
        }
        ASSERT_TRUE(WaitUntil([] { return Windows(kSplashTitle).isEmpty(); }, 30000));
        ASSERT_TRUE(Activate(kFrameTitle));
        Key(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(paint.Ends(20000));
        EXPECT_EQ(paint.ExitCode(), 0);
    }
}

namespace {

// An X server of a size of its own under an openbox of its own: the display
// of the commands the test runs (the program, xdotool, xwininfo) while it lives.
class OwnScreen {
public:
    explicit OwnScreen(QSize size) : m_old(qgetenv("DISPLAY"))
    {
        // It picks a free display number and says which.
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                                                QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height())});
        QByteArray number;
        WaitUntil([&] {
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() == QProcess::NotRunning;
        });
        if (!number.contains('\n'))
            return;
        qputenv("DISPLAY", ":" + number.trimmed());
        m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        m_ready = WaitUntil(WindowManagerRunning, 20000);
    }
    ~OwnScreen()
    {
        for (QProcess* p : {&m_wm, &m_server}) {
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        qputenv("DISPLAY", m_old);
    }
    bool Ready() const { return m_ready; }
    // What the server and the window manager said, for a start that failed.
    std::string Said()
    {
        const auto of = [](QProcess& p) {
            return "state " + std::to_string(int(p.state())) + ", exit " + std::to_string(p.exitCode()) + ": "
                + (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
        };
        return "display " + qgetenv("DISPLAY").toStdString() + "; Xvfb " + of(m_server) + "; openbox " + of(m_wm);
    }

private:
    QByteArray m_old;
    QProcess m_server, m_wm;
    bool m_ready = false;
};

} // namespace

// Panels left at the right of a 3200-pixel screen came back, at the next
// start on a 1600-pixel one, pulled onto its edge in one column, the brush
// box over all of the History panel but its title. They come back on the
// screen with no panel over another's title, and stay so at the start after.
TEST(PanelsUnderAWindowManager, PanelsFromAWiderScreenComeBackWithTheirTitlesClear)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* title;
        QPoint at;
    } left[] = {{"^색상 상자$", {2600, 140}},
                {"^명령 사용 내역$", {3000, 286}},
                {"^브러시 상자$", {2800, 300}},
                {"^이미지 탐색 상자$", {2300, 824}}};
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run == 0 ? "on the wide screen" : "start " + std::to_string(run) + " on the narrow one");
        const QRect screen(0, 0, run == 0 ? 3200 : 1600, 1200);
        OwnScreen own(screen.size());
        ASSERT_TRUE(own.Ready()) << "Xvfb and openbox (scripts/setup): " << own.Said();
        Program paint(&dir);
        ASSERT_TRUE(paint.Start());
        std::vector<QRect> at;
        for (const auto& p : left) {
            const QString title = QString::fromUtf8(p.title);
            ASSERT_TRUE(WaitForWindow(title)) << p.title;
            const WId id = Windows(title).value(0).toULongLong();
            if (run == 0) {
                Xdo({"windowmove", QString::number(id), QString::number(p.at.x()), QString::number(p.at.y())});
                EXPECT_TRUE(WaitUntil([&] { return ScreenPosition(id) == p.at; })) << p.title;
                continue;
            }
            // Where it settles: two looks in a row agree.
            QRect last, now;
            WaitUntil(
                [&] {
                    last = now;
                    now = ScreenGeometry(id);
                    return now.isValid() && now == last;
                },
                10000);
            at.push_back(now);
        }
        for (std::size_t i = 0; i < at.size(); ++i) {
            EXPECT_TRUE(screen.contains(at[i])) << left[i].title << " wholly on the screen";
            const QRect title(at[i].topLeft(), QSize(at[i].width(), CSizingControlBarG::kCaptionSize));
            for (std::size_t j = 0; j < at.size(); ++j)
                EXPECT_TRUE(j == i || !at[j].intersects(title))
                    << left[j].title << " at " << at[j].x() << "," << at[j].y() << " " << at[j].width() << "x"
                    << at[j].height() << " covers the title of " << left[i].title << " at " << at[i].x() << ","
                    << at[i].y();
        }
        ASSERT_TRUE(WaitUntil([] { return Windows(kSplashTitle).isEmpty(); }, 30000));
        ASSERT_TRUE(Activate(kFrameTitle));
        Key(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(paint.Ends(20000));
        EXPECT_EQ(paint.ExitCode(), 0);
    }
}

namespace {

// The layout the program saved at its last quit, as stored.
QByteArray SavedLayout(const QTemporaryDir& dir)
{
    return QSettings(SettingsFile(dir), QSettings::IniFormat).value("BarState/Layout").toByteArray();
}

} // namespace

// Three panels docked on the right by double-clicks on their captions, then
// ten starts without a touch: each start gives back the layout the one before
// saved, to the pixel. (Read before the frame had its own size, the docked
// panels' borders moved by several pixels at every start.)
TEST(PanelsUnderAWindowManager, DockedPanelsComeBackExactlyAtEveryStart)
{
    ASSERT_TRUE(SharedWindowManager().Running());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* const docked[] = {"^색상 상자$", "^명령 사용 내역$", "^브러시 상자$"};
    QRect frameAt;
    QByteArray first;
    for (int run = 0; run <= 10; ++run) {
        SCOPED_TRACE(run == 0 ? "docking" : "restart " + std::to_string(run));
        Program paint(&dir);
        ASSERT_TRUE(paint.Start());
        ASSERT_TRUE(WaitUntil([] { return Windows(kSplashTitle).isEmpty(); }, 30000));
        if (run == 0) {
            for (const char* title : docked) {
                const QString pattern = QString::fromUtf8(title);
                ASSERT_TRUE(WaitForWindow(pattern)) << title;
                const WId id = Windows(pattern).value(0).toULongLong();
                QRect at;
                ASSERT_TRUE(WaitUntil([&] { return (at = ScreenGeometry(id)).width() > 100; }, 10000)) << title;
                MoveTo(at.topLeft() + QPoint(at.width() / 3, CSizingControlBarG::kCaptionSize / 2 + 2));
                Xdo({"click", "--repeat", "2", "--delay", "60", "1"});
                ASSERT_TRUE(WaitWindowGone(pattern, 10000)) << title << " is docked by the double-click";
            }
            ASSERT_TRUE(WaitUntil([&] { return (frameAt = ScreenGeometry(WId(Frame().toULongLong()))).isValid(); }));
        } else {
            // The frame at the size it had when the layout was saved.
            EXPECT_TRUE(WaitUntil([&] { return ScreenGeometry(WId(Frame().toULongLong())) == frameAt; }, 20000));
            for (const char* title : docked)
                EXPECT_TRUE(Windows(QString::fromUtf8(title)).isEmpty()) << title << " stays docked";
        }
        ASSERT_TRUE(Activate(kFrameTitle));
        Key(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(paint.Ends(20000));
        EXPECT_EQ(paint.ExitCode(), 0);
        const QByteArray saved = SavedLayout(dir);
        ASSERT_FALSE(saved.isEmpty());
        if (run == 0) {
            first = saved;
            continue;
        }
        qsizetype differs = 0;
        while (differs < std::min(saved.size(), first.size()) && saved[differs] == first[differs])
            ++differs;
        ASSERT_TRUE(saved == first) << "the layout moved at this start: from byte " << differs << " of "
                                    << first.size() << ": " << saved.mid(differs, 24).toHex().toStdString()
                                    << " where the first start saved " << first.mid(differs, 24).toHex().toStdString()
                                    << "\nwhole, this start: " << saved.toHex().toStdString()
                                    << "\nwhole, the first: " << first.toHex().toStdString();
    }
}

namespace {

class DockedPanel : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(SharedWindowManager().Running());
        ShowActiveFrame();
    }
};

} // namespace

// The colour box docked, then a double-click on its caption: it floats where
// it last floated, or at its first place when it never floated clear of the
// menu bar, never over the menu bar and toolbar.
TEST_F(DockedPanel, ADoubleClickOnTheCaptionFloatsItAtItsLastOrFirstPlace)
{
    CSizingControlBarG* bar = frame->PanelOf(5001);
    ASSERT_NE(bar, nullptr);
    ASSERT_SOON(bar->isFloating() && bar->isVisible(), 20000);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint first = screen.topLeft() + CMainFrame::PanelTable()[0].floatAt(screen.size());
    const QPoint overMenuBar = frame->menuBar()->mapToGlobal(QPoint(40, 0));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Floated, the panel has its floating size (its first one here).
    const int rightmost = available.right() + 1 - CMainFrame::PanelTable()[0].size.width();

    struct Case {
        const char* name;
        std::optional<QPoint> floatedAt; // where it floats before it is docked
        QPoint expected;
    };
    const Case cases[] = {
        {"as it started", std::nullopt, first},
        {"moved clear of the menu bar", QPoint(420, 380), QPoint(420, 380)},
        {"left over the menu bar", overMenuBar, first},
        // As a drag to dock it at the right edge leaves it: 19 pixels on the screen.
        {"left mostly off the right edge", QPoint(available.right() + 1 - 19, 380), QPoint(rightmost, 380)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.floatedAt) {
            bar->move(*c.floatedAt);
            ASSERT_SOON(ScreenPosition(bar->winId()) == *c.floatedAt && bar->pos() == *c.floatedAt, 10000);
        }
        bar->setFloating(false);
        QWidget* caption = bar->titleBarWidget();
        ASSERT_SOON(!bar->isFloating() && caption->isVisible() && caption->width() > 100, 10000);
        ASSERT_SOON(caption->mapToGlobal(QPoint(0, 0)).y() > frame->menuBar()->mapToGlobal(QPoint(0, 0)).y(), 10000);
        // Well left of the close button.
        ASSERT_TRUE(DoubleClickOn(caption, caption->mapToGlobal(QPoint(caption->width() / 3, caption->height() / 2)),
                                  [&] { return bar->isFloating(); }))
            << "the double-click floats the panel";
        EXPECT_TRUE(WaitUntil([&] { return ScreenPosition(bar->winId()) == c.expected; }, 10000))
            << "at " << ScreenPosition(bar->winId()).x() << "," << ScreenPosition(bar->winId()).y() << ", not "
            << c.expected.x() << "," << c.expected.y();
        const QRect menuStrip(frame->menuBar()->mapToGlobal(QPoint(0, 0)), frame->menuBar()->size());
        const QRect floated(ScreenPosition(bar->winId()), bar->frameGeometry().size());
        EXPECT_FALSE(floated.intersects(menuStrip));
        EXPECT_TRUE(available.contains(floated)) << "partly off the screen";
    }
}

// The colour box, then the History panel, docked by a double-click on their
// captions: both lie in the right-hand column at no less than their own
// sizes (the second one was left its caption only), and so they come back
// after a restart, also from a layout saved with one squeezed to a strip.
TEST_F(DockedPanel, PanelsDockedOneAfterAnotherByADoubleClickKeepTheirSizes)
{
    const UINT ids[] = {5001, 5004};
    for (UINT id : ids) {
        CSizingControlBarG* bar = frame->PanelOf(id);
        ASSERT_NE(bar, nullptr);
        SCOPED_TRACE(bar->windowTitle().toStdString());
        ASSERT_SOON(bar->isFloating() && bar->isVisible(), 20000);
        QWidget* caption = bar->titleBarWidget();
        ASSERT_SOON(caption->isVisible() && caption->width() > 100, 10000);
        ASSERT_TRUE(DoubleClickOn(caption, OnScreen(caption, QPoint(caption->width() / 3, caption->height() / 2)), [&] {
            return !bar->isFloating() && frame->dockWidgetArea(bar) == Qt::RightDockWidgetArea;
        })) << "the double-click docks the panel at the right";
    }
    const auto usable = [&] {
        for (UINT id : ids) {
            CSizingControlBarG* bar = frame->PanelOf(id);
            if (bar->isFloating() || bar->width() < bar->GetDefaultSize().width()
                || bar->height() < bar->GetDefaultSize().height())
                return false;
        }
        return true;
    };
    const auto sizes = [&] {
        std::string out;
        for (UINT id : ids)
            out += std::to_string(frame->PanelOf(id)->width()) + "x" + std::to_string(frame->PanelOf(id)->height()) + " ";
        return out;
    };
    ASSERT_SOON(usable(), 10000) << sizes();

    // Closed with the History squeezed to its caption, then started again.
    frame->resizeDocks({frame->PanelOf(5004)}, {12}, Qt::Vertical);
    ASSERT_SOON(frame->PanelOf(5004)->height() < frame->PanelOf(5004)->GetDefaultSize().height(), 10000);
    CloseFrame();
    ShowActiveFrame();
    ASSERT_SOON(usable(), 10000) << "after a restart: " << sizes();
}

namespace {

// Where the picker's window lies once the window manager has placed it,
// opened by a double-click on the colour box's paint colour (invalid when
// no picker came).
// What the colour box and its parts were sent of the mouse's presses.
QRect PickerPlaceFromADoubleClick(CDlgColorMixer* mixer, QString* said)
{
    QRect place;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* picker = qobject_cast<CDlgColorPicker*>(QApplication::activeModalWidget());
        if (!picker || !picker->isVisible())
            return;
        poll.stop();
        // Settled: the X server and Qt agree, and it stays so a moment.
        QRect seen;
        WaitUntil(
            [&] {
                const QRect now = ScreenGeometry(picker->winId());
                const bool same = now.isValid() && now == seen && now.topLeft() == picker->geometry().topLeft();
                seen = now;
                return same;
            },
            10000);
        place = seen;
        picker->reject();
    });
    poll.start(20);
    // the paint colour's box
    DoubleClickOn(mixer, mixer->mapToGlobal(QPoint(10, 10)), [&] { return place.isValid(); }, said);
    return place;
}

} // namespace

// The colour picker opened from the colour box, floating or docked, lies
// over the middle of the colour box's window every time, moved onto the
// screen where it would not fit (never at the screen's corner).
TEST_F(DockedPanel, TheColourPickerOpensCentredOverItsOwner)
{
    CSizingControlBarG* bar = frame->PanelOf(5001);
    ASSERT_NE(bar, nullptr);
    CDlgColorMixer* mixer = frame->m_wndColorBox.m_pMixer;
    ASSERT_NE(mixer, nullptr);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (bool floating : {true, false}) {
        SCOPED_TRACE(floating ? "floating" : "docked");
        bar->show();
        bar->setFloating(floating);
        ASSERT_SOON(bar->isFloating() == floating && mixer->isVisible(), 10000);
        // Docked, once the dock has laid it out inside the frame.
        ASSERT_SOON(floating
                        || (mixer->width() > 100
                            && frame->rect().contains(QRect(mixer->mapTo(frame, QPoint(0, 0)), mixer->size()))),
                    10000);
        if (floating) {
            bar->move(420, 380);
            ASSERT_SOON(ScreenPosition(bar->winId()) == QPoint(420, 380), 10000);
        }
        // The window the double-click goes to is active, and Qt has it where
        // the X server has it (asked again for the place it has: see ShowTopLevel).
        QWidget* owner = mixer->window();
        owner->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(owner));
        ASSERT_SOON(([&] {
                        const QPoint real = ScreenPosition(owner->winId());
                        const QPoint seen = owner->geometry().topLeft();
                        if (real != seen)
                            owner->move(owner->pos() + (real - seen));
                        return real == seen;
                    }()),
                    10000);
        for (int open = 0; open < 3; ++open) {
            SCOPED_TRACE(open + 1);
            QString said;
            const QRect place = PickerPlaceFromADoubleClick(mixer, &said);
            ASSERT_TRUE(place.isValid()) << "no picker; the colour box was sent: " << said.toStdString();
            QRect want(QPoint(0, 0), place.size());
            want.moveCenter(owner->frameGeometry().center());
            want.moveLeft(std::clamp(want.left(), available.left(), available.right() + 1 - want.width()));
            want.moveTop(std::clamp(want.top(), available.top(), available.bottom() + 1 - want.height()));
            // The window manager's frame shifts the client area a little.
            EXPECT_LE((place.center() - want.center()).manhattanLength(), 48)
                << "at " << place.x() << "," << place.y() << ", not about " << want.x() << "," << want.y();
        }
    }
}

// A click in the History panel below its rows, plain and with Ctrl, and a
// Ctrl+click on the current row undo nothing and leave that row highlighted
// (the click below the rows took the highlight away).
TEST_F(DockedPanel, AClickInTheHistoryBesideItsRowsKeepsTheCurrentStepHighlighted)
{
    theApp.OnFileNew();
    ASSERT_NE(frame->GetActiveDocument(), nullptr);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(frame->Commands()->Execute(ID_COLOR_INVERT));
    CPaintImage* image = frame->GetActiveDocument()->GetImage();
    const int current = image->m_nHistoryIndex;
    CSizingControlBarG* bar = frame->PanelOf(5004);
    ASSERT_NE(bar, nullptr);
    CIconListBox* list = frame->m_wndHistoryBox.Dialog()->List();
    ASSERT_NE(list, nullptr);
    ASSERT_SOON(bar->isVisible() && list->isVisible() && list->count() == current + 1, 20000);
    ASSERT_TRUE(ResizeTopLevel(*bar, QSize(bar->width(), 220)));
    const QRect lastRow = list->visualItemRect(list->item(list->count() - 1));
    ASSERT_LT(lastRow.bottom() + 30, list->viewport()->height()) << "room below the rows";
    const auto highlighted = [&] {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        return selected.size() == 1 && list->row(selected.front()) == current && list->currentRow() == current;
    };
    ASSERT_TRUE(highlighted());
    const struct {
        const char* name;
        QPoint at;
        const char* modifier;
    } clicks[] = {
        // (Each would leave the next nothing to take away: the one on the row first.)
        {"Ctrl, on the current row", list->visualItemRect(list->item(current)).center(), "ctrl"},
        {"below the rows", QPoint(lastRow.center().x(), lastRow.bottom() + 20), nullptr},
        {"Ctrl, below the rows", QPoint(lastRow.center().x(), lastRow.bottom() + 20), "ctrl"},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        int releases = 0;
        struct Count : QObject {
            int* n;
            explicit Count(int* to) : n(to) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                *n += e->type() == QEvent::MouseButtonRelease;
                return false;
            }
        } count(&releases);
        list->viewport()->installEventFilter(&count);
        MoveTo(OnScreen(list->viewport(), c.at));
        if (c.modifier)
            Xdo({"keydown", c.modifier});
        Xdo({"click", "1"});
        if (c.modifier)
            Xdo({"keyup", c.modifier});
        ASSERT_SOON(releases > 0, 10000) << "the click reached the list";
        QApplication::processEvents();
        list->viewport()->removeEventFilter(&count);
        EXPECT_EQ(image->m_nHistoryIndex, current) << "nothing is undone";
        EXPECT_TRUE(highlighted()) << "selected rows: " << list->selectedItems().size();
    }
}
