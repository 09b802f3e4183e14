// Scratch memory kept by each thread across calls.
#pragma once

#include <cstddef>
#include <memory>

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
public:
    explicit ThreadScratch(std::size_t n)
    {
        Slot& slot = TheSlot();
        if (slot.busy) {
            m_own.reset(new T[n]);
            m_data = m_own.get();
            return;
        }
        if (slot.capacity < n) {
            slot.data.reset(); // the old block goes before the new one comes
            slot.capacity = 0;
            slot.data.reset(new T[n]);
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
    struct Slot {
        std::unique_ptr<T[]> data;
        std::size_t capacity = 0;
        bool busy = false;
    };
    static Slot& TheSlot()
    {
        static thread_local Slot slot;
        return slot;
    }

    Slot* m_slot = nullptr;
    std::unique_ptr<T[]> m_own;
    T* m_data = nullptr;
};
