// A selection mask: one byte per pixel (0 unselected .. 255 selected) of a
// width x height area, owned, zero-filled when allocated. It reads like the
// raw array it replaces (indexing, pointer arithmetic, null tests) but keeps
// its own size, so nothing can pair it with the wrong dimensions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "platform/memory_pages.h"
#include "platform/wintypes.h"

class Mask {
public:
    Mask() = default;
    Mask(Mask&&) noexcept = default;
    Mask& operator=(Mask&&) noexcept = default;
    Mask(const Mask&) = delete;
    Mask& operator=(const Mask&) = delete;

    // A zero-filled mask of width x height (at least one byte, so an empty
    // image still has a mask to point at).
    void Allocate(int width, int height)
    {
        const int w = std::max(0, width), h = std::max(0, height);
        const std::size_t n = std::max<std::size_t>(1, std::size_t(w) * std::size_t(h));
        // Made before anything changes: refused, the mask stays as it was.
        // Its pages are mapped in only where something is selected: an
        // empty mask of a large picture costs no memory.
        std::unique_ptr<BYTE[]> bytes(new BYTE[n]);
        ClearLeavingPagesUnmapped(bytes.get(), n);
        m_data = std::move(bytes);
        m_nWidth = w;
        m_nHeight = h;
    }
    // Allocates width x height and copies as many bytes of data as fit.
    void Assign(const BYTE* data, std::size_t count, int width, int height)
    {
        Allocate(width, height);
        std::copy_n(data, std::min(count, Size()), m_data.get());
    }
    // Allocates width x height with every byte value.
    void Allocate(int width, int height, BYTE value)
    {
        Allocate(width, height);
        std::fill_n(m_data.get(), Size(), value);
    }
    // Every byte 0, its whole pages handed back rather than written or
    // read: a page read maps memory in on some systems, and one written
    // keeps it, so an emptied mask of a large picture costs none.
    void Clear() noexcept
    {
        if (m_data)
            ClearLeavingPagesUnmapped(m_data.get(), Size());
    }
    // Takes the shape width x height when that holds as many bytes as it
    // has (a quarter turn's), keeping its block; false, unchanged, else.
    bool Reshape(int width, int height) noexcept
    {
        if (!m_data || width < 0 || height < 0 || std::size_t(width) * std::size_t(height) != Size())
            return false;
        m_nWidth = width;
        m_nHeight = height;
        return true;
    }
    void Free()
    {
        m_data.reset();
        m_nWidth = m_nHeight = 0;
    }

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    std::size_t Size() const { return std::size_t(m_nWidth) * std::size_t(m_nHeight); }
    bool Fits(int width, int height) const { return m_data && m_nWidth == width && m_nHeight == height; }

    BYTE* get() const { return m_data.get(); }
    operator BYTE*() const { return m_data.get(); }

private:
    std::unique_ptr<BYTE[]> m_data;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
