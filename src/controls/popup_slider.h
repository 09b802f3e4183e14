// The slider an option panel opens under a drop button: the image-slider
// design inside a CPopup, telling its owner of every change at once.
#pragma once

#include "controls/image_slider.h"
#include "controls/popup.h"

class CDropButton;

// The anchor that puts the thumb over the drop button: the button's screen
// rectangle with its left edge moved left by the thumb's offset in the track
// (the value itself on a 0..100 slider with a 100-pixel track).
CRect PopupSliderAnchor(const CRect& buttonScreenRect, int thumbOffset);

class CPopupSlider : public CImageSlider, public CPopupClient {
    Q_OBJECT
public:
    // The parent at creation is the owner, also while the slider is in a pop-up.
    explicit CPopupSlider(QWidget* parent = nullptr);

    // Places the slider (117 x 18 in the panels) and remembers the owner.
    bool Create(const QRect& rect, QWidget* parent, UINT id = 0);

    // Opens the slider in a pop-up under `button` with the thumb of `value`
    // over it and starts a drag, as the panels do on a press on the button.
    // The opening moves no thumb and sends no notification. Returns the
    // pop-up, or nullptr when it could not open.
    CPopup* OpenUnder(CDropButton* button, int value);
    // Enters the dragging state without moving the thumb.
    void BeginDrag();
    bool SetPosFromPoint(QPoint point) override;

    // CPopupClient
    bool OnInit() override { return true; }
    void OnShow() override;
    void OnHide(bool) override {}
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    int OnLButtonDown(UINT, QPoint) override { return POPUP_CONTINUE; }
    int OnLButtonUp(UINT flags, QPoint point) override;
    CPopupClient* GetClientForWindow(QWidget*) override { return nullptr; }

signals:
    // Sent at once (not queued) for every change made with the mouse or the
    // keys; the owner reads the position with GetPos().
    void popupChanged();

protected:
    void NotifyParent(int code) override;
    void DragLost() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_pOwner = nullptr;
    UINT m_nId = 0;
    int m_nGrabOffset = 0; // from the pressed point to the thumb's centre, during the opening drag
};
