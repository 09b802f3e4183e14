// The colour balance dialog's model: nine levels (three tonal ranges by
// three colour axes, -100..100), the six transfer curves they scale, the
// three tables they make, and the pixel map that can keep each pixel's
// lightness.
#pragma once

#include <array>
#include <cstdint>

namespace filters {

class ColorBalanceModel {
public:
    enum Range { Shadows = 0, Midtones = 1, Highlights = 2 };

    ColorBalanceModel();

    // Levels outside -100..100 are cut to it.
    void SetLevel(int range, int axis, int level);
    int Level(int range, int axis) const { return m_nLevel[range][axis]; }
    void ResetLevels();
    bool m_bPreserveLuminosity = false;

    using Tables = std::array<std::array<int, 256>, 3>; // red, green, blue
    Tables BuildLookupTables() const;
    // Maps n BGR pixels in place.
    void MapRow(const Tables& tables, std::uint8_t* bgr, int n) const;

    double m_dHighlightsAdd[256], m_dMidtonesAdd[256], m_dShadowsAdd[256];
    double m_dHighlightsSub[256], m_dMidtonesSub[256], m_dShadowsSub[256];

private:
    int m_nLevel[3][3] = {};
};

} // namespace filters
