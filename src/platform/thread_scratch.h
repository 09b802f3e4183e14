// Scratch memory kept by each thread across calls.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>

#include "platform/kept_blocks.h"

// n values of T for the calling thread, kept for its next lease: the bands
// ParallelRows runs on the pool's threads take their buffers this way, so
// after the first call they neither allocate nor queue for the allocator
// (every thread shares one arena). Tag is a type of the user's own, telling
// its buffers from others'. The values are left from earlier use: write
// before reading. A second lease of the same tag while the first lives on
// the thread (a nested call) gets a buffer of its own. The kept buffer is a
// KeptBlock: under the bound of them all, and given back when memory runs
// short. Throws std::bad_alloc when the memory is not there.
template <class T, class Tag>
class ThreadScratch {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit ThreadScratch(std::size_t n)
    {
        if (n > ~std::size_t(0) / sizeof(T))
            throw std::bad_alloc();
        m_data = static_cast<T*>(TheBlock().Take(std::max<std::size_t>(n * sizeof(T), 1), &m_capacity));
        if (m_data == nullptr)
            throw std::bad_alloc();
    }
    ~ThreadScratch() { TheBlock().Give(m_data, m_capacity); }
    ThreadScratch(const ThreadScratch&) = delete;
    ThreadScratch& operator=(const ThreadScratch&) = delete;

    T* data() const { return m_data; }
    T& operator[](std::size_t i) const { return m_data[i]; }

private:
    // From two megabytes up in whole huge pages: a thread's first call
    // faults its scratch in, and on a busy machine faulting it 4 KiB at a
    // time costs several times the pixel work.
    static KeptBlock& TheBlock()
    {
        static thread_local KeptBlock block(KeptBlock::Pages::HugeAdvised);
        return block;
    }

    T* m_data = nullptr;
    std::size_t m_capacity = 0;
};
