/*
 * Provides one shared ColorMixerState, created at the first call.
 */
#include "models/color_mixer_state.h"

ColorMixerState& TheColorMixer()
{
    static ColorMixerState mixer;
    return mixer;
}
