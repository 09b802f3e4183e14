// Memory kept from one call to the next for speed: a pool thread's band
// buffers, a JPEG save's bands, the thumbnail reader's planes. Fresh pages
// cost more than the work of a fast step, so these blocks outlive their
// calls; but they are never worth refusing a user's step for. All of them
// together stay under one bound, and every one not in use is given back the
// moment an allocation is refused, which is then tried once more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

// All kept blocks together hold at most this much: a 40-megapixel
// picture's JPEG bands and a pool's band buffers for it.
constexpr std::size_t kKeptBlocksBound = std::size_t(128) << 20;

// One place a block is kept in. A thread's own (thread_local) or shared by
// all; either way any thread may give its block back.
class KeptBlock {
public:
    // Plain: malloc'd. HugeAdvised: from two megabytes up, whole huge pages
    // (for blocks written whole at once).
    enum class Pages { Plain, HugeAdvised };

    // How a kept block goes back to the system when it is not std::free
    // (a mapping of its own: munmap). Such a block is kept and taken with
    // KeepIfEmpty and TakeExactly only.
    using Release = void (*)(void* block, std::size_t capacity) noexcept;

    explicit KeptBlock(Pages pages, Release release = nullptr) noexcept;
    ~KeptBlock();
    KeptBlock(const KeptBlock&) = delete;
    KeptBlock& operator=(const KeptBlock&) = delete;

    // A block of at least bytes, released with Give or std::free: the kept
    // one when it holds bytes and no more than most, or else a new one (a
    // kept one too small is freed first). *capacity gets its size. Its
    // contents are left from earlier use. Null when there is no memory even
    // once every kept block was given back.
    void* Take(std::size_t bytes, std::size_t* capacity, std::size_t most = ~std::size_t(0)) noexcept;
    // Keeps a block from Take in place of a smaller kept one, while all
    // kept blocks stay under the bound; frees the one not kept.
    void Give(void* block, std::size_t capacity) noexcept;
    // Frees the block kept here; the bytes freed.
    std::size_t Drop() noexcept;

    // For blocks made elsewhere (recently freed pictures): the kept block
    // when it holds exactly bytes, else null with the kept one left as it
    // is; and a block kept only where none is and the bound allows, else
    // false (the block is still the caller's). Capacity: the bytes kept
    // here now.
    void* TakeExactly(std::size_t bytes) noexcept;
    bool KeepIfEmpty(void* block, std::size_t capacity) noexcept;
    std::size_t Capacity() noexcept;

private:
    friend class KeptBlocks;
    std::mutex m_lock;
    void* m_data = nullptr;
    std::size_t m_capacity = 0;
    const Pages m_pages;
    const Release m_release;
    KeptBlock* m_prev = nullptr;
    KeptBlock* m_next = nullptr;
};

// Frees every kept block not in use, on every thread; the bytes freed.
std::size_t GiveBackKeptBlocks() noexcept;
// Bytes all kept blocks hold now.
std::size_t KeptBlocksBytes() noexcept;

// A new block as pages says (KeptBlock::Pages), released with std::free;
// when there is no memory the kept blocks are given back and, when that
// freed any, it is asked for once more. Null when there is none.
void* AllocateGivingBackKept(std::size_t bytes, KeptBlock::Pages pages) noexcept;

// Has a refused operator new give back the kept blocks and try once more
// before it throws std::bad_alloc. Called first thing in main (with the
// other memory set-up).
void GiveBackKeptBlocksWhenRefused() noexcept;
