/*
 * Sets up and lays the strokes of the pencil, brush and eraser on top of the shared stroke engine.
 * Begin runs the base class first, then takes the dab and the panel's options, sets the flags,
 * clamps the settings and lays the first dab. Each Dab gets a region, fills it with colour, stamps
 * it and drops it. Panel options and the pattern are read once in Begin, so changing them affects
 * the next stroke, while the colours and the mix ratio are read again at each dab.
 */
#include "tools/brush_tools.h"

#include <cmath>
#include <optional>

#include "image/global_colors.h"
#include "image/paint_image.h"
#include "models/brush_library.h"
#include "models/color_mixer_state.h"
#include "tools/tool_options.h"

namespace {

// History codes and cursors of the three tools.
constexpr int kPencilCursor = 147, kBrushCursor = 387, kEraserCursor = 150;

// A panel's opacity, spacing and blend mode (the eraser has no mode).
struct StrokeOptions {
    ToolOptionId opacity;
    ToolOptionId space;
    // Empty for a tool without a blend mode, which then paints with mode 0.
    std::optional<ToolOptionId> mode;
};
constexpr StrokeOptions kPencilOptions{{"Pencil", "Opacity"}, {"Pencil", "Space"}, ToolOptionId{"Pencil", "Mode"}};
constexpr StrokeOptions kBrushOptions{
    {"Paint Brush", "Opacity"}, {"Paint Brush", "Space"}, ToolOptionId{"Paint Brush", "P Mode"}};
constexpr StrokeOptions kEraserOptions{{"Eraser", "Opacity"}, {"Eraser", "Space"}, std::nullopt};

// Opacity, spacing and mode as a panel gives them (percent, percent, mode).
void ReadStrokeOptions(CStrokeEngine& e, const StrokeOptions& ids)
{
    const ToolOptionValues& options = CurrentToolOptions();
    // Multiplying first matters in whole numbers: 50 percent gives 12750 / 100 = 127, while
    // dividing first would give 0 for anything under 100. Nothing is range checked here; each
    // Begin calls ClampSettings afterwards.
    e.m_nOpacity = options.GetValue(ids.opacity) * 255 / 100;
    e.m_dSpacing = options.GetValue(ids.space) / 100.0;
    e.m_nBlendMode = ids.mode ? options.GetValue(*ids.mode) : 0;
}

bool PaletteImage() { return g_nImageColors() <= 256; }

// Refreshes the matched colours that the pencil and eraser use on images of 256 colours or fewer.
// An image without a palette table passes an empty one. It must run before the first Dab, which
// reads the result.
void TakeMatchedColors(const CPaintImage* image)
{
    if (image && !image->m_paletteTable.empty())
        RefreshMatchedColors(image->m_paletteTable.data(), int(image->m_paletteTable.size()));
    else
        RefreshMatchedColors(nullptr, 0);
}

void TakePattern(std::shared_ptr<const std::vector<BYTE>>& pattern, int& width, int& height)
{
    const ColorMixerState& mixer = TheColorMixer();
    if (mixer.HasPattern()) {
        // The stroke shares ownership, so the pattern's pixels stay alive until it lets go of
        // them. Width and height are taken in the same step because they describe this buffer.
        pattern = mixer.m_pPattern;
        width = mixer.m_nPatternWidth;
        height = mixer.m_nPatternHeight;
    } else {
        // Clears what an earlier Begin may have left, so the fill gets a null pattern.
        pattern.reset();
        width = height = 0;
    }
}

} // namespace

// ------------------------------------------------------------------ pencil

void CPencilStroke::Begin(UINT nFlags, double x, double y)
{
    CStrokeEngine::Begin(nFlags, x, y);
    TakeDab(TheBrushLibrary());
    ReadStrokeOptions(*this, kPencilOptions);
    m_bTransparent = 0;
    m_bIncremental = 0;
    // Needs the dab's width, so it follows TakeDab: width 3 is hard, width 4 is soft.
    m_bHardDab = m_nDabWidth < 4;
    ClampSettings();
    TakeMatchedColors(m_pImage);
    TakePattern(m_pPattern, m_nPatternWidth, m_nPatternHeight);
    Dab();
}

