// What the painting tools take from the colour mixer: its pattern (RGB, 3
// bytes a pixel, row-major) and the mix ratio. The mixer page fills it when
// the user picks a pattern; until then there is none.
#pragma once

#include <memory>
#include <vector>

#include "platform/wintypes.h"

struct ColorMixerState {
    std::shared_ptr<const std::vector<BYTE>> m_pPattern; // null: no pattern
    int m_nPatternWidth = 0;
    int m_nPatternHeight = 0;
    int m_nMixRatio = 0; // percent, 0..100

    bool HasPattern() const
    {
        return m_pPattern && m_nPatternWidth > 0 && m_nPatternHeight > 0 &&
               m_pPattern->size() >= std::size_t(m_nPatternWidth) * std::size_t(m_nPatternHeight) * 3;
    }
};

// The one the program uses lives in the application state (image/app_state).
ColorMixerState& TheColorMixer();
