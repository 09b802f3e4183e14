// The pixel pass of the dialogs that map pixels themselves (curves, colour
// balance): preview renders the window from the source into the preview
// (blended through the selection mask while a floating selection exists);
// apply maps the floating selection in place, or the source into the
// displayed image. The caller merges afterwards.
#pragma once

#include <array>
#include <cstdint>

#include "filters/filter_support.h"

class CPaintImage;

namespace filters {

void MapPixels(CPaintImage& image, Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
               BOOL bApply, const RowMapper& map);

void MapThroughTables(CPaintImage& image, Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth,
                      int nHeight, BOOL bApply, const std::array<std::uint8_t, 256>& red,
                      const std::array<std::uint8_t, 256>& green, const std::array<std::uint8_t, 256>& blue);

} // namespace filters
