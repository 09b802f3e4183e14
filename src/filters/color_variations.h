// The colour correction by variations: per measure (hue, saturation, value
// level of a pixel) tables of red, green, blue shifts and a saturation
// spread; steps are spread over a tonal range by a smooth weight curve;
// thumbnails preview the correction, and the applied form writes it into the
// image or its floating selection. Also the dialog's computed layout.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "platform/wintypes.h"

class CPaintImage;

namespace filters {

enum VariationKind { VK_SOURCE = 0, VK_CURRENT = 1, VK_HUE = 2, VK_SATURATION = 4, VK_VALUE = 8 };

// The spread step on working values p judged on q (see the model).
void SpreadStep(int* p, const int* q, int d);

class ColorVariations {
public:
    ColorVariations();

    // The source (the floating selection when there is one, else the
    // displayed image) sampled into the thumbnail source.
    void SampleSource(const CPaintImage& image);

    void BuildWeightTable(int* table) const;
    void ApplyVariation(int kind, int step);
    void ClearShifts();
    void RenderThumbnail(Bitmap& bitmap, int kind, int step) const;
    // Rebuilds the weights, then renders the 15 thumbnails by position.
    void RenderVariations();
    // The applied form into the image's floating bitmap or displayed bitmap.
    void ApplyToImage(CPaintImage& image) const;
    // The applied form of one row of w pixels (BGR), in place.
    void CorrectRow(BYTE* row, int w) const;

    int m_nAmount = 5;
    int m_nRange = 0;
    int m_nSelectBy = 2;
    BOOL m_bTouched[3] = {FALSE, FALSE, FALSE};
    static constexpr std::uint8_t m_byRangeLimit[3] = {32, 224, 225};
    int m_nRedShift[3][256], m_nGreenShift[3][256], m_nBlueShift[3][256], m_nSatShift[3][256];
    int m_nWeight[256] = {};
    int m_nSrcWidth = 0, m_nSrcHeight = 0;
    int m_nThumbWidth = 0, m_nThumbHeight = 0;
    std::vector<std::uint8_t> m_pThumbRGB;
    std::vector<double> m_pThumbHSV;
    std::vector<std::uint8_t> m_pThumbMask; // empty without a floating selection
    std::array<Bitmap, 15> m_bmpThumb;

    // The kind and step of each thumbnail position.
    struct Place {
        int kind, step;
    };
    static const Place kPlaces[15];
};

// Where everything goes for a thumbnail size.
struct ColorCorrectionLayout {
    int g, A, B, C, hc, T, y1, y2, y3;
    CRect thumb[15];
    CSize window; // outer size
};
ColorCorrectionLayout ComputeColorCorrectionLayout(int tw, int th);
// The position whose place contains (x, y), in the order the dialog tests
// them (current-result places never); -1 for none.
int ColorCorrectionHit(const ColorCorrectionLayout& layout, int x, int y);

} // namespace filters
