/*
 * Runs a caller's row mapper, or three lookup tables wrapped as one, over the area that
 * BeginFilterPass works out for a preview or an apply, and does nothing when that area is empty.
 */
#include "filters/adjust_map.h"

#include "filters/curve_model.h"

namespace filters {

void MapPixels(CPaintImage& image, Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
               BOOL bApply, const RowMapper& map)
{
    const FilterPass pass = BeginFilterPass(image, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (pass.IsEmpty())
        return;
    ApplyRowMapper(pass, map);
}

void MapThroughTables(CPaintImage& image, Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth,
                      int nHeight, BOOL bApply, const std::array<std::uint8_t, 256>& red,
                      const std::array<std::uint8_t, 256>& green, const std::array<std::uint8_t, 256>& blue)
{
    // The tables are captured by reference, so the mapper must not be kept beyond this call.
    MapPixels(image, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply,
              [&](BYTE* bgr, int n) { MapPixelsRgb(bgr, n, red, green, blue); });
}

} // namespace filters
