/*
 * Carries out the capture commands, either grabbing at once, letting the user pick on an overlay,
 * or waiting for a hot key. The waits run nested event loops, so the rest of the program stays
 * alive while Capture() is still on the stack. Each wait registers a PendingScope in a chain of
 * stack objects, and EndPendingCapture() walks that chain to make the loops exit. Follow-up work
 * is held until the outermost scope has unwound. This state has no lock and belongs to the UI
 * thread.
 */
#include "app/app_capture.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "app/main_frame.h"
#include "app/paint_app.h"
#include "platform/screen_capture_qt.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/virtual_keys.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"
#include "view/dlg_capture.h"

namespace {

QKeySequence CancelSequence(const CaptureOptions& o)
{
    return o.cancelKey > 0 ? HotKeyToSequence(o.cancelKey, 0) : QKeySequence(Qt::Key_Escape);
}

// Modifiers count, so Ctrl+F11 does not match F11. An empty sequence matches nothing.
bool Matches(const QKeyEvent* e, const QKeySequence& seq)
{
    return !seq.isEmpty() && QKeySequence(e->keyCombination()) == seq;
}

// The capture waiting now and what ends it; captures do not nest, but the
// scopes keep the outer one should it happen.
struct PendingCapture {
    // Should only mark the wait as ended and make its loop exit: EndPendingCapture() goes on to
    // read outer from the same object afterwards.
    std::function<void()> end;
    PendingCapture* outer = nullptr;
};
PendingCapture* s_pending = nullptr;
bool s_ended = false;
std::function<void()> s_afterEnd;

class PendingScope {
public:
    // Clears s_ended so that an end from an earlier capture is not reported for this one. For the
    // same reason Capture() must not open another scope after a wait was ended, or the flag would
    // be lost.
    explicit PendingScope(std::function<void()> end)
    {
        m_me.end = std::move(end);
        m_me.outer = s_pending;
        s_pending = &m_me;
        s_ended = false;
    }
    ~PendingScope()
    {
        // Scopes have to be destroyed in reverse order of creation, which their use as local
        // variables ensures.
        s_pending = m_me.outer;
        if (!s_pending && s_afterEnd) {
            // Run once the capture command has returned to the event loop.
            QTimer::singleShot(0, qApp, std::exchange(s_afterEnd, nullptr));
        }
    }
    PendingScope(const PendingScope&) = delete;
    PendingScope& operator=(const PendingScope&) = delete;

private:
    PendingCapture m_me;
};

// Waits ms milliseconds with the events running; false when the capture was
// ended meanwhile.
bool Wait(int ms)
{
    QEventLoop loop;
    bool ended = false;
    PendingScope pending([&] {
        ended = true;
        loop.quit();
    });
    // With the loop as context object, the timer cannot fire into it after an early end has
    // destroyed it.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return !ended;
}

// Shows the waiting text in the main window's status bar for as long as the
// object lives; a menu's status tips may cover it for a while.
class StatusWhileWaiting {
public:
    explicit StatusWhileWaiting(const QString& text)
    {
        auto* frame = qobject_cast<QMainWindow*>(theApp.m_pMainWnd);
        if (!frame)
            return;
        m_bar = frame->statusBar();
        m_bar->showMessage(text);
        QPointer<QStatusBar> bar = m_bar;
        // A menu's status tip clears the message when it goes, which arrives here as an empty
        // text. Showing the waiting text again reports a non-empty one, so this does not repeat
        // itself.
        m_conn = QObject::connect(m_bar, &QStatusBar::messageChanged, m_bar, [bar, text](const QString& now) {
            if (bar && now.isEmpty())
                bar->showMessage(text);
        });
    }
    ~StatusWhileWaiting()
    {
        if (!m_bar)
            return;
        // Left connected, the handler would bring the waiting text back as soon as the ready text
        // is cleared.
        QObject::disconnect(m_conn);
        m_bar->showMessage(LoadQString(IDS_STATUS_READY)); // the idle text
    }
    StatusWhileWaiting(const StatusWhileWaiting&) = delete;
    StatusWhileWaiting& operator=(const StatusWhileWaiting&) = delete;

private:
    QPointer<QStatusBar> m_bar;
    QMetaObject::Connection m_conn;
};

// Can return null when there is neither an active window nor a main window, so callers test the
// result.
QWidget* ActiveTopLevel()
{
    if (QWidget* w = QApplication::activeWindow())
        return w;
    return theApp.m_pMainWnd;
}

// Waits inside the program for the capture hot key; what the picture shows
// is decided when it is pressed. Menus stay usable meanwhile.
class HotKeyWait : public QObject {
public:
    HotKeyWait(const CaptureOptions& o, std::function<QImage()> take)
        : m_hot(HotKeyToSequence(o.hotKey, o.modifier)), m_cancel(CancelSequence(o)), m_take(std::move(take))
    {
        // Without a hot key nothing could ever be taken: F11 stands in.
        if (m_hot.isEmpty())
            m_hot = QKeySequence(Qt::Key_F11);
    }
    QImage Run()
    {
        StatusWhileWaiting status(CaptureWaitText(m_hot, m_cancel));
        PendingScope pending([this] {
            m_result = QImage();
            m_loop.quit();
        });
        // Filtering on the application object sees key presses before their receivers do,
        // including those meant for an open menu.
        qApp->installEventFilter(this);
        m_loop.exec();
        qApp->removeEventFilter(this);
        return m_result;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // isRunning() turns false as soon as quit() is called, so a second press before Run()
        // returns cannot take another picture.
        if (event->type() != QEvent::KeyPress || !m_loop.isRunning())
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (Matches(key, m_hot)) {
            // The picture is taken inside the filter, while the menu is still open. Returning true
            // then keeps the key from reaching the menu.
            m_result = m_take();
            m_loop.quit();
            return true;
        }
        // Escape first closes an open menu, as usual.
        if (Matches(key, m_cancel) && !QApplication::activePopupWidget()) {
            m_loop.quit();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QKeySequence m_hot, m_cancel;
    std::function<QImage()> m_take;
    QEventLoop m_loop;
    QImage m_result;
};

class QtCaptureSource : public ScreenCaptureSource {
public:
    bool CanReadScreen() const override { return ScreenReadable(); }

    Bitmap Capture(CaptureKind kind, const CaptureOptions& o) override
    {
        // The menu that gave the command closes and what lay under it repaints first.
        if (!Wait(150))
            return {};
        // Stays null when the user cancels or nothing could be grabbed.
        QImage shot;
        switch (kind) {
        case CaptureKind::FullScreen: shot = GrabWholeScreen(); break;
        case CaptureKind::ActiveWindow:
            if (QWidget* w = ActiveTopLevel())
                shot = GrabScreenRect(w->frameGeometry());
            break;
        case CaptureKind::ActiveClient:
            if (QWidget* w = ActiveTopLevel())
                shot = GrabScreenRect(ClientRect(w));
            break;
        case CaptureKind::Object:
        case CaptureKind::Area: {
            // The delay comes before the grab, so the user can arrange the screen first. It is in
            // milliseconds and capped, so 90000 waits 60 seconds; object captures ignore it. An
            // ended wait leaves here without opening the overlay.
            if (kind == CaptureKind::Area && o.delay > 0 && !Wait(std::min(o.delay, 60000)))
                break;
            QRect screen;
            // Must precede the overlay, which covers the screen and would otherwise be in the
            // picture.
            const QImage whole = GrabWholeScreen(&screen);
            if (whole.isNull())
                break;
            CCaptureOverlay overlay(whole, screen,
                                    kind == CaptureKind::Area ? CCaptureOverlay::Area : CCaptureOverlay::Object, o);
            if (overlay.Run())
                shot = overlay.Result();
            break;
        }
        case CaptureKind::Menu:
            // The function runs at the moment the hot key is pressed. If no menu is open then, the
            // wait still ends, with a null image.
            shot = HotKeyWait(o, [] {
                QWidget* popup = QApplication::activePopupWidget();
                return popup ? GrabScreenRect(popup->frameGeometry()) : QImage();
            }).Run();
            break;
        case CaptureKind::Cursor: shot = HotKeyWait(o, [] { return GrabCursorImage(); }).Run(); break;
        }
        return CaptureImageToBitmap(shot);
    }

    // The frame's client area: inside its border and below its menu bar.
    static QRect ClientRect(QWidget* w)
    {
        QRect r = w->geometry();
        // QRect's bottom() is the last row inside, hence the + 1: a window top of 100 and a menu
        // bar on rows 0 to 24 give a client top of 125. The bottom edge stays, so the height
        // shrinks.
        if (auto* mw = qobject_cast<QMainWindow*>(w); mw && mw->menuWidget() && mw->menuWidget()->isVisible())
            r.setTop(r.top() + mw->menuWidget()->geometry().bottom() + 1);
        return r;
    }
};

} // namespace

void InstallQtCaptureSource()
{
    // The source is registered by address, so it is static and outlives every capture.
    static QtCaptureSource source;
    SetScreenCaptureSource(&source);
}

bool CapturePending() { return s_pending != nullptr; }

void EndPendingCapture(std::function<void()> then)
{
    if (!s_pending) {
        // Even with nothing waiting, the function is posted and not called directly, so callers
        // can rely on it running later in both cases.
        if (then)
            QTimer::singleShot(0, qApp, std::move(then));
        return;
    }
    // Stored before the waits are ended, because the last PendingScope to be destroyed picks it
    // up. The callbacks only make the loops exit; the captures themselves return after this
    // function has.
    s_afterEnd = std::move(then);
    s_ended = true;
    for (PendingCapture* p = s_pending; p; p = p->outer)
        if (p->end)
            p->end();
}

bool TakeCaptureEnded() { return std::exchange(s_ended, false); }

QString CaptureWaitText(const QKeySequence& hotKey, const QKeySequence& cancelKey)
{
    return QStringLiteral("갈무리를 기다리고 있습니다: %1 키를 누르면 갈무리하고, %2 키를 누르면 취소합니다.")
        .arg(hotKey.toString(QKeySequence::NativeText), cancelKey.toString(QKeySequence::NativeText));
}

// ---------------------------------------------------------------- overlay

CCaptureOverlay::CCaptureOverlay(const QImage& shot, const QRect& screen, Mode mode, const CaptureOptions& options)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint),
      m_shot(shot.size() == screen.size() ? shot : shot.scaled(screen.size())), m_screen(screen), m_mode(mode),
      m_options(options)
{
    setObjectName(QStringLiteral("captureOverlay"));
    // The overlay lives on the caller's stack, so closing it must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCursor(Qt::CrossCursor);
    // Object mode outlines what is under the pointer, which needs move events without a button
    // held.
    setMouseTracking(true);
    // The widget covers exactly this rectangle, so overlay coordinates are global ones minus
    // m_screen.topLeft(). The picture is scaled to the same size, which lets one position serve
    // both.
    setGeometry(screen);
}

bool CCaptureOverlay::Run()
{
    PendingScope pending([this] {
        m_ok = false;
        m_done = true;
    });
    show();
    raise();
    activateWindow();
    setFocus();
    // A window that bypasses the window manager may not be given the focus, and the cancel key has
    // to arrive all the same.
    grabKeyboard();
    QEventLoop loop;
    // The visibility test ends the loop when the window is closed some other way; m_ok is then
    // still false and counts as cancelled.
    while (!m_done && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    releaseKeyboard();
    hide();
    return m_ok;
}

void CCaptureOverlay::Finish(bool ok)
{
    // A selection without area inside the overlay counts as cancelled, for instance a click
    // without a drag. Result() computes the same box, so it has an area to return whenever Run()
    // gave true.
    m_ok = ok && !m_path.boundingRect().toAlignedRect().intersected(rect()).isEmpty();
    m_done = true;
}

// Corner sizes are full widths and heights, halved into radii. A 100 by 40 rectangle at the origin
// gives a triangle of (50, 0), (100, 40) and (0, 40). Types without a case of their own become
// rectangles.
QPainterPath CCaptureOverlay::ShapeOf(int areaType, const QRect& r, int cornerW, int cornerH)
{
    QPainterPath path;
    const QRectF f(r);
    switch (areaType) {
    case 1: path.addPolygon(QPolygonF({QPointF(f.center().x(), f.top()), f.bottomRight(), f.bottomLeft()})); break;
    case 3: path.addRoundedRect(f, cornerW / 2.0, cornerH / 2.0); break;
    case 4: path.addEllipse(f); break;
    default: path.addRect(f); break;
    }
    path.closeSubpath();
    return path;
}

QImage CCaptureOverlay::Result() const
{
    const QRect box = m_path.boundingRect().toAlignedRect().intersected(rect());
    if (box.isEmpty())
        return {};
    QImage out(box.size(), QImage::Format_RGB32);
    out.fill(ToQColor(m_options.backColor));
    QPainter p(&out);
    // The shift must come before the clip, because both the path and the picture are in overlay
    // coordinates. For a box at (30, 40), that pixel of the picture lands on (0, 0).
    p.translate(-box.topLeft());
    p.setClipPath(m_path);
    p.drawImage(0, 0, m_shot);
    return out;
}

QRect CCaptureOverlay::ObjectAt(const QPoint& global) const
{
    // The deepest visible widget of this program under the point.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == this || !top->isVisible() || !top->frameGeometry().contains(global))
            continue;
        QWidget* w = top->childAt(top->mapFromGlobal(global));
        // No child here means the window's own surface or its frame, so the whole window is
        // chosen.
        if (!w)
            return top->frameGeometry();
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    }
    return {};
}

void CCaptureOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_shot);
    // The whole picture is darkened and the selection is then drawn again at full brightness.
    // Restoring the painter lifts the clip, which would otherwise cut the outline in half.
    p.fillRect(rect(), QColor(0, 0, 0, 60));
    if (!m_path.isEmpty()) {
        p.save();
        p.setClipPath(m_path);
        p.drawImage(0, 0, m_shot);
        p.restore();
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.drawPath(m_path);
    }
    // Fewer than three corners make no closed shape yet, so this line is the only sign of the
    // first clicks.
    if (m_points.size() > 1 && m_options.areaType == 5) {
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.drawPolyline(m_points);
    }
}

