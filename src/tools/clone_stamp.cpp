/*
 * Copies pixels from a source point to the brush position, and lets Ctrl+click move that point.
 * The tool turns mouse events into either a source move or a stroke; the engine fixes the source
 * offset at the stroke's first dab and keeps it for the later ones. Both work through shared
 * application state: the source, the offset, the new-offset flag and the source saved at the
 * start.
 */
#include "tools/clone_stamp.h"

#include <algorithm>

#include "image/app_state.h"
#include "image/paint_image.h"
#include "models/brush_library.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "tools/tool_host.h"
#include "tools/tool_options.h"
#include "tools/view_overlay.h"


namespace {

constexpr int kStampCursor = 392;
constexpr int kNoSourceMessage = 1131;
const std::string kMarkKey = "clone-source";

} // namespace

// ------------------------------------------------------------------ engine

void CStampStroke::Begin(UINT nFlags, double x, double y)
{
    CStrokeEngine::Begin(nFlags, x, y);
    const ToolOptionValues& options = CurrentToolOptions();
    // Both options are percentages: a Space of 25 gives 0.25, and an Opacity of 50 gives 50 * 255
    // / 100 = 127 in integer division.
    m_dSpacing = options.GetValue({"Stamp", "Space"}) / 100.0;
    m_nOpacity = options.GetValue({"Stamp", "Opacity"}) * 255 / 100;
    m_nBlendMode = options.GetValue({"Stamp", "Mode"});
    m_bHardDab = 0;
    m_bTransparent = 0;
    m_bIncremental = 0;
    ClampSettings();
    TakeDab(TheBrushLibrary());
    if (nFlags == CStampTool::kCtrlClick) {
        g_ptCloneSource() = CPoint(static_cast<int>(x), static_cast<int>(y));
        g_bCloneNewOffset() = TRUE;
        return;
    }
    // Makes the first Dab take a fresh offset. The source is saved before later dabs move it,
    // because button-up and Deactivate put it back.
    g_bCloneNewOffset() = TRUE;
    g_ptCloneSourceAtStart() = g_ptCloneSource();
    Dab();
}

// With the source at (100, 80) and the first dab at (30, 20) the offset is (70, 60); a later dab
// at (35, 20) moves the source to (105, 80).
void CStampStroke::Dab()
{
    const CPoint c(static_cast<int>(m_dCurX), static_cast<int>(m_dCurY));
    if (g_bCloneNewOffset()) {
        g_ptCloneOffset() = CPoint(g_ptCloneSource().x - c.x, g_ptCloneSource().y - c.y);
        g_bCloneNewOffset() = FALSE;
    }
    g_ptCloneSource() = CPoint(c.x + g_ptCloneOffset().x, c.y + g_ptCloneOffset().y);
    CopyDab(g_ptCloneOffset().x, g_ptCloneOffset().y);
}

void CStampStroke::CopyDab(int dx, int dy)
{
    if (!GetDabRegion())
        return;
    PixelBuffer& rg = *m_pRegion;
    // Region pixels whose source lies outside the image are not visited below, so they must
    // already have alpha 0.
    std::fill_n(rg.pData.get(), std::size_t(rg.nWidth) * std::size_t(rg.nHeight) * 4, BYTE(0));
    // Shifts the region by the offset and cuts it to the image. With nX 10, width 20 and dx -15,
    // source columns 0 to 14 remain, and d starts at region column 0 + 15 - 10 = 5.
    const int sx1 = std::clamp(rg.nX + dx, 0, m_nWidth), sx2 = std::clamp(rg.nX + rg.nWidth + dx, 0, m_nWidth);
    const int sy1 = std::clamp(rg.nY + dy, 0, m_nHeight), sy2 = std::clamp(rg.nY + rg.nHeight + dy, 0, m_nHeight);
    if (sx2 <= sx1 || sy2 <= sy1) {
        m_pRegion.reset();
        return;
    }
    // Inside a selection only the selected source is cloned, with its soft edges.
    const bool floating = m_pImage->HasFloatingSelection() && m_pImage->m_pMask;
    for (int sy = sy1; sy < sy2; ++sy) {
        const BYTE* w = m_pWork.data() + std::size_t(sy) * std::size_t(m_nStride);
        const BYTE* mask = floating ? m_pImage->m_pMask + std::size_t(sy) * std::size_t(m_nWidth) : nullptr;
        BYTE* d = rg.pData.get() + (std::size_t(sy - dy - rg.nY) * std::size_t(rg.nWidth) + std::size_t(sx1 - dx - rg.nX)) * 4;
        for (int sx = sx1; sx < sx2; ++sx, d += 4) {
            d[0] = w[sx * 3];
            d[1] = w[sx * 3 + 1];
            d[2] = w[sx * 3 + 2];
            d[3] = mask ? mask[sx] : 255;
        }
    }
    StampDab();
    m_pRegion.reset();
}

