// The five selection transform tools: resize, rotate, horizontal and
// vertical skew, and free distortion by the four corners. A drag on a
// handle of the transform frame reshapes the frame; a double-click commits
// the change to the floating selection.
#pragma once

#include "image/history_code.h"
#include "tools/paint_tool.h"
#include "tools/transform_math.h"

// Said by the commands that work on the floating selection when there is none.
inline constexpr char kNoSelectionMessage[] = "선택된 영역이 없습니다.\n선택 도구를 이용하여 적용할 영역을 먼저 선택하세요.";

struct PointD {
    double x = 0;
    double y = 0;
};

// The frame set-up of a transform command: the floating selection's
// rectangle in view client pixels, its corners, centre and handles, the
// angle and skews at 0. Without a floating selection shows the "nothing
// selected" message and returns false.
bool SetUpTransformFrame(ToolHost& view, CPaintImage& image);
// Shows the image's transform frame in the view's overlay (or removes it
// when the image shows none).
void ShowTransformFrame(ToolHost& view, const CPaintImage& image);
// Handle square around a corner (left/top inclusive, right/bottom exclusive).
CRect FrameHandleRect(double x, double y);
bool IsTransformTool(ToolId id);

class CSelTransformTool : public CPaintTool {
public:
    CSelTransformTool(ToolId id, int undoCode) : CPaintTool(id), m_nUndoCode(undoCode) {}

    void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(ToolHost* view, UINT nFlags, CPoint point) override;
    void Deactivate() override;

    PointD m_ptCorner[4]; // the frame as last computed
    PointD m_ptDrag[4];   // resize and distortion: the dragged corners
    int m_nHandle = 0;    // 1..4 = corner + 1, 0 none
    double m_dSkew = 0;
    CPoint m_ptCurrent, m_ptPrevious;
    TransformMatrix m_mxTransform;
    int m_bButtonDown = 0;

protected:
    // The tool's rule for one drag step; false refuses it (nothing changes).
    virtual bool DragStep(ToolHost* view, int dx, int dy) = 0;
    // The matrix the double-click commits, in the selection's own pixels.
    virtual bool CommitMatrix(ToolHost* view, TransformMatrix& out) const;
    virtual bool AnyHandleRotates() const { return false; }
    virtual void LoadSkew() {}
    virtual void StoreSkew() {}
    // m_ptCorner := M applied to the frame rectangle's corners.
    void CornersFrom(const TransformMatrix& m);
    void ShowFrame(ToolHost* view);
    CRect FrameRect() const;

    const int m_nUndoCode;
    ToolHost* m_pView = nullptr;
    int m_nMatrixSetUp = -1; // the frame set-up m_mxTransform was dragged on
};

class CSelResizeTool : public CSelTransformTool {
public:
    CSelResizeTool() : CSelTransformTool(TOOL_SEL_RESIZE, UNDO_SEL_RESIZE) {}

protected:
    bool DragStep(ToolHost* view, int dx, int dy) override;
};

class CSelRotateTool : public CSelTransformTool {
public:
    CSelRotateTool() : CSelTransformTool(TOOL_SEL_ROTATE, UNDO_SEL_ROTATE) {}

protected:
    bool DragStep(ToolHost* view, int dx, int dy) override;
    bool AnyHandleRotates() const override { return true; }
};

class CSelSkewHTool : public CSelTransformTool {
public:
    CSelSkewHTool() : CSelTransformTool(TOOL_SEL_SKEW_H, UNDO_SEL_SKEW_H) {}

protected:
    bool DragStep(ToolHost* view, int dx, int dy) override;
    void LoadSkew() override;
    void StoreSkew() override;
};

class CSelSkewVTool : public CSelTransformTool {
public:
    CSelSkewVTool() : CSelTransformTool(TOOL_SEL_SKEW_V, UNDO_SEL_SKEW_V) {}

protected:
    bool DragStep(ToolHost* view, int dx, int dy) override;
    void LoadSkew() override;
    void StoreSkew() override;
};

class CSelDistortTool : public CSelTransformTool {
public:
    CSelDistortTool() : CSelTransformTool(TOOL_SEL_DISTORT, UNDO_SEL_DISTORT) {}

    // The matrix of the unit square onto m_ptDrag; false for a degenerate quad.
    bool FindTransform(TransformMatrix& out) const;
    TransformMatrix m_mxPreview;

protected:
    bool DragStep(ToolHost* view, int dx, int dy) override;
    bool CommitMatrix(ToolHost* view, TransformMatrix& out) const override;
};
