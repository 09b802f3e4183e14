// Drawing typed text into coverage samples: black glyphs on white at f times
// the size, without the font's own anti-aliasing, so that a sample is either
// covered or not. Text tools turn the samples into mask weights.
#pragma once

#include <string>

#include "image/text_mask.h"

struct TextStyle {
    std::string face;      // a face the font mapper may substitute
    int nSize = 12;        // cell height in pixels
    bool bBold = false;    // weight 700 instead of 400
    bool bItalic = false;
    bool bUnderline = false;
    bool bStrikeOut = false;
    bool bAntialias = true; // drawn at three times the size, averaged later
};

// The text's pieces (split at line feeds, empty pieces dropped) one line
// height apart; each piece is measured with its carriage return. No samples
// (width 0) for a text without pieces.
TextSamples RenderTextSamples(const TextStyle& style, const std::string& text);
