#include "platform/scratch_buffer.h"

#include "platform/bitmap.h"
#include "platform/thread_scratch.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this a plain allocation is cheap enough and is not kept.
constexpr std::size_t kKeepFrom = std::size_t(1) << 20;

struct Cache {
    std::mutex lock;
    std::uint8_t* data = nullptr;
    std::size_t capacity = 0;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

std::uint8_t* Allocate(std::size_t capacity)
{
    void* p = nullptr;
    if (capacity >= kKeepFrom) {
        p = std::aligned_alloc(kHugePage, capacity);
        if (p != nullptr && capacity >= 2 * kHugePage)
            madvise(p, capacity, MADV_HUGEPAGE); // advice only: failure is harmless
    } else {
        p = std::malloc(capacity);
    }
    if (p == nullptr)
        throw std::bad_alloc();
    return static_cast<std::uint8_t*>(p);
}

} // namespace

ScratchBuffer::ScratchBuffer(std::size_t bytes) : m_size(bytes)
{
    if (bytes == 0)
        return;
    const std::size_t capacity = bytes >= kKeepFrom ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
    if (capacity >= kKeepFrom) {
        Cache& c = TheCache();
        std::lock_guard<std::mutex> guard(c.lock);
        // Take the kept block when it fits without wasting more than half.
        if (c.data != nullptr && c.capacity >= capacity && c.capacity / 2 <= capacity) {
            m_data = std::exchange(c.data, nullptr);
            m_capacity = std::exchange(c.capacity, 0);
            return;
        }
    }
    m_data = Allocate(capacity);
    m_capacity = capacity;
}

ScratchBuffer::~ScratchBuffer() { Release(); }

ScratchBuffer::ScratchBuffer(ScratchBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{
}

ScratchBuffer& ScratchBuffer::operator=(ScratchBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void ScratchBuffer::Release()
{
    if (m_data == nullptr)
        return;
    std::uint8_t* data = std::exchange(m_data, nullptr);
    const std::size_t capacity = std::exchange(m_capacity, 0);
    m_size = 0;
    if (capacity >= kKeepFrom) {
        Cache& c = TheCache();
        std::lock_guard<std::mutex> guard(c.lock);
        // Keep the larger block: it serves the next call of either size.
        if (capacity >= c.capacity) {
            std::swap(data, c.data);
            c.capacity = capacity;
        }
    }
    std::free(data);
}

void ScratchBuffer::ReleaseCached()
{
    Cache& c = TheCache();
    std::uint8_t* data = nullptr;
    {
        std::lock_guard<std::mutex> guard(c.lock);
        data = std::exchange(c.data, nullptr);
        c.capacity = 0;
    }
    std::free(data);
}

void* AllocateThreadScratch(std::size_t bytes) noexcept
{
    if (bytes >= PixelAllocator<std::uint8_t>::kHuge)
        return AllocateHugeAdvised(bytes);
    return std::malloc(bytes == 0 ? 1 : bytes);
}
