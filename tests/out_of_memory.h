// A test program's operator new that can be told to run out of memory: at the
// n-th allocation from now, or for every block from a given size up.
//
// It replaces the program's global allocation functions, so include it in
// exactly one source file of a test program (a second would define them
// twice); other sources of the program define OUT_OF_MEMORY_CONTROLS_ONLY
// first and get the controls below without the functions.
#pragma once

#include <sys/prctl.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace out_of_memory {

inline std::atomic<long> allocsLeft{-1};        // -1: never fail by count
inline std::atomic<std::size_t> refuseFrom{0}; // 0: refuse no size
inline std::atomic<bool> failed{false};
inline std::atomic<const char*> threadPrefix{nullptr}; // null: every thread counts
inline std::atomic<bool> refuseOnceFailed{false};       // every allocation after a refused one is refused too

// Whether an allocation on this thread counts: every thread, or only those
// whose name (as the system's thread list has it) starts with threadPrefix.
inline bool ThisThreadCounts()
{
    const char* prefix = threadPrefix.load();
    if (!prefix)
        return true;
    char name[17] = {};
    ::prctl(PR_GET_NAME, name);
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

} // namespace out_of_memory

#ifndef OUT_OF_MEMORY_CONTROLS_ONLY
inline bool RefuseAllocation(std::size_t n)
{
    using namespace out_of_memory;
    const std::size_t from = refuseFrom.load();
    const bool afterFailed = refuseOnceFailed.load() && failed.load();
    if (((allocsLeft.load() >= 0 || from || afterFailed) && ThisThreadCounts())
        && (afterFailed || (allocsLeft.load() >= 0 && allocsLeft.fetch_sub(1) == 0) || (from && n >= from))) {
        failed = true;
        return true;
    }
    return false;
}
#include "refusing_new.h"
#endif

namespace out_of_memory {

// Fails the n-th allocation (0-based) made while it lives; with a thread
// name prefix, counts only the allocations of threads whose name starts so.
class FailAllocation {
public:
    explicit FailAllocation(long n, const char* inThreads = nullptr)
    {
        failed = false;
        threadPrefix = inThreads;
        allocsLeft = n;
    }
    ~FailAllocation()
    {
        allocsLeft = -1;
        threadPrefix = nullptr;
    }
    FailAllocation(const FailAllocation&) = delete;
    FailAllocation& operator=(const FailAllocation&) = delete;
    // An allocation was refused.
    bool Failed() const { return failed; }
};

// Fails the n-th allocation (0-based) made while it lives and every one after
// it: what a cleanup after the failure needs must not be asked for then.
class FailAllocationsFrom : public FailAllocation {
public:
    explicit FailAllocationsFrom(long n) : FailAllocation(n) { refuseOnceFailed = true; }
    ~FailAllocationsFrom() { refuseOnceFailed = false; }
};

// Refuses every block of at least bytes while it lives.
class RefuseBlocksFrom {
public:
    explicit RefuseBlocksFrom(std::size_t bytes)
    {
        failed = false;
        refuseFrom = bytes;
    }
    ~RefuseBlocksFrom() { refuseFrom = 0; }
    RefuseBlocksFrom(const RefuseBlocksFrom&) = delete;
    RefuseBlocksFrom& operator=(const RefuseBlocksFrom&) = delete;
    bool Failed() const { return failed; }
};

} // namespace out_of_memory
