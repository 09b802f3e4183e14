// What the real-window tool tests share: xdotool driving the mouse over a
// document window of a shown main frame. They need a real X server.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <vector>

#include "../app/shell_fixture.h"
#include "../controls/wait_for.h"
#include "app/child_frame.h"
#include "view/paint_view.h"

// Counts the buttons and keys the application's windows have taken from the
// window system, and where the pointer last moved, so a test can wait until
// what xdotool sent has arrived.
class InputSeen : public QObject {
public:
    static InputSeen& Get()
    {
        static InputSeen* seen = [] {
            auto* s = new InputSeen;
            qApp->installEventFilter(s);
            return s;
        }();
        return *seen;
    }
    int buttonsAndKeys = 0;
    QPoint pointer{-1, -1};

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!watched->isWindowType())
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            ++buttonsAndKeys;
            break;
        case QEvent::MouseMove:
            pointer = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            break;
        default:
            break;
        }
        return false;
    }
};

// Runs xdotool, keeping the event loop turning while it sends, then waits
// until the buttons and keys it sent (or its last pointer move) have arrived.
inline bool XDo(const QStringList& args)
{
    InputSeen& seen = InputSeen::Get();
    int expected = 0;
    QPoint lastMove(-1, -1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "click" || a == "key")
            expected += 2;
        else if (a == "mousedown" || a == "mouseup" || a == "keydown" || a == "keyup")
            expected += 1;
        else if (a == "mousemove" && i + 2 < args.size())
            lastMove = QPoint(args[i + 1].toInt(), args[i + 2].toInt());
    }
    const int before = seen.buttonsAndKeys;
    const bool moves = expected == 0 && lastMove != QPoint(-1, -1) && QCursor::pos() != lastMove;
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return false;
    QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000);
    if (expected > 0)
        QTest::qWaitFor([&] { return seen.buttonsAndKeys - before >= expected; }, 10000);
    else if (moves)
        QTest::qWaitFor([&] { return seen.pointer == lastMove; }, 10000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The xdotool words that put the pointer over an image point of the view.
inline QStringList MoveTo(CPaintView* view, CPoint imagePoint)
{
    const CPoint c = view->ImageToClient(imagePoint);
    const QPoint g = view->viewport()->mapToGlobal(QPoint(c.x, c.y));
    return {"mousemove", QString::number(g.x()), QString::number(g.y())};
}

// A left-button drag through image points, each reached before the next is
// sent: Qt keeps only the last of the moves a busy program has not yet read,
// and a lasso would lose its corners.
inline bool Drag(CPaintView* view, const std::vector<CPoint>& points)
{
    bool ok = true;
    for (std::size_t i = 0; i < points.size(); ++i) {
        ok = XDo(MoveTo(view, points[i])) && ok;
        if (i == 0)
            ok = XDo({"mousedown", "1"}) && ok;
    }
    return XDo({"mouseup", "1"}) && ok;
}

// A straight drag in four steps.
inline bool DragLine(CPaintView* view, CPoint from, CPoint to)
{
    std::vector<CPoint> points{from};
    for (int i = 1; i <= 4; ++i)
        points.push_back({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    return Drag(view, points);
}

inline bool Click(CPaintView* view, CPoint at) { return XDo(MoveTo(view, at) << "click" << "1"); }

inline bool CtrlClick(CPaintView* view, CPoint at)
{
    QStringList args = MoveTo(view, at);
    args << "keydown" << "ctrl" << "sleep" << "0.05" << "click" << "1" << "sleep" << "0.05" << "keyup" << "ctrl";
    return XDo(args);
}

class MouseInFrameTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is missing";
    }

    // A shown frame with a new w x h image in a 500 x 400 document window;
    // the view, or nullptr when that fails. m_doc holds the document.
    CPaintView* OpenDocument(int w, int h)
    {
        MakeFrame();
        frame->resize(1000, 800);
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame))
            return nullptr;
        frame->activateWindow();
        m_doc = NewBlankDocument(w, h);
        CChildFrame* child = m_doc ? frame->MDIGetActive() : nullptr;
        if (!child)
            return nullptr;
        child->resize(500, 400);
        return child->GetActiveView();
    }

    CPaintDoc* m_doc = nullptr;
};
