// The small arrow button beside a value edit that opens a pop-up slider. It
// takes no mouse input: its parent tests presses against its rectangle.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/wintypes.h"

class CDropButton : public QWidget {
    Q_OBJECT
public:
    explicit CDropButton(QWidget* parent = nullptr);

    // Panels pass 138 (up) and 139 (down).
    void SetBitmaps(UINT upId, UINT downId);
    // Draws the down look now; it lasts until the button is next repainted.
    void DrawPressed();
    // Draws the up look now.
    void DrawNormal();

    bool IsDrawnDown() const { return m_bDrawnDown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void LoadBitmaps();
    QImage m_bmpDown;
    QImage m_bmpUp;
    UINT m_nUpId = 0;
    UINT m_nDownId = 0;
    bool m_bShowDown = false;  // the next paint draws the down look
    bool m_bDrawnDown = false; // what is on the screen now
};
