// Base of the editing tools and their registry. Each tool is one object for
// the whole run; the view forwards its input to FindTool(g_nCurrentTool()).
#pragma once

#include <cstdint>
#include <vector>

#include "image/app_state.h"
#include "platform/wintypes.h"
#include "tools/tool_host.h"

class CPaintImage;

using ToolId = std::int32_t;

enum : ToolId {
    TOOL_RECT_SELECT = 0x10,
    TOOL_ELLIPSE_SELECT = 0x20,
    TOOL_POLYGON_SELECT = 0x30,
    TOOL_LASSO_SELECT = 0x40,
    TOOL_MOVE = 0x50,
    TOOL_MAGIC_WAND = 0x60,
    TOOL_CROP = 0x70,
    TOOL_PENCIL = 0x80,
    TOOL_BRUSH = 0x90,
    TOOL_ERASER = 0x100,
    TOOL_AIRBRUSH = 0x110,
    TOOL_STAMP = 0x120,
    TOOL_BLUR = 0x140,
    TOOL_SHARPEN = 0x150,
    TOOL_LIGHTEN = 0x160,
    TOOL_DARKEN = 0x170,
    TOOL_SMUDGE = 0x180,
    TOOL_GRADIENT = 0x190,
    TOOL_BUCKET = 0x200,
    TOOL_SEL_RESIZE = 0x210,
    TOOL_SEL_ROTATE = 0x220,
    TOOL_SEL_SKEW_H = 0x230,
    TOOL_SEL_SKEW_V = 0x240,
    TOOL_SEL_DISTORT = 0x250,
    TOOL_PHOTO_BRUSH = 0x260,
    TOOL_COLOR_EFFECT = 0x270,
    TOOL_DISTORT_BRUSH = 0x280,
    TOOL_EYEDROPPER = 0x400,
    TOOL_TEXT = 0x500,
    TOOL_ZOOM = 0x600,
    TOOL_HAND = 0x700,
};

class CPaintTool {
public:
    explicit CPaintTool(ToolId id);
    virtual ~CPaintTool();
    CPaintTool(const CPaintTool&) = delete;
    CPaintTool& operator=(const CPaintTool&) = delete;

    // Default: capture the mouse for the view, clear the pressed-inside flag.
    virtual void OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point);
    // Default: release the capture when the view holds it.
    virtual void OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(ToolHost* view, UINT nFlags, CPoint point);
    virtual void OnMouseMove(ToolHost* view, UINT nFlags, CPoint point);
    virtual void OnRButtonDown(ToolHost* view, UINT nFlags, CPoint point);
    virtual void OnRButtonUp(ToolHost* view, UINT nFlags, CPoint point);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    // TRUE when the tool set the cursor itself; the view sets the default otherwise.
    virtual BOOL OnSetCursor(ToolHost* pWnd, UINT nHitTest);
    virtual void OnTimer(ToolHost* view, UINT nIDEvent);
    virtual void Activate();
    // The cursor a tool shows as soon as it becomes current (0: none; the
    // view's cursor changes only as the pointer moves).
    virtual int ActivationCursor() const { return 0; }
    // Called on the current tool before another becomes current. A tool
    // with a press in progress must end it here as its button-up would
    // (commit, free, stop timers): switching mid-press must not lose work.
    virtual void Deactivate();

    // The painting tools' clamp: a client point limited, per axis, to the
    // displayed image (origin .. origin + size x zoom), truncated toward zero.
    static CPoint ClampToImage(const ToolHost* view, CPoint point);

    // Mask operations the selection tools share (tools/mask_ops.h).
    static void FeatherMask(BYTE* mask, int width, int height, double radius);
    static void ChannelCombineMask(BYTE* target, const BYTE* source, int width, int height, int op,
                                   CPaintImage* image = nullptr);

    CPaintImage* m_pImage = nullptr;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    BYTE m_bPressedInSelection = 0;
    std::vector<BYTE> m_pTempBuffer;
    const ToolId m_nToolId;
};

// The registry: every tool in construction order (not owned).
std::vector<CPaintTool*>& g_toolList();

// The tool with this id, or null. The first call creates the standard tools.
CPaintTool* FindTool(ToolId id);
// Creates the 31 standard tools once (FindTool does it on first use).
void CreateStandardTools();

// The id of the current tool, shared by all views, is g_nCurrentTool() in the
// application state; it starts at the rectangle selection without an Activate call.

// Puts a tool ahead of the one with the same id for as long as it lives
// (tests, and a tool that stands in for another for a while).
class ScopedToolOverride {
public:
    explicit ScopedToolOverride(CPaintTool& tool);
    ~ScopedToolOverride();
    ScopedToolOverride(const ScopedToolOverride&) = delete;
    ScopedToolOverride& operator=(const ScopedToolOverride&) = delete;

private:
    CPaintTool& m_tool;
};
