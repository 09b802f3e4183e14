// The five selection tools: rectangle, ellipse, lasso, polygon and magic
// wand. Each builds a temporary mask from the user's shape, feathers it,
// combines it with the image's mask in the option panel's mode and lifts the
// mask's box at once into a floating selection; a drag that starts inside
// the selection in mode 1 moves the selection outline instead.
#pragma once

#include <vector>

#include "image/history_code.h"
#include "image/polygon_raster.h"
#include "tools/paint_tool.h"

// Cursor resources of the selection tools.
enum : int {
    IDC_SELECT_RECT = 153,
    IDC_SELECT_ELLIPSE = 154,
    IDC_SELECT_LASSO = 155,
    IDC_SELECT_POLYGON = 156,
    IDC_SELECT_WAND = 157,
    IDC_SELECT_MOVE_OUTLINE = 15024,
};

// Ends every selection: mask all 0, no floating selection, the three
// selection flags cleared, the base made equal to what is shown. Records
// "선택영역 해제" first when record is set (SaveUndoSelection; FALSE,
// nothing changed, when memory runs out). With nothing selected it does
// nothing and records nothing (TRUE).
BOOL DeselectImage(CPaintImage& image, bool record);
// A selection, its mask, a floating piece or a selection flag is there to end.
bool HasSelectionToEnd(CPaintImage& image);

// Lifts the mask's box, widened by margin and clamped to the image, into a
// new floating selection and sets the flags to active, not lifted, has
// selection. A mask without selected bytes leaves no floating selection and
// the flags cleared; the result is then FALSE. Throws std::bad_alloc, the
// image unchanged, when memory runs out (callers run it inside RunRecorded).
BOOL LiftMaskBox(CPaintImage& image, int margin);

// Temporary-mask painters (mask: width x height bytes, row-major).
void FillRectMask(BYTE* mask, int width, int height, int x, int y, int w, int h);
// The anti-aliased ellipse inscribed in (x, y, w, h), written as runs.
void FillEllipseMask(BYTE* mask, int width, int height, int x, int y, int w, int h);
// Adds value to the bytes of row y from x for length bytes (clipped), saturating.
void AddMaskSpan(BYTE* mask, int width, int height, int x, int y, int length, int value);
// Coverage of the closed polygon through points (image coordinates), with
// 3 x 3 supersampling.
std::vector<BYTE> RasterizeSelectionPolygon(const std::vector<PolyPoint>& points, int width, int height);

// What the five tools share: the mode keys, the outline drag, the finish.
class CSelectTool : public CPaintTool {
public:
    using CPaintTool::CPaintTool;

    // Shift: add (mode 2); Ctrl: subtract (mode 3), while the key is held.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // The key up: the panel's own mode again.
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // The move-outline cursor over a selected pixel in mode 1, else the tool's.
    BOOL OnSetCursor(ToolHost* pWnd, UINT nHitTest) override;

    // The selection mode (1 new, 2 add, 3 subtract, 4 intersect): a held
    // Shift's or Ctrl's, else the panel's own.
    static int Mode();
    // The panel's own choice.
    static void SetMode(int mode);
    // The panel's feather radius (0 or more).
    static int FeatherRadius();

    // The new-shape finish: one history step (code), mode 1 clears the mask,
    // the temporary mask is feathered and combined, the box widened by
    // margin is lifted. FALSE, the image unchanged, when memory runs out.
    static BOOL ApplyNewShape(CPaintImage& image, int code, std::vector<BYTE>& temp, int op, double feather,
                              int margin);
    // Moves the mask by (dx, dy) image pixels ("선택영역 이동"; a floating
    // piece is put down where it is) and lifts the moved box widened by
    // margin. FALSE, the image unchanged, when memory runs out.
    static BOOL ApplyOutlineMove(CPaintImage& image, int dx, int dy, int margin);

