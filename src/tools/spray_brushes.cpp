/*
 * Paints strokes in which each dab is composited as soon as it is placed, either in the foreground
 * colour or from the frames of a picture. A tool creates its engine, whose Begin calls the base
 * Begin for the buffers, reads the options, picks the dab mask and stamps once at the press; after
 * that Dab stamps at the current point. Each Dab asks for the clipped region, fills it with paint
 * and hands it to StampDab, in that order. A timer repeats the airbrush's dab while no selection
 * is floating, and CommitStroke makes the stroke's result permanent.
 */
#include "tools/spray_brushes.h"

#include <algorithm>
#include <cstring>

#include "image/global_colors.h"
#include "image/paint_image.h"
#include "models/color_mixer_state.h"
#include "platform/string_table.h"
#include "tools/tool_host.h"
#include "tools/tool_options.h"

namespace {

constexpr int kAirbrushCursor = 151, kPhotoCursor = 390;

const char* const kNoPicture = "사진 브러시로 칠할 그림이 없습니다. 브러시 상자에서 그림을 고르십시오.";

} // namespace

// ------------------------------------------------------------------ write-back

void CWriteBackStrokeTool::CommitStroke()
{
    // With a floating selection the engine must still be alive here: per-dab compositing updates
    // m_pFloatCopy and the display but leaves m_bmpFloat as it was, so the copy holds the result.
    // Without one the display already is the result and the base takes it over.
    CPaintImage& image = *m_pImage;
    if (!image.HasFloatingSelection()) {
        image.m_bmpBase.Share(image.m_bmpDisplay);
        return;
    }
    Bitmap& fl = image.m_bmpFloat;
    const int fw = fl.GetWidth(), fh = fl.GetHeight();
    const std::vector<BYTE>& copy = m_pStroke->m_pFloatCopy;
    if (copy.size() != std::size_t(fw) * std::size_t(fh) * 3)
        return; // the selection changed under the stroke: its dabs were not painted
    for (int y = 0; y < fh; ++y) {
        const BYTE* src = copy.data() + std::size_t(y) * std::size_t(fw) * 3;
        BYTE* dst = fl.RowPtr(y);
        for (int x = 0; x < fw; ++x) {
            // The copy is R, G, B and the bitmap B, G, R, so the outer bytes change places.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
}

// ------------------------------------------------------------------ airbrush

int CAirbrushStroke::SprayOpacity(int opacityPercent, int pressure)
{
    // Both steps round down: opacity 50 gives q = 12750 / 100 = 127, and pressure 50 makes that
    // trunc(63.5) = 63. Opacity 1 with pressure 1 ends at 0.
    const unsigned q = unsigned(std::clamp(opacityPercent, 0, 100)) * 255u / 100u;
    return static_cast<int>(q * (std::clamp(pressure, 1, 100) / 100.0));
}

void CAirbrushStroke::Begin(UINT nFlags, double x, double y)
{
    CStrokeEngine::Begin(nFlags, x, y);
    const ToolOptionValues& options = CurrentToolOptions();
    m_dSpacing = options.GetValue({"Air Brush", "Space"}) / 100.0;
    m_dPressure = std::clamp(options.GetValue({"Air Brush", "Pressure"}), 1, 100);
    m_nOpacity = SprayOpacity(options.GetValue({"Air Brush", "Opacity"}), int(m_dPressure));
    m_nBlendMode = options.GetValue({"Air Brush", "Mode"});
    m_bHardDab = 0;
    m_bTransparent = 0;
    // Makes ApplyDab use this dab's mask alone instead of the stroke-wide coverage, so spraying on
    // one spot keeps building up.
    m_bIncremental = 1;
    ClampSettings();
    TakeDab(TheBrushLibrary());
    const ColorMixerState& mixer = TheColorMixer();
    if (mixer.HasPattern()) {
        m_pPattern = mixer.m_pPattern; // shared and never changed in place: the stroke keeps its own
        m_nPatternWidth = mixer.m_nPatternWidth;
        m_nPatternHeight = mixer.m_nPatternHeight;
    }
    Dab();
}

void CAirbrushStroke::Dab()
{
    if (!GetDabRegion())
        return;
    // Colour and mix ratio are read afresh for each dab, while the pattern stays the one taken in
    // Begin.
    FillRegion(g_crForeground(), m_pPattern.get(), m_nPatternWidth, m_nPatternHeight, TheColorMixer().m_nMixRatio);
    StampDab();
    m_pRegion.reset();
}

CAirbrushTool::CAirbrushTool() : CWriteBackStrokeTool(TOOL_AIRBRUSH, UNDO_AIRBRUSH, kAirbrushCursor) {}

std::unique_ptr<CStrokeEngine> CAirbrushTool::CreateEngine() { return std::make_unique<CAirbrushStroke>(); }

void CAirbrushTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    // Ends a timer left from an earlier press before m_pTimerView can be overwritten, since
    // StopSpray reaches the timer only through that pointer.
    StopSpray();
    CWriteBackStrokeTool::OnLButtonDown(view, nFlags, point);
    // With a floating selection the view's marquee timer paces the spray.
    if (m_bStroking && m_pImage && !m_pImage->HasFloatingSelection()) {
        view->SetTimer(kSprayTimer, kSprayPeriodMs);
        m_pTimerView = view;
    }
}

void CAirbrushTool::OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point)
{
    StopSpray();
    CWriteBackStrokeTool::OnLButtonUp(view, nFlags, point);
}

