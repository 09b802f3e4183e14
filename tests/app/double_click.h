// A double click through the X server on a widget of this process. Two
// presses the server stamped further apart than a double click (xdotool
// held up between them on a busy machine) are two clicks, not a fault of
// the program: the gesture is made again. Once the widget was sent a double
// click, what it does is the program's.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

#include "../real_paint.h"

class PressLog : public QObject {
public:
    explicit PressLog(QWidget* box) : m_box(box) { qApp->installEventFilter(this); }
    ~PressLog() override { qApp->removeEventFilter(this); }
    int presses = 0, doubleClicks = 0;
    QString said;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool press = event->type() == QEvent::MouseButtonPress;
        if (!press && event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (w == nullptr || (w != m_box && !m_box->isAncestorOf(w)))
            return false;
        (press ? presses : doubleClicks) += 1;
        const QPoint at = w->mapTo(m_box, static_cast<QMouseEvent*>(event)->position().toPoint());
        said += QStringLiteral("%1 at %2,%3; ").arg(press ? "press" : "double click").arg(at.x()).arg(at.y());
        return false;
    }

private:
    QWidget* m_box;
};

// Double-clicks target at the screen point at (the pointer moved there
// first) until done() holds or target was sent a double click; true when
// done() held within the ceiling after that. What target was sent goes to
// *said.
inline bool DoubleClickOn(QWidget* target, QPoint at, const std::function<bool()>& done, QString* said = nullptr,
                          int ceilingMs = 20000)
{
    realpaint::MoveTo(at);
    for (int attempt = 0; attempt < 3; ++attempt) {
        PressLog log(target);
        realpaint::Xdo({"click", "--repeat", "2", "--delay", "60", "1"});
        QTest::qWaitFor([&] { return done() || (log.presses >= 2 && log.doubleClicks == 0); }, ceilingMs);
        if (said)
            *said += log.said;
        if (done())
            return true;
        if (log.doubleClicks > 0 || log.presses < 2)
            return QTest::qWaitFor(done, ceilingMs);
    }
    return false;
}
