// Whole pages of memory blocks: finding them, and handing them back.
#pragma once

#include <cstddef>
#include <cstdint>

// The whole pages inside [from, to): first to last, empty when first >= last.
struct PageSpan {
    std::uintptr_t first = 0, last = 0;
};
PageSpan WholePagesWithin(const void* from, const void* to) noexcept;

// Sets n bytes at p to zero. The whole pages of a large block are handed
// back to the system instead of written, so they come back as zero pages
// mapped in only when touched: a block mostly left zero costs no memory.
void ClearLeavingPagesUnmapped(void* p, std::size_t n) noexcept;
