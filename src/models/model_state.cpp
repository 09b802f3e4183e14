/*
 * Keeps one ModelState, built on first use, behind accessors that return references into it.
 */
#include "models/model_state.h"

namespace {

ModelState& State()
{
    static ModelState state;
    return state;
}

} // namespace

ColorMixerState& TheColorMixer() { return State().colorMixer; }
PictureBrushState& ThePictureBrush() { return State().pictureBrush; }
BrushLibrary& TheBrushLibrary() { return State().brushLibrary; }

// The copy is taken before the reset; assigning in place keeps references obtained earlier valid.
ScopedModelState::ScopedModelState() : m_saved(State()) { State() = ModelState{}; }

ScopedModelState::~ScopedModelState() { State() = m_saved; }

ModelState* ScopedModelState::operator->() { return &State(); }
