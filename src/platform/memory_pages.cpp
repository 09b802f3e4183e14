/*
 * Rounds address ranges to whole pages and zeroes memory, dropping the whole pages of large blocks
 * with madvise and writing just the rest.
 */
#include "platform/memory_pages.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr std::size_t kHandBackFrom = std::size_t(128) << 10;
} // namespace

PageSpan WholePagesWithin(const void* from, const void* to) noexcept
{
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto a = reinterpret_cast<std::uintptr_t>(from), b = reinterpret_cast<std::uintptr_t>(to);
    // Inward on both sides: with 4096-byte pages, 5000 to 13000 gives 8192 to 12288.
    return {(a + page - 1) / page * page, b / page * page};
}

void ClearLeavingPagesUnmapped(void* p, std::size_t n) noexcept
{
    auto* bytes = static_cast<std::uint8_t*>(p);
    // A smaller block has few whole pages: cleared in place.
    if (n < kHandBackFrom) {
        std::memset(bytes, 0, n);
        return;
    }
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(bytes);
    const auto [first, last] = WholePagesWithin(bytes, bytes + n);
    std::memset(bytes, 0, first - at);
    std::memset(reinterpret_cast<std::uint8_t*>(last), 0, at + n - last);
    // Private anonymous pages read as zeros after MADV_DONTNEED; a file mapping would show the
    // file's bytes again, so p must not lie in one. If the call is refused, the pages are written
    // instead.
    if (madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0)
        std::memset(reinterpret_cast<void*>(first), 0, last - first);
}
