#include "image/file_helpers.h"

std::vector<std::uint8_t> CopyGlobalHandle(const std::vector<std::uint8_t>& source)
{
    return source;
}
