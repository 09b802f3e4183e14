// The tools that change no pixels: the eyedropper picks a colour, the text
// tool hands its click to the view, the hand scrolls and the zoom tool zooms.
#pragma once

#include <vector>

#include "tools/paint_tool.h"

class CEyedropperTool : public CPaintTool {
public:
    CEyedropperTool();
    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(ToolHost* pWnd, UINT nHitTest) override;
    int ActivationCursor() const override;
    void Deactivate() override;

    int m_bPicking = 0;
    // The image as it was at the press: RGB, the floating pixels pasted in.
    std::vector<BYTE> m_pPixels;
    CRect m_rcPick;
    CPaintImage* m_pPickImage = nullptr;
    int m_nPickWidth = 0, m_nPickHeight = 0;

private:
    // Picks the pixel under the client point when it lies in m_rcPick.
    bool Pick(ToolHost* view, CPoint point);
    void EndPicking();
};

class CTextTool : public CPaintTool {
public:
    CTextTool();
    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(ToolHost* pWnd, UINT nHitTest) override;
    int ActivationCursor() const override;
};

class CHandTool : public CPaintTool {
public:
    CHandTool();
    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(ToolHost* pWnd, UINT nHitTest) override;
    // A drag cut short (Space let go, another tool) still gives the
    // selection outline back.
    void Deactivate() override;

    CPoint m_ptLast;

private:
    void EndDrag();
    // The view whose marquee this drag stopped, until it is resumed.
    ToolHost* m_pSuspended = nullptr;
};

class CZoomTool : public CPaintTool {
public:
    CZoomTool();
    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnRButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(ToolHost* pWnd, UINT nHitTest) override;
};
