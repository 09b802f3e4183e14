/*
 * Keeps used buffers for the next caller under one shared byte bound, and hands them back when an
 * allocation is refused. Each KeptBlock guards one pointer and its size with its own mutex; a
 * static linked list reaches them all, and s_keptBytes carries their sum. A block leaves through
 * Take or TakeExactly and comes in through Give or KeepIfEmpty. When malloc or operator new fails,
 * DropAll walks the list and empties each entry. Locks are taken list first, then block, so
 * nothing may touch the list or allocate while holding a block's mutex.
 */
#include "platform/kept_blocks.h"

#include "platform/bitmap.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

// The sum of m_capacity over the blocks. Each change is made under one block's mutex, but
// different blocks change it at once, so it is atomic and the bound is tested with a
// compare-exchange.
std::atomic<std::size_t> s_keptBytes{0};

} // namespace

// Every KeptBlock alive, on every thread. The lock is never held while
// memory is asked for: a refused allocation comes here to give back.
class KeptBlocks {
public:
    static void Add(KeptBlock* block) noexcept
    {
        std::lock_guard<std::mutex> hold(Lock());
        block->m_next = Head();
        if (Head())
            Head()->m_prev = block;
        Head() = block;
    }
    static void Remove(KeptBlock* block) noexcept
    {
        std::lock_guard<std::mutex> hold(Lock());
        if (block->m_prev)
            block->m_prev->m_next = block->m_next;
        else
            Head() = block->m_next;
        if (block->m_next)
            block->m_next->m_prev = block->m_prev;
        block->m_prev = block->m_next = nullptr;
    }
    static std::size_t DropAll() noexcept
    {
        std::lock_guard<std::mutex> hold(Lock());
        std::size_t freed = 0;
        for (KeptBlock* b = Head(); b; b = b->m_next)
            freed += b->Drop();
        return freed;
    }

private:
    // Made at compile time (a block registers without asking for memory)
    // and with nothing to undo at exit, where threads still running
    // unregister after static objects are gone.
    static std::mutex& Lock()
    {
        static constinit std::mutex lock;
        return lock;
    }
    static KeptBlock*& Head()
    {
        static KeptBlock* head = nullptr;
        return head;
    }
};

KeptBlock::KeptBlock(Pages pages, Release release) noexcept : m_pages(pages), m_release(release)
{
    KeptBlocks::Add(this);
}

KeptBlock::~KeptBlock()
{
    // Unlinked first: Remove waits for a DropAll in progress and later ones no longer find this
    // block, so none reaches it half destroyed.
    KeptBlocks::Remove(this);
    Drop();
}

void* KeptBlock::Take(std::size_t bytes, std::size_t* capacity, std::size_t most) noexcept
{
    void* tooSmall = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_data && m_capacity >= bytes && m_capacity <= most) {
            *capacity = std::exchange(m_capacity, 0);
            s_keptBytes -= *capacity;
            return std::exchange(m_data, nullptr);
        }
        if (m_data && m_capacity < bytes) {
            // The old block goes before the new one comes.
            s_keptBytes -= std::exchange(m_capacity, 0);
            tooSmall = std::exchange(m_data, nullptr);
        }
    }
    std::free(tooSmall);
    // Runs after m_lock is let go: a refusal leads to DropAll, which locks this same block's
    // mutex, and a std::mutex cannot be locked twice by one thread.
    void* p = AllocateGivingBackKept(bytes, m_pages);
    *capacity = p ? bytes : 0;
    return p;
}

void KeptBlock::Give(void* block, std::size_t capacity) noexcept
{
    if (!block)
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (capacity > m_capacity) {
            std::size_t now = s_keptBytes.load();
            bool room = false;
            // The total is claimed before the swap. With 100 MB kept in all and 10 MB of it here,
            // a 30 MB block makes 120 and is kept; 40 MB would make 130, over the bound of 128,
            // and is freed. A failed exchange reloads now, so the bound is tested anew.
            while ((room = now - m_capacity + capacity <= kKeptBlocksBound) &&
                   !s_keptBytes.compare_exchange_weak(now, now - m_capacity + capacity)) {
            }
            if (room) {
                // After the swap, block is the smaller old one (or null), so the free below
                // releases whichever lost, outside the lock.
                std::swap(block, m_data);
                std::swap(capacity, m_capacity);
            }
        }
    }
    std::free(block);
}

std::size_t KeptBlock::Drop() noexcept
{
    void* data = nullptr;
    std::size_t capacity = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        data = std::exchange(m_data, nullptr);
        capacity = std::exchange(m_capacity, 0);
        s_keptBytes -= capacity;
    }
    if (data && m_release)
        m_release(data, capacity);
    else
        std::free(data);
    return capacity;
}

void* KeptBlock::TakeExactly(std::size_t bytes) noexcept
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_data || m_capacity != bytes)
        return nullptr;
    s_keptBytes -= std::exchange(m_capacity, 0);
    return std::exchange(m_data, nullptr);
}

bool KeptBlock::KeepIfEmpty(void* block, std::size_t capacity) noexcept
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_data || !block)
        return false;
    std::size_t now = s_keptBytes.load();
    do {
        if (now + capacity > kKeptBlocksBound)
            return false;
    } while (!s_keptBytes.compare_exchange_weak(now, now + capacity));
    m_data = block;
    m_capacity = capacity;
    return true;
}

std::size_t KeptBlock::Capacity() noexcept
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_capacity;
}

std::size_t GiveBackKeptBlocks() noexcept { return KeptBlocks::DropAll(); }

std::size_t KeptBlocksBytes() noexcept { return s_keptBytes.load(); }

void* AllocateGivingBackKept(std::size_t bytes, KeptBlock::Pages pages) noexcept
{
    if (pages == KeptBlock::Pages::HugeAdvised && bytes >= PixelAllocator<std::uint8_t>::kHuge)
        return AllocateHugeAdvised(bytes); // gives back itself
    // malloc(0) may return null, which would read as a refusal; hence at least one byte.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p && GiveBackKeptBlocks() > 0)
        p = std::malloc(bytes ? bytes : 1);
    return p;
}

namespace {

void GiveBackOrThrow()
{
    // Called again when the second try fails too; by then nothing is kept.
    if (GiveBackKeptBlocks() == 0)
        throw std::bad_alloc();
}

} // namespace

void GiveBackKeptBlocksWhenRefused() noexcept { std::set_new_handler(GiveBackOrThrow); }