// ------------------------------------------------------------------ tool

CStampTool::CStampTool() : CStrokeTool(TOOL_STAMP, UNDO_STAMP, kStampCursor) {}

std::unique_ptr<CStrokeEngine> CStampTool::CreateEngine() { return std::make_unique<CStampStroke>(); }

void CStampTool::DrawSourceMark(ToolHost* view, int x, int y)
{
    if (!view)
        return;
    OverlayItem v = OverlayItem::MakeLine({x, y - 5}, {x, y + 5});
    OverlayItem h = OverlayItem::MakeLine({x - 5, y}, {x + 5, y});
    v.patterned = h.patterned = true; // dashed
    view->Overlay().Set(kMarkKey, std::vector<OverlayItem>{v, h});
}

void CStampTool::MarkSource(ToolHost* view)
{
    if (!view)
        return;
    const CPoint p = view->ImageToClient(g_ptCloneSource());
    DrawSourceMark(view, p.x, p.y);
    // Remembered, not owned, so that ClearMark erases the cross from the view it was drawn in.
    m_pMarkView = view;
}

void CStampTool::ClearMark()
{
    if (m_pMarkView)
        m_pMarkView->Overlay().Clear(kMarkKey);
    m_pMarkView = nullptr;
}

void CStampTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    if (!view)
        return;
    // The flags are compared exactly: Ctrl+click with Shift also held counts as an ordinary press.
    if (nFlags != kCtrlClick && m_bSourceMissing) {
        view->MessageBox(LoadStringRes(kNoSourceMessage), MB_OK);
        return;
    }
    m_bSourceMissing = FALSE;
    if (nFlags == kCtrlClick) {
        // Sets the source only: nothing painted, no undo step.
        if (m_bStroking)
            CStrokeTool::Deactivate();
        // Bypasses CStrokeTool's handler, so this press starts no stroke.
        CPaintTool::OnLButtonDown(view, nFlags, point);
        if (!view->GetViewImage())
            return;
        g_ptCloneSource() = view->ClientToImage(ClampToImage(view, point));
        g_bCloneNewOffset() = TRUE;
        m_bMovingSource = true;
        view->SetToolCursor(kCursorPressed);
        MarkSource(view);
        return;
    }
    m_bMovingSource = false;
    CStrokeTool::OnLButtonDown(view, nFlags, point);
    if (m_bStroking) {
        view->SetToolCursor(kCursorPressed);
        MarkSource(view);
    }
}

void CStampTool::OnMouseMove(ToolHost* view, UINT nFlags, CPoint point)
{
    if (m_bMovingSource) {
        if ((nFlags & MK_LBUTTON) && view && view == m_pMarkView && view->GetViewImage()) {
            g_ptCloneSource() = view->ClientToImage(ClampToImage(view, point));
            MarkSource(view);
        }
        return;
    }
    CStrokeTool::OnMouseMove(view, nFlags, point);
    // Drawn after the base handler, so the cross follows a source that its dabs have moved.
    if (m_bStroking && view == m_pMarkView)
        MarkSource(view);
}

void CStampTool::OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point)
{
    if (m_bMovingSource) {
        m_bMovingSource = false;
        ClearMark();
        CPaintTool::OnLButtonUp(view, nFlags, point);
        return;
    }
    // Each stroke starts copying at the point last Ctrl+clicked.
    if (m_bStroking && !g_bCloneNewOffset())
        g_ptCloneSource() = g_ptCloneSourceAtStart();
    ClearMark();
    CStrokeTool::OnLButtonUp(view, nFlags, point);
}

void CStampTool::Deactivate()
{
    if (m_bMovingSource) {
        m_bMovingSource = false;
        if (m_pMarkView && m_pMarkView->HasCapture())
            m_pMarkView->ReleaseCapture();
    }
    // A cleared flag means a dab has already taken its offset, so the saved source belongs to this
    // stroke.
    if (m_bStroking && !g_bCloneNewOffset())
        g_ptCloneSource() = g_ptCloneSourceAtStart();
    ClearMark();
    CStrokeTool::Deactivate();
}
