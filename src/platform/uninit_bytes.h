// Byte vectors whose resize leaves the new bytes uninitialised, for buffers
// the caller fills completely: clearing a large block first costs as much as
// the copy that follows. Large blocks come from PixelAllocator (huge pages).
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "platform/bitmap.h"

template <class T>
struct UninitAllocator : PixelAllocator<T> {
    template <class U>
    struct rebind {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <class U>
    UninitAllocator(const UninitAllocator<U>&) noexcept {}
    // Value-less construction default-initialises, as PixelAllocator's does.
};

using UninitBytes = std::vector<std::uint8_t, UninitAllocator<std::uint8_t>>;
