// A control's hold on the mouse during one drag, and the one place that
// hold is let go. The control begins it at its press and ends it at its
// release; every other way the drag can end ends it here, telling the
// control through `lost`: Escape, the button let go where the owner did not
// hear it, the owner losing the focus or its window the activation, the
// owner hidden (its window closed) or deleted.
//
// The hold is Qt's own while the button is held over the control, or an
// explicit grab of the mouse (and the keyboard) for controls that must have
// the mouse wherever it goes, as a pop-up's slider or a bar's drag.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class CMouseGrab : public QObject {
    Q_OBJECT
public:
    enum Hold { Implicit = 0, Mouse = 1, Keyboard = 2 };
    // `lost` ends the control's drag state when the drag ends other than by
    // the owner's own End().
    CMouseGrab(QWidget* owner, int hold, std::function<void()> lost);
    ~CMouseGrab() override;
    CMouseGrab(const CMouseGrab&) = delete;
    CMouseGrab& operator=(const CMouseGrab&) = delete;

    void SetHold(int hold) { m_hold = hold; }
    // Starts the hold (again, harmlessly, while it is on).
    void Begin();
    // The owner's own end (its release): no call to `lost`.
    void End();
    bool Active() const { return m_active; }
    QWidget* Owner() const { return m_owner; }
    int Holds() const { return m_hold; }

    // The hold of a widget that can hold the mouse, or nullptr.
    static CMouseGrab* Of(const QWidget* widget);
    // The hold now on, or nullptr.
    static CMouseGrab* Current();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Lose();
    void Let();

    QWidget* m_owner;
    int m_hold;
    std::function<void()> m_lost;
    bool m_active = false;
    bool m_hadFocus = false;
    bool m_checkQueued = false;
};
