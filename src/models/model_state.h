// What the brush, colour-mixer and picture-brush models share between the
// panels and tools: the loaded brush set with its current dab, the mixer and
// the picture brush. One object owns it, so a test starts from the defaults
// and leaves nothing behind (ScopedModelState).
#pragma once

#include "models/brush_library.h"
#include "models/color_mixer_state.h"
#include "models/picture_brush.h"

struct ModelState {
    ColorMixerState colorMixer;
    PictureBrushState pictureBrush;
    // The loaded brush set, the current dab, the curve, the blur and the texture.
    BrushLibrary brushLibrary;
};

// Saves the state, starts from the defaults and puts the saved state back
// when it ends.
class ScopedModelState {
public:
    ScopedModelState();
    ~ScopedModelState();
    ScopedModelState(const ScopedModelState&) = delete;
    ScopedModelState& operator=(const ScopedModelState&) = delete;

    ModelState* operator->();

private:
    ModelState m_saved;
};
