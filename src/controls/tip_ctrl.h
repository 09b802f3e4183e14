// The program's own tool tip: the owner registers controls with a text; when
// the cursor rests on one for half a second a box with the text shows below
// the cursor for up to five seconds. A text may have two pages separated by
// "\r"; a click on the tip turns the page.
#pragma once

#include <vector>

#include <QFont>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/wintypes.h"

struct TipTool {
    QPointer<QWidget> window;
    UINT id = 0;
    QRect rect;          // in the window's coordinates; empty: the whole window
    QString text;
};

// The text of one page: without "\r" the whole text (*hasPages false); with
// one, the title and two blanks, or two blanks and the description (up to a
// second "\r"). The blanks leave room for the page arrow.
QString TipPageText(const QString& text, bool secondPage, bool* hasPages);
// Where a tip of `size` goes for a point (screen coordinates): at the point,
// shifted left to fit the screen but never before its left edge, and above
// the tool (bottom on `toolTop`) when it would pass the screen's bottom.
CRect PlaceTipRectIn(CPoint point, CSize size, const CRect& screen, int toolTop);

class CTipCtrl : public QWidget {
    Q_OBJECT
public:
    CTipCtrl();
    ~CTipCtrl() override;

    // Makes the tip window for `owner` and starts watching its events (the
    // owner's and those of all its descendants, also ones added later).
    BOOL Create(QWidget* owner);
    BOOL AddTool(QWidget* window, const QString& text, const QRect* rect = nullptr, UINT id = 0);
    BOOL AddTool(QWidget* window, UINT stringId, const QRect* rect = nullptr, UINT id = 0);
    // The text registered first for a window, empty when it has none.
    QString ToolText(const QWidget* window) const;
    // One event aimed at the owner or a widget inside it.
    void RelayEvent(QObject* target, QEvent* event);

    virtual QRect PlaceTipRect(QPoint cursor, const TipTool* tool, const QRect& tip);
    virtual QRect CalcTipRect(const QString& text);

    // Milliseconds: rest before showing, check period while shown, display time.
    void SetDelayTimes(UINT initialDelay, UINT checkPeriod, UINT displayTime);
    QFont GetTipFont() const { return m_font; }

    const TipTool* CurrentTool() const { return m_pCurrent; }
    bool IsTipShown() const { return isVisible() && !m_bHidden; }
    bool HasPages() const { return m_bHasPages; }
    bool IsSecondPage() const { return m_bSecondPage; }
    QString CurrentText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Watch(QObject* object);
    const TipTool* HitTestTool(QPoint ownerPoint) const;
    QRect ToolRect(const TipTool& tool) const; // in the owner's coordinates
    bool IsCursorInTip() const;
    void StartTool(const TipTool* tool);
    void ShowTip(QPoint point, bool secondPage);
    void HideTip();
    void OnTimer1();
    void OnTimer2();

    QPointer<QWidget> m_pOwner;
    QMargins m_margins{2, 2, 3, 3};
    QPoint m_ptOffset{0, 20};
    QFont m_font;
    const TipTool* m_pCurrent = nullptr;
    UINT m_nCheckPeriod = 500;
    UINT m_nDisplayTime = 5000;
    UINT m_nShownTime = 0;
    UINT m_nInitialDelay = 500;
    bool m_bHidden = false;
    bool m_bHasPages = false;
    bool m_bSecondPage = false;
    std::vector<std::unique_ptr<TipTool>> m_tools;
    QTimer m_timer1;
    QTimer m_timer2;
};
