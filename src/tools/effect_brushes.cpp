/*
 * Paints a precomputed effect image through the brush. The tool refuses a press without a valid
 * effect kind and allocates the effect buffer; the engine's Begin fills that buffer from the work
 * pixels, and each Dab copies the part under the brush into the dab region and stamps it.
 */
#include "tools/effect_brushes.h"

#include <algorithm>

#include "image/global_colors.h"
#include "image/paint_image.h"
#include "models/brush_library.h"
#include "platform/clock.h"
#include "tools/tool_host.h"
#include "tools/tool_options.h"

namespace {

constexpr int kEffectCursor = 161;
const char* const kNoEffect = "효과 브러시의 효과가 선택되지 않았습니다. 도구 상자에서 효과를 고르십시오.";

} // namespace

void CEffectStroke::Begin(UINT nFlags, double x, double y)
{
    CStrokeEngine::Begin(nFlags, x, y);
    const ToolOptionValues& options = CurrentToolOptions();
    m_nOpacity = options.GetValue({"Art1", "Opacity"}) * 255 / 100;
    m_dSpacing = 0.3;
    m_bTransparent = 0;
    m_bHardDab = 0;
    m_bIncremental = 0;
    m_nBlendMode = 0;
    ClampSettings();
    TakeDab(TheBrushLibrary());
    m_nEffectKind = m_pHost ? m_pHost->GetEffectKind() : EFFECT_NONE;
    EffectParams params;
    params.size = kEffectSize;
    params.intensity = options.GetValue({"Art1", "Intensity"});
    params.foreground = g_crForeground();
    // Whole seconds, so presses within the same second get the same seed.
    params.timeSeed = static_cast<std::uint32_t>(AppClock().UnixTimeMs() / 1000);
    const std::size_t bytes = std::size_t(m_nWidth) * std::size_t(m_nHeight) * 3;
    m_bHasEffect = false;
    // The tool sized m_pEffect from its own image dimensions. Unless both buffers match the
    // engine's size, nothing is computed and Dab draws nothing.
    if (m_pEffect.size() == bytes && m_pWork.size() == bytes)
        m_bHasEffect = ComputeBrushEffect(m_nEffectKind, m_pWork.data(), m_nWidth, m_nHeight, params, m_pEffect.data());
    Dab();
}

void CEffectStroke::Dab()
{
    // No effect computed: the stroke shows nothing rather than an empty buffer.
    if (!m_bHasEffect || !GetDabRegion())
        return;
    PixelBuffer& rg = *m_pRegion;
    for (int r = 0; r < rg.nHeight; ++r) {
        // The effect buffer has 3 bytes a pixel in image coordinates, the region 4 bytes in its
        // own, hence the nX and nY offsets on this side alone.
        const BYTE* e = m_pEffect.data() + (std::size_t(rg.nY + r) * std::size_t(m_nWidth) + std::size_t(rg.nX)) * 3;
        BYTE* d = rg.pData.get() + std::size_t(r) * std::size_t(rg.nWidth) * 4;
        for (int c = 0; c < rg.nWidth; ++c, e += 3, d += 4) {
            d[0] = e[0];
            d[1] = e[1];
            d[2] = e[2];
            // Fully opaque here: the region carries colour, and the shaping is left to StampDab.
            d[3] = 255;
        }
    }
    StampDab();
    m_pRegion.reset();
}

CEffectBrushTool::CEffectBrushTool(ToolId id) : CStrokeTool(id, UNDO_EFFECT_BRUSH, kEffectCursor) {}

std::unique_ptr<CStrokeEngine> CEffectBrushTool::CreateEngine()
{
    auto e = std::make_unique<CEffectStroke>();
    // Allocated here, before the undo step, so a failure records nothing.
    e->m_pEffect.resize(std::size_t(m_nImageWidth) * std::size_t(m_nImageHeight) * 3);
    return e;
}

void CEffectBrushTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    if (view && !IsEffectKind(view->GetEffectKind())) {
        view->SetStatusMessage(kNoEffect);
        return;
    }
    CStrokeTool::OnLButtonDown(view, nFlags, point);
}
