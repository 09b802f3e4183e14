#include "platform/scratch_buffer.h"

#include "platform/kept_blocks.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this a plain allocation is cheap enough and is not kept.
constexpr std::size_t kKeepFrom = std::size_t(1) << 20;

// Never destroyed: the kept block goes with the process.
KeptBlock& TheCache()
{
    static auto* cache = new KeptBlock(KeptBlock::Pages::HugeAdvised);
    return *cache;
}

} // namespace

ScratchBuffer::ScratchBuffer(std::size_t bytes) : m_size(bytes)
{
    if (bytes == 0)
        return;
    const std::size_t capacity = bytes >= kKeepFrom ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
    // The kept block serves when it fits without wasting more than half.
    void* p = capacity >= kKeepFrom ? TheCache().Take(capacity, &m_capacity, 2 * capacity)
                                    : AllocateGivingBackKept(capacity, KeptBlock::Pages::Plain);
    if (p == nullptr)
        throw std::bad_alloc();
    if (capacity < kKeepFrom)
        m_capacity = capacity;
    m_data = static_cast<std::uint8_t*>(p);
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
    // The larger block is kept: it serves the next call of either size.
    if (capacity >= kKeepFrom)
        TheCache().Give(data, capacity);
    else
        std::free(data);
}

void ScratchBuffer::ReleaseCached() { TheCache().Drop(); }
