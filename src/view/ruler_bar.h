// The rulers of an image window: the top ruler, the left ruler and the
// corner box where they meet. The rulers count image pixels from a zero
// point, mark the mouse position, sweep a measuring crosshair over the view
// and are the handles guides are dragged out of. Tracking lines live in the
// view's overlay.
#pragma once

#include <vector>

#include <QFont>
#include <QPointer>
#include <QWidget>

#include "controls/mouse_grab.h"
#include "platform/wintypes.h"
#include "view/view_document.h"

class CPaintView;
class CViewDocument;

// A bar of fixed size.
class CInitDialogBar : public QWidget {
    Q_OBJECT
public:
    explicit CInitDialogBar(QWidget* parent = nullptr) : QWidget(parent) {}
    // The bar takes (cx, cy) from now on.
    BOOL CreateFixedSize(int cx, int cy);
    virtual BOOL OnInitDialogBar() { return TRUE; }

    QSize m_sizeFixed{0, 0};
};

// The left ruler's label font for text: "Arial" 14 high, narrowed just
// enough that the whole number fits in room pixels of the narrow ruler.
QFont LeftRulerLabelFont(const QString& text, int room);

class CRulerBar : public CInitDialogBar {
    Q_OBJECT
public:
    explicit CRulerBar(QWidget* parent = nullptr) : CRulerBar(false, parent) {}
    ~CRulerBar() override;

    // The view the ruler measures (the frame's active view).
    void SetView(CPaintView* view) { m_pView = view; }
    CPaintView* GetActiveView() const { return m_pView; }

    // The mouse moved over the view (view client coordinates).
    void TrackCursor(int x, int y);

    // Geometry of the current zoom and scroll: m_sizeTen and m_ptStart.
    void UpdateGeometry();

    // Guides of this ruler's list: the top ruler's are horizontal lines.
    void AddGuide(int c);
    BOOL DeleteGuide(int pos);
    void DrawGuides();
    void DrawGuideLine(int v);
    // The right-click menu's commands for a click at point (ruler client);
    // picks the guide under it into the document's selected guide.
    std::vector<UINT> GuideMenuCommands(CPoint point);

    // Conversions, in place.
    void ViewClientToRuler(CPoint& p) const;
    void ViewLogicalToRuler(CPoint& p) const;
    void RulerToViewLogical(CPoint& p) const;
    void ViewClientToLogical(CPoint& p) const;

    // Members other bars and the frame read.
    CRect m_rcCrossHotSpot{-5, 1, 10, 16};
    CPoint m_ptCross;
    CPoint m_ptMarker;
    CPoint m_ptStart;
    CSize m_sizeTen{10, 10};
    BOOL m_bCrossTracking = FALSE;
    int m_posLastGuide = -1;
    int m_nPreviewPos = 0;
    int m_nLastGuide = 0;
    COLORREF m_crGuide = RGB(0, 128, 255);
    COLORREF m_crRuler = RGB(0, 0, 0);
    // The zero point as an image position, so it stays on its pixel at every zoom.
    CPoint m_ptZero;
    BOOL m_bZeroSet = FALSE;

signals:
    // A command of the right-click menu (the frame handles it).
    void menuCommand(UINT id);
    // A right-click on this ruler (true for the left ruler).
    void rulerClicked(bool left);

protected:
    CRulerBar(bool vertical, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    GuideList* Guides() const;
    CViewDocument* Document() const;
    void DrawRuler(class QPainter& painter);
    void DrawCrosshair(CPoint logical);
    void EraseCrosshair();
    void DrawPreviewLine(int v);
    void ErasePreviewLine();
    void InvalidateGuideBand();
    // A guide's or the crosshair's drag ended other than by its release:
    // nothing is added.
    void DragLost();
    // Along the ruler's axis and across it.
    int Along(CPoint p) const { return m_bVertical ? p.y : p.x; }
    int Across(CPoint p) const { return m_bVertical ? p.x : p.y; }

    bool m_bVertical;
    bool m_bPreviewShown = false;
    bool m_bCrossShown = false;
    bool m_bDragging = false;
    QPointer<CPaintView> m_pView;
    CMouseGrab m_grab{this, CMouseGrab::Implicit, [this] { DragLost(); }};
};

class CRulerBarV : public CRulerBar {
    Q_OBJECT
public:
    explicit CRulerBarV(QWidget* parent = nullptr) : CRulerBar(true, parent) {}
};

// The 16 x 16 box where the rulers meet: drag from it to set both rulers'
// zero point, double-click it to bring the zero back to the image corner.
class CButtonBar : public CInitDialogBar {
    Q_OBJECT
public:
    explicit CButtonBar(QWidget* parent = nullptr) : CInitDialogBar(parent) {}
    void SetRulers(CRulerBar* top, CRulerBar* left)
    {
        m_pTop = top;
        m_pLeft = left;
    }

    CPoint m_ptCross;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CPaintView* View() const;
    void ShowCross(bool show);
    void ClearZero();
    void DragLost();
    QPointer<CRulerBar> m_pTop;
    QPointer<CRulerBar> m_pLeft;
    bool m_bCrossShown = false;
    bool m_bDragging = false;
    CMouseGrab m_grab{this, CMouseGrab::Implicit, [this] { DragLost(); }};
};
