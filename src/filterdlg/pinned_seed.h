// The filter call of a dialog whose effect seeds itself from the clock: the
// preview renders with the seed of the dialog's opening, so the same values
// show the same picture; the apply after OK is seeded as always.
#pragma once

#include <optional>

#include "filters/filter_descriptors.h"
#include "filters/preview_seed.h"

inline filters::FilterFunction PreviewWithPinnedSeed(const filters::FilterDescriptor& desc)
{
    const std::uint32_t seed = filters::ClockSeed();
    return [&desc, seed](CPaintImage& image, Bitmap* dst, Bitmap* src, int x, int y, int w, int h,
                         const double* values, BOOL apply) {
        std::optional<filters::ScopedClockSeed> pin;
        if (!apply)
            pin.emplace(seed);
        desc.call(image, dst, src, x, y, w, h, values, apply);
    };
}
