// The paint bucket: the press finds the soft 4-connected region of colours
// like the clicked one; the release fills it with the foreground colour in
// the panel's blend mode and opacity. One undo step, recorded at the release
// with the fill (RunRecorded).
#pragma once

#include <vector>

#include "tools/paint_tool.h"

class CPaintBucketTool : public CPaintTool {
public:
    CPaintBucketTool();

    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(ToolHost* view, UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(ToolHost* pWnd, UINT nHitTest) override;
    // A press in progress fills as its release would.
    void Deactivate() override;

    // Blends the fill layer (foreground, alpha = region) into the image.
    void FillRegion();

    std::vector<BYTE> m_pWork;   // RGB, the image as the fill sees it
    std::vector<BYTE> m_pRegion; // 0 outside, 1..255 how much of the fill a pixel takes
    int m_nBlendMode = 0;
    int m_nOpacity = 255;        // 0..255
    int m_nThreshold = 0;        // 0..255
    COLORREF m_crFill = 0;
    BOOL m_bButtonDown = FALSE;

private:
    void EndFill(bool fill);
    ToolHost* m_pView = nullptr;
};
