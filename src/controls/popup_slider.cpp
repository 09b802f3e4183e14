#include "controls/popup_slider.h"

#include <QCursor>
#include <QPainter>
#include <qdrawutil.h>

#include "controls/drop_button.h"
#include "platform/virtual_keys.h"

CRect PopupSliderAnchor(const CRect& buttonScreenRect, int value)
{
    CRect r = buttonScreenRect;
    r.left -= value;
    return r;
}

CPopupSlider::CPopupSlider(QWidget* parent) : CImageSlider(parent), m_pOwner(parent)
{
    // A 3-pixel dialog frame: a 117-pixel slider has a 111-pixel client and,
    // with the 11-pixel thumb, a 100-pixel track.
    setContentsMargins(3, 3, 3, 3);
    setSingleStep(1);
    setPageStep(10);
    // The opening press was made on the drop button: the mouse is taken.
    m_grab.SetHold(CMouseGrab::Mouse);
}

bool CPopupSlider::Create(const QRect& rect, QWidget* parent, UINT id)
{
    if (parent != parentWidget()) setParent(parent);
    m_pOwner = parent;
    m_nId = id;
    setGeometry(rect);
    return true;
}

void CPopupSlider::NotifyParent(int)
{
    emit popupChanged();
}

void CPopupSlider::BeginDrag()
{
    m_bDragging = true;
    m_bChanged = false;
    setFocus(Qt::PopupFocusReason);
}

CPopup* CPopupSlider::OpenUnder(CDropButton* button, int value)
{
    if (!button) return nullptr;
    button->DrawPressed();
    const QPoint tl = button->mapToGlobal(QPoint(0, 0));
    // The track's pixels per unit vary with the range (0..10 over 100 pixels
    // in the brush library): shift by the thumb's offset, not by the value.
    const int offset = Geometry().ThumbX(value) - Geometry().margin;
    const CRect anchor = PopupSliderAnchor(CRect(tl.x(), tl.y(), tl.x() + button->width(), tl.y() + button->height()), offset);
    auto* popup = new CPopup;
    if (!popup->ShowAt(this, button, anchor, this)) return nullptr;
    BeginDrag();
    setValue(value);
    // The drag goes on from the pressed point: the value shown stays until
    // the mouse moves, whatever part of the button was pressed.
    // (A pointer not over the button, as with synthetic input: its centre.)
    QPoint press = QCursor::pos();
    if (const QRect r(tl, button->size()); !r.contains(press)) press = r.center();
    const SliderGeometry g = Geometry();
    const int pressX = ToClient(mapFromGlobal(press)).x();
    m_nGrabOffset = g.ThumbX(value) + g.thumbWidth / 2 - pressX;
    repaint();
    return popup;
}

bool CPopupSlider::SetPosFromPoint(QPoint point)
{
    return CImageSlider::SetPosFromPoint(point + QPoint(m_nGrabOffset, 0));
}

void CPopupSlider::OnShow()
{
    setFocus(Qt::PopupFocusReason);
    m_grab.Begin();
}

int CPopupSlider::OnKeyDown(UINT key, UINT, UINT)
{
    return key == VK_RETURN ? POPUP_CLOSE : POPUP_CONTINUE;
}

int CPopupSlider::OnLButtonUp(UINT, QPoint)
{
    m_grab.End();
    m_bDragging = false;
    m_nGrabOffset = 0;
    return POPUP_ABORT;
}

void CPopupSlider::DragLost()
{
    CImageSlider::DragLost();
    m_nGrabOffset = 0;
    // Escape and the rest end the pop-up as a click elsewhere does.
    if (auto* popup = qobject_cast<CPopup*>(parentWidget()))
        popup->Close(true, true);
}

void CPopupSlider::paintEvent(QPaintEvent* event)
{
    CImageSlider::paintEvent(event);
    QPainter p(this);
    qDrawWinPanel(&p, rect(), palette(), false);
}
