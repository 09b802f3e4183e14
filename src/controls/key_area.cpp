/*
 * Gives a painted part of a dialog its keyboard access: the widget draws only a focus rectangle
 * and turns arrows, Space and Ctrl+Tab into calls of the functions in m_keys, leaving keys without
 * a function to QWidget.
 */
#include "controls/key_area.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

// The dialog must not be null, as the focus handlers update parentWidget() unchecked.
CKeyArea::CKeyArea(QWidget* dialog, const QRect& area, Keys keys) : QWidget(dialog), m_keys(std::move(keys))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::TabFocus);
    setGeometry(area);
}

void CKeyArea::paintEvent(QPaintEvent*)
{
    if (!hasFocus())
        return;
    QPainter p(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
}

void CKeyArea::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool big = e->modifiers() & Qt::ShiftModifier;
    const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    // Qt uses a plain Tab to move the focus, so choosing a handle takes Ctrl.
    if (tab && m_keys.choose && (mods & Qt::ControlModifier)) {
        m_keys.choose(e->key() == Qt::Key_Backtab || big ? -1 : 1);
        return;
    }
    int dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Space:
        // A held Space presses once; its repeats go to QWidget.
        if (m_keys.press && !mods && !e->isAutoRepeat()) {
            m_keys.press();
            return;
        }
        [[fallthrough]];
    default: QWidget::keyPressEvent(e); return;
    }
    // Arrows with Ctrl, Alt or Meta are left to the dialog.
    if (mods || !m_keys.step) {
        QWidget::keyPressEvent(e);
        return;
    }
    m_keys.step(dx, dy, big);
}

void CKeyArea::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    update();
    // The dialog may draw its current place differently with the focus.
    parentWidget()->update();
}

void CKeyArea::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    update();
    parentWidget()->update();
}
