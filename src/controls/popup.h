// A short-lived borderless pop-up that borrows a content widget, shows it
// next to an anchor and routes its keys and left-button events to a client.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/wintypes.h"

// What a client decides for a routed event.
enum PopupAction : int {
    POPUP_CONTINUE = 0, // not handled: normal processing, the pop-up stays
    POPUP_HANDLED = 1,  // swallowed
    POPUP_CLOSE = 2,    // swallowed, and the pop-up closes
    POPUP_ABORT = 3,    // swallowed, and the pop-up closes as an abort
};

// The content's part in a pop-up.
class CPopupClient {
public:
    virtual ~CPopupClient() = default;
    virtual bool OnInit() = 0;            // before the pop-up exists; false cancels
    virtual void OnShow() = 0;            // once the pop-up is visible
    virtual void OnHide(bool abort) = 0;  // first thing when it closes
    // Virtual-key code, repeat count, flags (0x4000: the key was already down).
    virtual int OnKeyDown(UINT key, UINT repeat, UINT flags) = 0;
    // MK_ flags and the point in the coordinates of the widget aimed at.
    virtual int OnLButtonDown(UINT flags, QPoint point) = 0;
    virtual int OnLButtonUp(UINT flags, QPoint point) = 0;
    // The client that takes events aimed at a widget other than the content.
    virtual CPopupClient* GetClientForWindow(QWidget* window) = 0;
};

// Where a pop-up of `size` opens for an anchor (screen coordinates): below
// it, left edges aligned; right-aligned or above it where that does not fit,
// then pushed inside the screen, never before its left or top edge. An edge
// that lands exactly on the screen's edge counts as fitting.
CRect PlacePopup(const CRect& anchor, CSize size, const CRect& screen);

class CPopup : public QWidget {
    Q_OBJECT
public:
    // Every opening makes a new pop-up with `new`; it deletes itself when it
    // closes (or at once when ShowAt fails).
    CPopup();
    ~CPopup() override;

    bool ShowAt(QWidget* content, QWidget* owner, const CRect& anchor, CPopupClient* client);
    void Close(bool abort, bool focusOwner);

    bool IsClosed() const { return m_bClosed; }
    QWidget* Content() const { return m_pContent; }

    // Routing of one event aimed at the pop-up or a widget inside it; true
    // when the event is swallowed.
    bool PreTranslate(QObject* target, QEvent* event);

signals:
    void closed(bool abort);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Watch(QObject* object);
    // Whether w or a widget inside it holds the mouse capture.
    bool HoldsCapture(const QWidget* w) const;
    void GiveBackContent();

    QPointer<QWidget> m_pOwner;
    QPointer<QWidget> m_pContent;
    CPopupClient* m_pClient = nullptr;
    QPointer<QWidget> m_pOldParent;
    QPoint m_ptOldPos;
    bool m_bClosed = false;
    bool m_bInCloseEvent = false;
    bool m_bPressInside = false; // a left press has reached one of the pop-up's windows
    QPoint m_ptOutsidePress{-1000000, -1000000};
};