void CCaptureOverlay::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (m_mode == Object) {
        if (e->button() == Qt::LeftButton) {
            // ObjectAt() works in global coordinates; the shift brings its result into the
            // overlay's. Away from the program's windows it is empty, and the click cancels.
            const QRect r = ObjectAt(mapToGlobal(pos)).translated(-m_screen.topLeft());
            m_path = QPainterPath();
            m_path.addRect(r);
            Finish(!r.isEmpty());
        }
        return;
    }
    if (m_options.areaType == 5) {
        if (e->button() == Qt::RightButton) {
            // Closing with fewer than three corners cancels the capture.
            Finish(m_points.size() >= 3);
            return;
        }
        m_points << pos;
        m_path = QPainterPath();
        if (m_points.size() >= 3) {
            m_path.addPolygon(QPolygonF(m_points));
            m_path.closeSubpath();
        }
        update();
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_start = pos;
    // The starting point is also the first point of a free-form outline.
    m_points = QPolygon({pos});
    m_path = QPainterPath();
}

void CCaptureOverlay::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (m_mode == Object) {
        const QRect r = ObjectAt(mapToGlobal(pos)).translated(-m_screen.topLeft());
        m_path = QPainterPath();
        if (!r.isEmpty())
            m_path.addRect(r);
        update();
        return;
    }
    if (!m_dragging)
        return;
    if (m_options.areaType == 6) {
        m_points << pos;
        m_path = QPainterPath();
        m_path.addPolygon(QPolygonF(m_points));
        m_path.closeSubpath();
    } else {
        // Taking the smaller corner and absolute distances lets the drag go in any direction: from
        // (50, 60) to (20, 90) gives a 30 by 30 rectangle at (20, 60).
        const QRect dragged(QPoint(std::min(m_start.x(), pos.x()), std::min(m_start.y(), pos.y())),
                            QSize(std::abs(pos.x() - m_start.x()), std::abs(pos.y() - m_start.y())));
        m_path = ShapeOf(m_options.areaType, dragged, m_options.cornerWidth, m_options.cornerHeight);
    }
    update();
}

void CCaptureOverlay::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_dragging || e->button() != Qt::LeftButton)
        return;
    // Takes the release position as the last point of the drag. It has to run while m_dragging is
    // still set, since the move handler ignores the pointer otherwise.
    mouseMoveEvent(e);
    m_dragging = false;
    Finish(true);
}

// The first click of the pair has already added the last corner. This override does not pass the
// second press on to mousePressEvent(), so no duplicate is added.
void CCaptureOverlay::mouseDoubleClickEvent(QMouseEvent*)
{
    if (m_mode == Area && m_options.areaType == 5)
        Finish(m_points.size() >= 3);
}

void CCaptureOverlay::keyPressEvent(QKeyEvent* e)
{
    // Escape cancels even when another cancel key is configured.
    if (Matches(e, CancelSequence(m_options)) || e->key() == Qt::Key_Escape)
        Finish(false);
}