    int m_nFeather = 0;    // the panel's radius, taken at the press
    int m_nButtonDown = 0; // a press of this tool is under way

protected:
    virtual int ToolCursor() const = 0;
    // Shows the marquee's outline shifted by offset (client pixels), or
    // nothing more once cleared.
    void ShowOutlineDrag(ToolHost* view, CPoint offset);
    void ClearFeedback(ToolHost* view);
    // Copies what is shown into the base and repaints.
    static void Refresh(ToolHost* view);
    // The image the press acts on, or null.
    static CPaintImage* PressImage(ToolHost* view);
    // The start of a press: the panel's feather and the image it acts on;
    // null, and no press under way, when there is none.
    CPaintImage* BeginPress(ToolHost* view, UINT nFlags, CPoint point);
    // The press holds image: its view, the image and its size.
    void HoldPress(ToolHost* view, CPaintImage* image, CPoint point);
    // Client offset to image pixels, truncated toward zero.
    static CPoint OffsetToImage(const ToolHost* view, CPoint offset);
    bool PressedInside(ToolHost* view, CPoint client) const;
    // An allocation failed somewhere in a gesture: say so.
    static void ReportOutOfMemory(ToolHost* view);

    ToolHost* m_pView = nullptr; // the view of the press under way
    CPoint m_ptLastMove{-1, -1};  // client point of the last move (for the cursor)
    bool m_bOutlineShown = false;
};

class CRectSelectTool : public CSelectTool {
public:
    CRectSelectTool() : CSelectTool(TOOL_RECT_SELECT) {}
    explicit CRectSelectTool(ToolId id) : CSelectTool(id) {}

    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    void Deactivate() override;

    // The shape in image pixels and the combine operation.
    void ApplySelection(ToolHost* view, int x, int y, int w, int h, int op);

    CPoint m_pt[2];
    int m_nPoints = 0;

protected:
    int ToolCursor() const override { return IDC_SELECT_RECT; }
    virtual bool IsEllipse() const { return false; }
    virtual void FillShape(BYTE* mask, int x, int y, int w, int h) const;
    // Places the band for a press or drag point; false when an ellipse of
    // the fixed size would select nothing there (checked only when test).
    bool PlaceBand(ToolHost* view, CPoint point, bool press);
    void DrawBand(ToolHost* view);
    // The ellipse's placement test (fixed size from the panel).
    bool EllipseFits(ToolHost* view, CPoint point) const;
};

class CEllipseSelectTool : public CRectSelectTool {
public:
    CEllipseSelectTool() : CRectSelectTool(TOOL_ELLIPSE_SELECT) {}

protected:
    int ToolCursor() const override { return IDC_SELECT_ELLIPSE; }
    bool IsEllipse() const override { return true; }
    void FillShape(BYTE* mask, int x, int y, int w, int h) const override;
};

class CLassoSelectTool : public CSelectTool {
public:
    static constexpr int kMaxPoints = 1500;
    CLassoSelectTool() : CSelectTool(TOOL_LASSO_SELECT) {}

    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    void Deactivate() override;

    std::vector<CPoint> m_points; // client coordinates

protected:
    int ToolCursor() const override { return IDC_SELECT_LASSO; }
};

class CPolygonSelectTool : public CSelectTool {
public:
    static constexpr int kMaxPoints = 1500;
    CPolygonSelectTool() : CSelectTool(TOOL_POLYGON_SELECT) {}

    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(ToolHost* view, UINT nFlags, CPoint point) override;
    // An unfinished polygon belongs to the view it was drawn in.
    void Activate() override;
    void Deactivate() override;
    void Reset();

    std::vector<CPoint> m_vertices; // client coordinates
    CPoint m_ptEdgeStart, m_ptEdgeEnd;
    int m_nStarted = 0;

protected:
    int ToolCursor() const override { return IDC_SELECT_POLYGON; }
    void ShowEdges(ToolHost* view);
    const CPaintImage* m_pPolygonImage = nullptr;
    bool m_bDeselectedThisPolygon = false;
};

class CMagicWandTool : public CSelectTool {
public:
    CMagicWandTool() : CSelectTool(TOOL_MAGIC_WAND) {}

    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    void Deactivate() override;

    int m_nTolerance = 0;
    CPoint m_ptPress, m_ptCurrent;
    std::vector<BYTE> m_region; // width x height

protected:
    int ToolCursor() const override { return IDC_SELECT_WAND; }
    void Finish(ToolHost* view);
};