void CPencilStroke::Dab()
{
    const COLORREF color = PaletteImage() ? g_crForegroundMatched() : g_crForeground();
    if (!GetDabRegion())
        return;
    FillRegion(color, m_pPattern.get(), m_nPatternWidth, m_nPatternHeight, TheColorMixer().m_nMixRatio);
    StampDab();
    // The region belongs to one dab only and is dropped once stamped.
    m_pRegion.reset();
}

// ------------------------------------------------------------------ brush

int CBrushStroke::FadeFlow(double p, double length)
{
    // Written as a negation so that a length that is not a number also means no fade.
    if (!(length > 0))
        return 255;
    const double q = p / length;
    // Full flow at the start, 63 halfway and 1 at the full length. Soon after that it truncates to
    // 0, and Dab then lays nothing.
    return static_cast<int>(255.0 * std::exp(-5.541 * q * q));
}

void CBrushStroke::Begin(UINT nFlags, double x, double y)
{
    CStrokeEngine::Begin(nFlags, x, y);
    TakeDab(TheBrushLibrary());
    ReadStrokeOptions(*this, kBrushOptions);
    const ToolOptionValues& options = CurrentToolOptions();
    m_bFade = static_cast<BYTE>(options.GetValue({"Paint Brush", "Fade"}));
    // The panel value counts tens of pixels: 20 fades over 200 pixels.
    m_dFadeLength = options.GetValue({"Paint Brush", "Pressure"}) * 10.0;
    m_bTransparent = 0;
    m_bIncremental = 0;
    m_bHardDab = 0;
    // Dab feeds m_dPixelDistance to FadeFlow, so the distance along the stroke has to be tracked.
    m_bTrackPixelDistance = true;
    ClampSettings();
    TakePattern(m_pPattern, m_nPatternWidth, m_nPatternHeight);
    Dab();
}

void CBrushStroke::Dab()
{
    if (!GetDabRegion())
        return;
    const int flow = m_bFade ? FadeFlow(m_dPixelDistance, m_dFadeLength) : 255;
    if (flow > 0) {
        m_nFlow = flow;
        // Unlike the pencil, the brush takes the plain foreground colour on palette images too,
        // which is why its Begin refreshes no matched colours.
        FillRegion(g_crForeground(), m_pPattern.get(), m_nPatternWidth, m_nPatternHeight, TheColorMixer().m_nMixRatio);
        StampDab();
    }
    // Runs for a faded-out dab as well, so its unused region does not linger.
    m_pRegion.reset();
}

// ------------------------------------------------------------------ eraser

void CEraserStroke::Begin(UINT nFlags, double x, double y)
{
    CStrokeEngine::Begin(nFlags, x, y);
    TakeDab(TheBrushLibrary());
    ReadStrokeOptions(*this, kEraserOptions);
    m_bTransparent = CurrentToolOptions().GetValue({"Eraser", "Hard"}) != 0;
    m_bIncremental = 0;
    m_bHardDab = m_nDabWidth < 4;
    ClampSettings();
    TakeMatchedColors(m_pImage);
    Dab();
}

void CEraserStroke::Dab()
{
    const COLORREF color = PaletteImage() ? g_crBackgroundMatched() : g_crBackground();
    if (!GetDabRegion())
        return;
    // No pattern and a mix ratio of 0: the eraser lays the plain background colour.
    FillRegion(color, nullptr, 0, 0, 0);
    StampDab();
    m_pRegion.reset();
}

// ------------------------------------------------------------------ tools

CPencilTool::CPencilTool() : CStrokeTool(TOOL_PENCIL, UNDO_PENCIL, kPencilCursor) {}
// Hands the caller sole ownership of a new engine, so no stroke settings carry over from an
// earlier one.
std::unique_ptr<CStrokeEngine> CPencilTool::CreateEngine() { return std::make_unique<CPencilStroke>(); }

CBrushTool::CBrushTool() : CStrokeTool(TOOL_BRUSH, UNDO_BRUSH, kBrushCursor) {}
std::unique_ptr<CStrokeEngine> CBrushTool::CreateEngine() { return std::make_unique<CBrushStroke>(); }

CEraserTool::CEraserTool() : CStrokeTool(TOOL_ERASER, UNDO_ERASER, kEraserCursor) {}
std::unique_ptr<CStrokeEngine> CEraserTool::CreateEngine() { return std::make_unique<CEraserStroke>(); }
