// The descriptors of the effect dialogs: the ones the Filter menu opens
// (noise, motion blur, scatter, pixel shift, paper pieces, channel shift,
// fibres, user-defined filter) and the ones no command opens (bump map,
// de-interlace, film grain, intensity, texture fill, oilify, pixelate, shade,
// smooth), which carry command id 0.
#pragma once

#include <span>
#include <string_view>

#include "filters/filter_descriptors.h"

namespace filters {

// The effects the menus open; part of FilterDescriptors().
std::span<const FilterDescriptor> EffectFilterDescriptors();
// The dialogs without a command, by class name; nullptr for any other name.
const FilterDescriptor* FindUnopenedFilterDescriptor(std::string_view dialogClass);
std::span<const FilterDescriptor> UnopenedFilterDescriptors();

// The user-defined filter's values: 25 weights (row by row), then the scale
// and the offset.
constexpr int kUserFilterScale = 25;
constexpr int kUserFilterOffset = 26;

} // namespace filters
