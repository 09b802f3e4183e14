// The one clamp of an integer channel value into 0..255.
#pragma once

#include <cstdint>

inline std::uint8_t ClampToByte(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
