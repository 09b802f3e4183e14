#include "controls/popup_slider.h"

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
    const CRect anchor = PopupSliderAnchor(CRect(tl.x(), tl.y(), tl.x() + button->width(), tl.y() + button->height()), value);
    auto* popup = new CPopup;
    if (!popup->ShowAt(this, button, anchor, this)) return nullptr;
    BeginDrag();
    setValue(value);
    repaint();
    return popup;
}

void CPopupSlider::OnShow()
{
    setFocus(Qt::PopupFocusReason);
    grabMouse();
}

int CPopupSlider::OnKeyDown(UINT key, UINT, UINT)
{
    return key == VK_RETURN ? POPUP_CLOSE : POPUP_CONTINUE;
}

int CPopupSlider::OnLButtonUp(UINT, QPoint)
{
    m_bDragging = false;
    releaseMouse();
    return POPUP_ABORT;
}

void CPopupSlider::paintEvent(QPaintEvent* event)
{
    CImageSlider::paintEvent(event);
    QPainter p(this);
    qDrawWinPanel(&p, rect(), palette(), false);
}
