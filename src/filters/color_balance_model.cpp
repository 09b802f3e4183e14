/*
 * Computes a colour balance in two stages. The constructor fills fixed transfer curves,
 * BuildLookupTables scales them by the current levels into one table per channel, and MapRow sends
 * pixels through those tables. Tables are a snapshot, so they have to be built again after
 * SetLevel or ResetLevels.
 */
#include "filters/color_balance_model.h"

#include <algorithm>

#include "image/color_models.h"

namespace filters {

ColorBalanceModel::ColorBalanceModel()
{
    for (int i = 0; i < 256; ++i) {
        const double a = 1.075 - 1.0 / (i / 16.0 + 1.0);
        // The midtone curve is a parabola: 0 at level 0 and 0.667 at its peak, level 127.
        const double d = (i - 127.0) / 127.0;
        const double b = 0.667 * (1.0 - d * d);
        m_dHighlightsAdd[i] = a;
        m_dShadowsSub[255 - i] = a;
        m_dMidtonesAdd[i] = m_dMidtonesSub[i] = b;
        m_dShadowsAdd[i] = m_dHighlightsSub[i] = b;
    }
}

void ColorBalanceModel::SetLevel(int range, int axis, int level)
{
    if (range < 0 || range > 2 || axis < 0 || axis > 2)
        return;
    m_nLevel[range][axis] = std::clamp(level, -100, 100);
}

void ColorBalanceModel::ResetLevels()
{
    for (auto& r : m_nLevel)
        for (int& l : r)
            l = 0;
}

ColorBalanceModel::Tables ColorBalanceModel::BuildLookupTables() const
{
    Tables tables{};
    for (int c = 0; c < 3; ++c) {
        const double* shadows = m_nLevel[0][c] > 0 ? m_dShadowsAdd : m_dShadowsSub;
        const double* midtones = m_nLevel[1][c] > 0 ? m_dMidtonesAdd : m_dMidtonesSub;
        const double* highlights = m_nLevel[2][c] > 0 ? m_dHighlightsAdd : m_dHighlightsSub;
        const double* transfer[3] = {shadows, midtones, highlights};
        for (int n = 0; n < 256; ++n) {
            int v = n;
            for (int r = 0; r < 3; ++r) {
                // Each range reads its curve at the value left by the range before, so order
                // matters and the clamp keeps the index valid. With only midtones at 100, 127
                // gains 66 (66.7 truncated) and becomes 193.
                v = v + static_cast<int>(m_nLevel[r][c] * transfer[r][v]);
                v = std::clamp(v, 0, 255);
            }
            tables[static_cast<std::size_t>(c)][static_cast<std::size_t>(n)] = v;
        }
    }
    return tables;
}

void ColorBalanceModel::MapRow(const Tables& tables, std::uint8_t* bgr, int n) const
{
    for (int i = 0; i < n; ++i, bgr += 3) {
        const int R = bgr[2], G = bgr[1], B = bgr[0];
        int r = tables[0][static_cast<std::size_t>(R)];
        int g = tables[1][static_cast<std::size_t>(G)];
        int b = tables[2][static_cast<std::size_t>(B)];
        if (m_bPreserveLuminosity) {
            RgbToHsl(&r, &g, &b); // r: hue, g: lightness, b: saturation
            // The lightness comes from the pixel before mapping; only hue and saturation are kept
            // from the tables.
            g = RgbLightness(R, G, B);
            HslToRgb(&r, &g, &b);
        }
        bgr[0] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
        bgr[1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
        bgr[2] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
    }
}

} // namespace filters
