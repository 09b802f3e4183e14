#include "view/ruler_math.h"

namespace ruler_math {

Spacing TickSpacing(int W)
{
    Spacing sp;
    if (W <= 0)
        return sp; // a fit zoom below 0.1: nothing to mark, and no endless tick pass
    if (W > 330) {
        // Beyond the largest zoom steps: one tick per image pixel, as at 2x to 33x.
        sp.s = float(W) / 10.0f;
        sp.fine = true;
        return sp;
    }
    float s = float(W) / 100.0f;
    bool fine = false;
    if (s < 3.3f && !(s < 0.2f)) {
        s = s * 10.0f;
        fine = true;
    }
    if (s <= 0.2f) {
        s = s * 100.0f;
        fine = false;
    }
    sp.s = s;
    sp.fine = fine;
    return sp;
}

bool TickLabel(const Spacing& sp, int k, int* value)
{
    const float s = sp.s;
    int every = 0;
    int scale = 1;
    if (sp.fine) {
        if (s >= 2.0f && s < 3.0f)
            every = 50;
        else if (s >= 3.0f && s < 10.0f)
            every = 10;
        else if (s >= 10.0f)
            every = 5;
    } else if (s < 20.0f) {
        every = 10;
        scale = 10;
    }
    if (every == 0 || k % every != 0)
        return false;
    *value = k * scale;
    return true;
}

int TickEnd(float zoom, int k)
{
    static const int kShort[10] = {7, 1, 1, 1, 1, 4, 1, 1, 1, 1};
    static const int kLong[10] = {16, 1, 1, 1, 1, 3, 1, 1, 1, 1};
    const int i = ((k % 10) + 10) % 10;
    return zoom <= 0.5f ? 16 - kShort[i] : 12 - kLong[i];
}

} // namespace ruler_math
