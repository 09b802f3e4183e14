/*
 * Fills an area of similar colour in two stages. The press fixes the options and the colour and
 * grows a coverage mask from the clicked pixel; the release records the undo step and blends the
 * colour through that mask. A second press or a change of tool completes a pending fill through
 * the same EndFill. m_bButtonDown is true only while a mask is waiting, and the image pointer,
 * size and buffers are valid for that time alone.
 */
#include "tools/bucket_tool.h"

#include <algorithm>
#include <new>

#include "image/global_colors.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "string_ids.h"
#include "tools/fill_composite.h"
#include "tools/region_grower.h"
#include "tools/tool_host.h"
#include "tools/tool_options.h"

namespace {

constexpr int kCursorBucket = 160;

} // namespace

CPaintBucketTool::CPaintBucketTool() : CPaintTool(TOOL_BUCKET) {}

void CPaintBucketTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    // A press can arrive while a fill is still pending. It is completed first, because the lines
    // below overwrite its options, colour and mask.
    if (m_bButtonDown)
        EndFill(true);
    CPaintTool::OnLButtonDown(view, nFlags, point);
    const ToolOptionValues& options = CurrentToolOptions();
    m_nBlendMode = std::clamp(options.GetValue({"Bucket", "Mode"}), 0, 15);
    m_nOpacity = std::clamp(options.GetValue({"Bucket", "Opacity"}), 0, 100) * 255 / 100;
    // Percent to 0..255, clamped first so the result stays in range: 10 percent gives 2550 / 100 =
    // 25.
    m_nThreshold = std::clamp(options.GetValue({"Bucket", "Threshold"}), 0, 100) * 255 / 100;
    m_crFill = g_crForeground();
    CPaintImage* image = view ? view->GetViewImage() : nullptr;
    if (!image || !image->m_bmpDisplay.IsAllocated()) {
        m_bButtonDown = FALSE;
        return;
    }
    const int w = image->m_bmpDisplay.GetWidth(), h = image->m_bmpDisplay.GetHeight();
    // The clamp admits the right and bottom border line, which lies outside
    // the image: such a click finds no region.
    const CPoint p = view->ClientToImage(ClampToImage(view, point));
    // The region now, the step and the fill at the release, together: a
    // refusal anywhere leaves the picture and every History row as they were.
    try {
        m_pWork = BuildWorkImage(*image);
        // Starts as all zeros, so a click outside the image leaves a mask that covers nothing.
        m_pRegion.assign(std::size_t(w) * std::size_t(h), 0);
        if (p.x >= 0 && p.y >= 0 && p.x < w && p.y < h)
            GrowSoftRegion(m_pWork.data(), w, h, p.x, p.y, m_nThreshold, m_pRegion.data());
    } catch (const std::bad_alloc&) {
        // Swapping with an empty vector gives the memory back at once, where clear() would keep it
        // reserved. m_bButtonDown is still FALSE here, so the coming release does nothing.
        std::vector<BYTE>().swap(m_pWork);
        std::vector<BYTE>().swap(m_pRegion);
        if (view->HasCapture())
            view->ReleaseCapture();
        ReportOutOfMemory(*view, true);
        return;
    }
    // Set only after both buffers are built, so the release never meets a half-made mask.
    m_bButtonDown = TRUE;
    m_pImage = image;
    m_pView = view;
    m_nImageWidth = w;
    m_nImageHeight = h;
}

void CPaintBucketTool::OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintTool::OnLButtonUp(view, nFlags, point);
    if (m_bButtonDown)
        EndFill(true);
}

void CPaintBucketTool::Deactivate()
{
    if (!m_bButtonDown)
        return;
    // Copied first because EndFill clears m_pView, and the capture must still be released
    // afterwards.
    ToolHost* view = m_pView;
    EndFill(true);
    if (view && view->HasCapture())
        view->ReleaseCapture();
}

void CPaintBucketTool::FillRegion()
{
    FillCompositeParams params;
    params.blendMode = m_nBlendMode;
    params.opacity = m_nOpacity;
    params.hardAlpha = m_pImage->UsesHardMask();
    const int w = m_nImageWidth;
    const BYTE r = GetRValue(m_crFill), g = GetGValue(m_crFill), b = GetBValue(m_crFill);
    // Each row gets the same colour with the mask as its alpha; mode and opacity travel in params.
    // The mask's rows are as wide as the image was at the press, which EndFill checks before
    // calling.
    CompositeFillLayer(*m_pImage, params, [&](int y, BYTE* rgba) {
        const BYTE* mask = m_pRegion.data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x, rgba += 4) {
            rgba[0] = r;
            rgba[1] = g;
            rgba[2] = b;
            rgba[3] = mask[x];
        }
    });
}

void CPaintBucketTool::EndFill(bool fill)
{
    m_bButtonDown = FALSE;
    ToolHost* view = m_pView;
    // The region fits only the picture it was found in.
    if (fill && m_pImage && m_pImage->m_bmpDisplay.GetWidth() == m_nImageWidth &&
        m_pImage->m_bmpDisplay.GetHeight() == m_nImageHeight) {
        const CRect all(0, 0, m_nImageWidth, m_nImageHeight);
        const bool filled = RunRecorded(
            *m_pImage,
            [&] {
                // A refused undo step is turned into the exception an allocation would throw, so
                // both failures take the same way out before any pixel changes.
                if (!SaveUndoRect(m_pImage, 0, 0, m_nImageWidth, m_nImageHeight, UNDO_BUCKET))
                    throw std::bad_alloc();
            },
            [&] {
                FillRegion();
                // With a floating selection only the display takes the fill, and the base stays as
                // it was.
                if (!m_pImage->HasFloatingSelection())
                    m_pImage->CopyDisplayToBase(all);
                m_pImage->NotifyAreaChanged(all);
            });
        if (!filled && view)
            ReportOutOfMemory(*view, true);
        if (view)
            view->Invalidate();
    }
    std::vector<BYTE>().swap(m_pWork);
    std::vector<BYTE>().swap(m_pRegion);
    m_pImage = nullptr;
    m_pView = nullptr;
}

// Windows sends this message in place of the second press of a double click. Ignoring it means
// that click starts no fill, and its release finds nothing pending.
void CPaintBucketTool::OnLButtonDblClk(ToolHost*, UINT, CPoint) {}

BOOL CPaintBucketTool::OnSetCursor(ToolHost* pWnd, UINT)
{
    if (pWnd)
        pWnd->SetToolCursor(kCursorBucket);
    // TRUE tells Windows the cursor is settled, so it does not put its default one back.
    return TRUE;
}
