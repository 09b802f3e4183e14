// The base of the brush-stroke engines: a work copy of the image, the walk
// along the pointer's path in steps of the brush spacing, the dab masks
// (hard or shifted by a fifth of a pixel), stroke-wide or per-dab coverage
// and compositing in one of the sixteen blend modes, into the image or into
// a floating selection.
#pragma once

#include <memory>
#include <vector>

#include "image/pixel_buffer.h"
#include "platform/wintypes.h"

class CPaintImage;
class ToolHost;
class BrushLibrary;

class CStrokeEngine {
public:
    CStrokeEngine();
    virtual ~CStrokeEngine();
    CStrokeEngine(const CStrokeEngine&) = delete;
    CStrokeEngine& operator=(const CStrokeEngine&) = delete;

    // Allocates the work copy, the coverage and the floating copy. Throws
    // std::bad_alloc; a tool calls it before it records its undo step.
    void AllocateBuffers();
    // Base: buffers (when not allocated yet) and the start point. Engines
    // read their settings, clamp them (ClampSettings) and paint the first dab.
    virtual void Begin(UINT nFlags, double x, double y);
    // The dab rectangle around the current point, clipped to the image; null
    // when it is empty, std::bad_alloc without room for it. Kept in m_pRegion.
    virtual PixelBuffer* GetDabRegion();
    virtual void StampDab();
    virtual const BYTE* GetDabMask();
    virtual const BYTE* BuildHardDabMask(const BYTE* source);
    virtual const BYTE* BuildSubpixelDabMask(const BYTE* source, double x, double y);
    virtual void ApplyDab(const BYTE* mask);
    virtual void ApplyDabMask(const BYTE* mask);
    // mask points at the mask pixel of the region's first pixel; rows are m_nMaskWidth apart.
    virtual void MaskRegion(const BYTE* mask);
    static void MultiplyAlphaRow(BYTE* pixels, const BYTE* mask, int factor, int count, int bytesPerPixel);
    virtual void Composite();
    virtual void AccumulateDab(const BYTE* mask);
    virtual void AccumulateCoverage(const BYTE* mask);
    void AccumulateRow(BYTE* coverage, const BYTE* mask, int count, int stride);
    virtual void CoverageToRegion();

    // The spacing walk from the last point to the current one, one Dab per step.
    void Motion();
    // One dab at the current point: fill the region, StampDab, free the region.
    virtual void Dab() {}

    // Takes the library's current dab for the whole stroke.
    void TakeDab(const BrushLibrary& library);
    // Holds the settings to what the pixel arithmetic needs (outside input).
    void ClampSettings();
    // Fills the region with a colour (R, G, B, 255) and mixes the colour
    // mixer's pattern in by ratio (percent), tiled from the image's origin.
    void FillRegion(COLORREF color, const std::vector<BYTE>* pattern, int patternWidth, int patternHeight,
                    int mixRatio);

    // Frees the buffers (the tool does this at button-up).
    void FreeBuffers();
    bool HasBuffers() const { return !m_pWork.empty(); }

    // ---- fields
    std::vector<BYTE> m_pWork;      // RGB, image size
    std::vector<BYTE> m_pFloatCopy; // RGB, floating size (only with a floating selection)
    std::vector<BYTE> m_pCoverage;  // image size
    CPaintImage* m_pImage = nullptr;
    int m_nDabWidth = 0;
    int m_nDabHeight = 0;
    const BYTE* m_pDabMask = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nStride = 0;
    std::vector<BYTE> m_pBlend; // RGBA of the region, used inside Composite
    double m_dCurX = 0, m_dCurY = 0;
    double m_dLastX = 0, m_dLastY = 0;
    double m_dDistance = 0;
    double m_dPixelDistance = 0;
    std::unique_ptr<PixelBuffer> m_pRegion;
    BYTE m_bTransparent = 0;
    BYTE m_bHardDab = 0;
    BYTE m_bIncremental = 0;
    int m_nBlendMode = 0;
    int m_nOpacity = 255;
    double m_dSpacing = 0.2;
    int m_nFlow = 255;
    int m_nRegionDabWidth = 0;
    int m_nRegionDabHeight = 0;
    int m_nMaskWidth = 0;
    int m_nMaskHeight = 0;

    // Where the engine reads the brush (axes and texture) and repaints; the tool sets them.
    const BrushLibrary* m_pLibrary = nullptr;
    ToolHost* m_pHost = nullptr;
    // The walk advances m_dPixelDistance (the brush's fade).
    bool m_bTrackPixelDistance = false;
    // The move panel's opacity (percent) as Composite last read it.
    int m_nMoveOpacity = 100;

    // Smallest spacing a stroke uses: 1 % of the dab.
    static constexpr double kMinSpacing = 0.01;

private:
    std::shared_ptr<const std::vector<BYTE>> m_dab; // keeps m_pDabMask alive
    // Region pixel (0, 0) as a mask offset.
    void MaskOffset(int& skipX, int& skipY) const;
};

// The 3 x 3 kernel (256ths) of sub-pixel phase (yPhase, xPhase), each 0..4.
const BYTE* SubpixelKernel(int yPhase, int xPhase);
