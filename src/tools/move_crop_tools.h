// The move tool, which drags the floating selection, and the crop tool,
// which frames an area of the image and crops to it.
#pragma once

#include "image/history_code.h"
#include "image/undo.h"
#include "tools/paint_tool.h"

enum : int {
    IDC_MOVE = 158,
    IDC_CROP_INSIDE = 159,
    IDC_CROP_NEW = 162,
    IDC_CROP_MOVE = 163,
    IDC_CROP_RESIZE = 176,
};

class CMoveTool : public CPaintTool {
public:
    CMoveTool() : CPaintTool(TOOL_MOVE) {}

    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(ToolHost* pWnd, UINT nHitTest) override;
    void Deactivate() override;

    CPoint m_ptLast{-1, -1}; // image pixels; (-1, -1) while no drag is under way
    int m_nButtonDown = 0;

private:
    CPoint ToImage(ToolHost* view, CPoint client) const;
    void Release(ToolHost* view);
    // Ends a drag taken back for want of memory, and says so.
    void Refuse(ToolHost* view);
    ToolHost* m_pView = nullptr;
    bool m_bMoving = false; // the press found a floating selection to move
    bool m_bMoved = false;  // and the drag has moved it
    PendingStep m_step;     // from the press to the release
};

class CCropTool : public CPaintTool {
public:
    CCropTool() : CPaintTool(TOOL_CROP) {}

    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(ToolHost* pWnd, UINT nHitTest) override;
    void Deactivate() override;

    // What a press at a client point hits of the frame shown in view:
    // 0 outside (new frame), 1 top-right or bottom-left handle (move),
    // 2 top-left handle, 3 bottom-right handle, 4 inside (crop).
    static int HitTest(const CRect& frame, CPoint point);
    static int CursorForPart(int part);
    // The image's pending frame as view shows it (empty without one).
    static CRect FrameOnScreen(const ToolHost* view, const CPaintImage* image);
    // Shows the image's pending frame in view's overlay, or removes it.
    static void DrawCropFrame(ToolHost* view, const CPaintImage* image);

    CPoint m_ptAnchor, m_ptLast;
    CRect m_rcFrame; // client pixels while a press lasts
    int m_nHitPart = 0;
    int m_nButtonDown = 0;
    int m_nCursor = IDC_CROP_NEW; // what a press at the last position would do

private:
    // Stores the client frame into the image, in image pixels clamped to it.
    void StoreFrame(ToolHost* view);
    ToolHost* m_pView = nullptr;
};
