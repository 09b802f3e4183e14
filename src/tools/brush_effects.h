// The effect images of the effect brushes: pure functions of the work image
// (R, G, B rows), the effect kind and its values. The stroke reveals them.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

enum EffectKind : int {
    EFFECT_NONE = -1,
    EFFECT_GREY = 6,
    EFFECT_GLASS_TILE = 7,
    EFFECT_ROW_SHIFT = 9,
    EFFECT_SCATTER = 11,
    EFFECT_PIXELATE = 13,
    EFFECT_CANVAS = 18,
    EFFECT_NOISE = 19,
    EFFECT_TILES = 22,
    EFFECT_COLORIZE = 23,
    EFFECT_DARK_MEDIAN = 24,
    EFFECT_FIBRES = 25,
    EFFECT_OLD_PHOTO = 26,
};

struct EffectParams {
    int size = 16;              // glass tile, row shift, scatter, pixelate, tiles
    int intensity = 16;         // noise, old photo
    COLORREF foreground = 0;    // colorize
    std::uint32_t timeSeed = 0; // row shift, scatter, fibres
};

// One of the twelve kinds.
bool IsEffectKind(int kind);
// Fills out (w x h x 3) from work by the effect of kind; false, with out
// untouched, for any other kind.
bool ComputeBrushEffect(int kind, const BYTE* work, int w, int h, const EffectParams& params, BYTE* out);

// The 128 x 128 canvas texture of signed offsets (-75..75), row-major.
const signed char* CanvasTexture();
