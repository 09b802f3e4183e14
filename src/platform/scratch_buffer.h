// Large temporary pixel buffers: uninitialised (every byte is written before
// it is read, so nothing is cleared), on huge pages where the kernel has them,
// and kept for the next call, since faulting in and clearing fresh pages
// costs more than the pixel work of a fast filter.
#pragma once

#include <cstddef>
#include <cstdint>

class ScratchBuffer {
public:
    ScratchBuffer() = default;
    // Throws std::bad_alloc when the memory is not there.
    explicit ScratchBuffer(std::size_t bytes);
    ~ScratchBuffer();
    ScratchBuffer(ScratchBuffer&& other) noexcept;
    ScratchBuffer& operator=(ScratchBuffer&& other) noexcept;
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    std::uint8_t* data() { return m_data; }
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::uint8_t& operator[](std::size_t i) { return m_data[i]; }
    const std::uint8_t& operator[](std::size_t i) const { return m_data[i]; }

    // Frees the block kept for reuse (tests, low memory).
    static void ReleaseCached();

private:
    void Release();

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
