// Scratch memory kept by each thread across calls.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

// A block for ThreadScratch, released with std::free; null when there is no
// room. From two megabytes up its whole huge pages are asked for: a thread's
// first call faults its scratch in, and on a busy machine faulting it 4 KiB
// at a time costs several times the pixel work.
void* AllocateThreadScratch(std::size_t bytes) noexcept;

// n values of T for the calling thread, kept for its next lease: the bands
// ParallelRows runs on the pool's threads take their buffers this way, so
// after the first call they neither allocate nor queue for the allocator
// (every thread shares one arena). Tag is a type of the user's own, telling
// its buffers from others'. The values are left from earlier use: write
// before reading. A second lease of the same tag while the first lives on
// the thread (a nested call) gets a buffer of its own. Throws
// std::bad_alloc when the memory is not there.
template <class T, class Tag>
class ThreadScratch {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit ThreadScratch(std::size_t n)
    {
        Slot& slot = TheSlot();
        if (slot.busy) {
            m_own = Allocate(n);
            m_data = m_own.get();
            return;
        }
        if (slot.capacity < n) {
            slot.data.reset(); // the old block goes before the new one comes
            slot.capacity = 0;
            slot.data = Allocate(n);
            slot.capacity = n;
        }
        slot.busy = true;
        m_slot = &slot;
        m_data = slot.data.get();
    }
    ~ThreadScratch()
    {
        if (m_slot)
            m_slot->busy = false;
    }
    ThreadScratch(const ThreadScratch&) = delete;
    ThreadScratch& operator=(const ThreadScratch&) = delete;

    T* data() const { return m_data; }
    T& operator[](std::size_t i) const { return m_data[i]; }

private:
    struct Free {
        void operator()(T* p) const noexcept { std::free(p); }
    };
    using Block = std::unique_ptr<T, Free>;
    static Block Allocate(std::size_t n)
    {
        void* p = n <= ~std::size_t(0) / sizeof(T) ? AllocateThreadScratch(n * sizeof(T)) : nullptr;
        if (p == nullptr)
            throw std::bad_alloc();
        return Block(static_cast<T*>(p));
    }

    struct Slot {
        Block data;
        std::size_t capacity = 0;
        bool busy = false;
    };
    static Slot& TheSlot()
    {
        static thread_local Slot slot;
        return slot;
    }

    Slot* m_slot = nullptr;
    Block m_own;
    T* m_data = nullptr;
};
