// How much of a block the system holds in memory, for the tests that bound
// what a picture or its mask costs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include <fcntl.h>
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

// Pages of the n bytes at p that this process has in its page tables: of a
// file's mapping, the pages it read (mincore tells the system's cache
// instead, which holds a file just written whole). -1 when the system
// cannot tell.
inline long MappedPages(const void* p, std::size_t n)
{
    const std::uintptr_t page = PageSize();
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(p) / page;
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(p) + n + page - 1) / page;
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::uint64_t entries[512];
    long present = 0;
    for (std::uintptr_t at = first; at < last && present >= 0;) {
        const std::size_t count = std::min<std::size_t>(std::size(entries), last - at);
        if (::pread(fd, entries, count * sizeof entries[0], off_t(at * sizeof entries[0])) !=
            ssize_t(count * sizeof entries[0])) {
            present = -1;
            break;
        }
        for (std::size_t i = 0; i < count; ++i)
            present += (entries[i] >> 63) & 1; // present in memory
        at += count;
    }
    ::close(fd);
    return present;
}

} // namespace test_memory