void CAirbrushTool::Deactivate()
{
    StopSpray();
    CWriteBackStrokeTool::Deactivate();
}

void CAirbrushTool::StopSpray()
{
    if (m_pTimerView)
        m_pTimerView->KillTimer(kSprayTimer);
    m_pTimerView = nullptr;
}

// Calls Dab directly rather than Motion, so paint is added without pointer movement; a false
// result from PaintStroke ends the spraying.
void CAirbrushTool::OnTimer(ToolHost*, UINT)
{
    // At the point of the last move.
    if (m_bStroking && m_pStroke && !PaintStroke([](CStrokeEngine& stroke) { stroke.Dab(); }))
        StopSpray();
}

// ------------------------------------------------------------------ photo brush

void CPhotoBrushStroke::Begin(UINT nFlags, double x, double y)
{
    CStrokeEngine::Begin(nFlags, x, y);
    const ToolOptionValues& options = CurrentToolOptions();
    // The panel's edits take any number: spacing at least 1 %, opacity 0..100 %.
    m_dSpacing = std::max(1, options.GetValue({"Tube", "Space"})) / 100.0;
    m_nOpacity = std::clamp(options.GetValue({"Tube", "Opacity"}), 0, 100) * 255 / 100;
    m_nBlendMode = 0;
    m_bHardDab = 0;
    m_bTransparent = 0;
    m_bIncremental = 1;
    ClampSettings();
    m_pPicture = ThePictureBrush().Scaled();
    // With no picture or no frames the size is 0 and the dab mask null, and Dab then paints
    // nothing. A non-null mask therefore also vouches for nFrames above 0, which the remainder in
    // Dab depends on.
    const int s = m_pPicture && m_pPicture->nFrames > 0 ? m_pPicture->nSize : 0;
    m_ownMask.assign(std::size_t(s) * std::size_t(s), 255);
    m_pDabMask = s > 0 ? m_ownMask.data() : nullptr;
    m_nDabWidth = m_nDabHeight = s;
    if (m_pPicture) {
        std::copy_n(m_pPicture->xAxis, 2, m_axes.m_xAxis);
        std::copy_n(m_pPicture->yAxis, 2, m_axes.m_yAxis);
    }
    m_pLibrary = &m_axes;
    Dab();
}

void CPhotoBrushStroke::Dab()
{
    if (!m_pDabMask || !GetDabRegion())
        return;
    const ScaledPicture& pic = *m_pPicture;
    const int s = pic.nSize;
    // The remainder keeps the counter's sign in C++: with 4 frames a counter of -1 gives -1, and
    // adding 4 makes it frame 3.
    m_nFrame = g_nPictureFrame() % pic.nFrames;
    if (m_nFrame < 0)
        m_nFrame += pic.nFrames;
    PixelBuffer& rg = *m_pRegion;
    // A dab cut off at the left or top shows the frame's right or bottom part.
    const int ox = rg.nWidth < s && rg.nX == 0 ? s - rg.nWidth : 0;
    // A 10-row dab with 3 rows above the image leaves nHeight 7 at nY 0, so oy is 3 and region row
    // 0 reads frame row 3.
    const int oy = rg.nHeight < s && rg.nY == 0 ? s - rg.nHeight : 0;
    const BYTE* mask = pic.ppMask[std::size_t(m_nFrame)].data();
    const BYTE* color = pic.ppColor[std::size_t(m_nFrame)].data();
    for (int r = 0; r < rg.nHeight; ++r) {
        BYTE* d = rg.pData.get() + std::size_t(r) * std::size_t(rg.nWidth) * 4;
        const std::size_t row = std::size_t(r + oy) * std::size_t(s);
        for (int c = 0; c < rg.nWidth; ++c, d += 4) {
            const std::size_t i = row + std::size_t(c + ox);
            d[0] = color[i * 3];
            d[1] = color[i * 3 + 1];
            d[2] = color[i * 3 + 2];
            d[3] = mask[i];
        }
    }
    StampDab();
    m_pRegion.reset();
    // Advanced only after a stamped dab, so one wholly outside the image uses up no frame.
    ++g_nPictureFrame();
}

CPhotoBrushTool::CPhotoBrushTool() : CWriteBackStrokeTool(TOOL_PHOTO_BRUSH, UNDO_EFFECT_BRUSH, kPhotoCursor) {}

std::unique_ptr<CStrokeEngine> CPhotoBrushTool::CreateEngine() { return std::make_unique<CPhotoBrushStroke>(); }

void CPhotoBrushTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    if (!ThePictureBrush().HasPicture()) {
        if (view)
            view->SetStatusMessage(kNoPicture);
        return;
    }
    CWriteBackStrokeTool::OnLButtonDown(view, nFlags, point);
}
