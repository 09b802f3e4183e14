// A part a dialog paints itself and the mouse works on, reachable by Tab:
// a frame over the part that takes the focus, draws the focus rectangle and
// hands the keys to the dialog. The mouse goes through to the dialog, which
// gives the frame the focus at a press on the part.
#pragma once

#include <QWidget>

#include <functional>

class CKeyArea : public QWidget {
    Q_OBJECT
public:
    struct Keys {
        // An arrow key: one step along x and y (down is positive); `big`
        // with Shift.
        std::function<void(int dx, int dy, bool big)> step;
        // Space: the click on the current place, where there is one.
        std::function<void()> press;
        // Ctrl+Tab and Ctrl+Shift+Tab: the next (1) or previous (-1) of the
        // part's handles, where it has them.
        std::function<void(int dir)> choose;
    };
    CKeyArea(QWidget* dialog, const QRect& area, Keys keys);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Keys m_keys;
};
