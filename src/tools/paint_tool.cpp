#include "tools/paint_tool.h"

#include <algorithm>

std::vector<CPaintTool*> g_toolList;
ToolId g_nCurrentTool = TOOL_RECT_SELECT;

CPaintTool::CPaintTool(ToolId id) : m_nToolId(id) { g_toolList.push_back(this); }

CPaintTool::~CPaintTool()
{
    // A tool that goes away early (a test's stand-in) must not stay findable.
    auto it = std::find(g_toolList.begin(), g_toolList.end(), this);
    if (it != g_toolList.end())
        g_toolList.erase(it);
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

CPaintTool* FindTool(ToolId id)
{
    CreateStandardTools();
    for (CPaintTool* tool : g_toolList)
        if (tool->m_nToolId == id)
            return tool;
    return nullptr;
}

ScopedToolOverride::ScopedToolOverride(CPaintTool& tool) : m_tool(tool)
{
    CreateStandardTools();
    auto it = std::find(g_toolList.begin(), g_toolList.end(), &tool);
    if (it != g_toolList.end())
        g_toolList.erase(it);
    g_toolList.insert(g_toolList.begin(), &tool);
}

ScopedToolOverride::~ScopedToolOverride()
{
    auto it = std::find(g_toolList.begin(), g_toolList.end(), &m_tool);
    if (it != g_toolList.end())
        g_toolList.erase(it);
    g_toolList.push_back(&m_tool);
}
