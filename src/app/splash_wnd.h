// The start-up picture with four lines of text. Stays on top of the frame,
// closes itself after ten seconds or at the first key or mouse button
// anywhere in the program (which it swallows), and deletes itself.
#pragma once

#include <QBasicTimer>
#include <QPixmap>
#include <QWidget>

#include "platform/wintypes.h"

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    // The time-out given here is not used: the splash always stays s_nTimeoutMs.
    CSplashWnd(UINT bitmapId, UINT timeoutMs);
    ~CSplashWnd() override;

    BOOL Show();
    // Ten seconds; tests shorten it.
    static int s_nTimeoutMs;
    // The live splash, if any.
    static CSplashWnd* Current();

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void HideSplash();

    UINT m_nBitmapId;
    UINT m_nTimeout;
    QBasicTimer m_timer;
    QPixmap m_bitmap;
    QFont m_font;
};
