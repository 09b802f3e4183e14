/*
 * Keeps the list of tool objects and gives tools default input handlers, which do nothing or just
 * handle the mouse capture. Constructing a tool appends it to the list and destroying it takes it
 * out. FindTool searches from the front, so of two tools with one id the earlier wins, and
 * ScopedToolOverride relies on that order.
 */
#include "tools/paint_tool.h"

#include <algorithm>
#include <type_traits>

#include "image/paint_image.h"
#include "tools/mask_ops.h"

std::vector<CPaintTool*>& g_toolList()
{
    // Outlives the tools: it is made by the first tool's constructor.
    static std::vector<CPaintTool*> tools;
    return tools;
}
// The two types are declared apart; if one changed, ids would be converted silently, so the build
// stops instead.
static_assert(std::is_same_v<ToolId, decltype(AppState::nCurrentTool)>);

CPaintTool::CPaintTool(ToolId id) : m_nToolId(id) { g_toolList().push_back(this); }

CPaintTool::~CPaintTool()
{
    // A tool that goes away early (a test's stand-in) must not stay findable.
    auto it = std::find(g_toolList().begin(), g_toolList().end(), this);
    if (it != g_toolList().end())
        g_toolList().erase(it);
}

void CPaintTool::OnLButtonDown(ToolHost* view, UINT, CPoint)
{
    if (view)
        view->SetCapture();
    m_bPressedInSelection = 0;
}

void CPaintTool::OnLButtonUp(ToolHost* view, UINT, CPoint)
{
    if (view && view->HasCapture())
        view->ReleaseCapture();
}

void CPaintTool::OnLButtonDblClk(ToolHost*, UINT, CPoint) {}
void CPaintTool::OnMouseMove(ToolHost*, UINT, CPoint) {}
void CPaintTool::OnRButtonDown(ToolHost*, UINT, CPoint) {}
void CPaintTool::OnRButtonUp(ToolHost*, UINT, CPoint) {}
void CPaintTool::OnKeyDown(UINT, UINT, UINT) {}
void CPaintTool::OnKeyUp(UINT, UINT, UINT) {}
BOOL CPaintTool::OnSetCursor(ToolHost*, UINT) { return FALSE; }
void CPaintTool::OnTimer(ToolHost*, UINT) {}
void CPaintTool::Activate() {}
void CPaintTool::Deactivate() {}

CPoint CPaintTool::ClampToImage(const ToolHost* view, CPoint point)
{
    const CPaintImage* image = view ? view->GetViewImage() : nullptr;
    if (!image)
        return point;
    const CPoint origin = view->GetImageOrigin();
    const CPoint scroll = view->GetScrollPosition();
    const float zoom = view->GetZoom();
    // The image's corners in client coordinates.
    const double left = origin.x - scroll.x, top = origin.y - scroll.y;
    // Along x with origin 10, scroll 30, width 100 and zoom 2, the image spans -20 to 180, so a
    // point at 200 becomes 180. That limit is the edge itself, one past the last pixel.
    const double right = left + double(image->m_bmpDisplay.GetWidth()) * zoom;
    const double bottom = top + double(image->m_bmpDisplay.GetHeight()) * zoom;
    return {int(std::clamp(double(point.x), left, right)), int(std::clamp(double(point.y), top, bottom))};
}

void CPaintTool::FeatherMask(BYTE* mask, int width, int height, double radius)
{
    ::FeatherMask(mask, width, height, radius);
}

void CPaintTool::ChannelCombineMask(BYTE* target, const BYTE* source, int width, int height, int op,
                                    CPaintImage* image)
{
    ::ChannelCombineMask(target, source, width, height, op, image);
}

CPaintTool* FindTool(ToolId id)
{
    CreateStandardTools();
    for (CPaintTool* tool : g_toolList())
        if (tool->m_nToolId == id)
            return tool;
    return nullptr;
}

ScopedToolOverride::ScopedToolOverride(CPaintTool& tool) : m_tool(tool)
{
    CreateStandardTools();
    auto it = std::find(g_toolList().begin(), g_toolList().end(), &tool);
    // The tool's own constructor has already listed it, so it is moved rather than entered twice.
    if (it != g_toolList().end())
        g_toolList().erase(it);
    g_toolList().insert(g_toolList().begin(), &tool);
}

ScopedToolOverride::~ScopedToolOverride()
{
    auto it = std::find(g_toolList().begin(), g_toolList().end(), &m_tool);
    if (it != g_toolList().end())
        g_toolList().erase(it);
    // The tool still exists and stays registered, but behind the one it stood in for. It must
    // outlive this object, since its address goes back into the list here.
    g_toolList().push_back(&m_tool);
}
