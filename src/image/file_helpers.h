// Small file helpers shared by the image load, the view's file drop and the
// clipboard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_name.h" // GetFileExtension

// A copy of a clipboard block. Blocks are plain byte vectors here; an empty
// block copies to an empty one.
std::vector<std::uint8_t> CopyGlobalHandle(const std::vector<std::uint8_t>& source);
