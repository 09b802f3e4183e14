// How much of a block the system holds in memory, for the tests that bound
// what a picture or its mask costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/memory_pages.h"

namespace test_memory {

inline std::size_t PageSize() { return std::size_t(sysconf(_SC_PAGESIZE)); }

// Whole pages of the n bytes at p that are in memory; -1 when the system
// cannot tell.
inline int ResidentPages(const void* p, std::size_t n)
{
    const std::uintptr_t page = PageSize();
    const auto [first, last] = WholePagesWithin(p, static_cast<const std::uint8_t*>(p) + n);
    if (last <= first)
        return 0;
    std::vector<unsigned char> in((last - first) / page);
    if (mincore(reinterpret_cast<void*>(first), last - first, in.data()) != 0)
        return -1;
    int resident = 0;
    for (unsigned char c : in)
        resident += c & 1;
    return resident;
}

} // namespace test_memory
