// The program's one thread pool: row-band splitting for pixel loops.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>

// A request to stop the calling thread's long work (an open the user
// cancelled): while the scope lives, that work watches the flag and stops
// early once it is set. ParallelRows called on this thread then skips the
// bands it has not begun, and the bands it runs on the pool's threads see
// the same flag, so whoever set the scope must take the work's result as
// unfinished and throw it away.
class CancelScope {
public:
    explicit CancelScope(const std::atomic<bool>* flag) : m_previous(Current()) { Current() = flag; }
    ~CancelScope() { Current() = m_previous; }
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;
    // This thread's flag (null outside a scope), for work it hands to other threads.
    static const std::atomic<bool>* Flag() { return Current(); }
    static bool Cancelled()
    {
        const std::atomic<bool>* flag = Current();
        return flag && flag->load(std::memory_order_relaxed);
    }

private:
    static const std::atomic<bool>*& Current()
    {
        static thread_local const std::atomic<bool>* flag = nullptr;
        return flag;
    }
    const std::atomic<bool>* m_previous;
};

// The cancel check of a row loop: looks at this thread's flag about once
// every 64K pixels, so a loop over one-pixel rows costs no more than one
// over wide rows. Made on the thread (or in the band) that runs the loop.
class CancelPoll {
public:
    explicit CancelPoll(std::int64_t rowPixels)
        : m_flag(CancelScope::Flag()),
          m_every(int(std::max<std::int64_t>(1, std::int64_t(1 << 16) / std::max<std::int64_t>(rowPixels, 1))))
    {
    }
    // Once a row: true once the work is cancelled.
    bool operator()()
    {
        if (!m_flag || --m_left > 0)
            return false;
        m_left = m_every;
        return m_flag->load(std::memory_order_relaxed);
    }

private:
    const std::atomic<bool>* m_flag;
    int m_every;
    int m_left = 1;
};

// Runs fn(begin, end) over [0, nRows) in bands on a pool of
// threads when the work (nRows * nWorkPerRow, roughly bytes touched) is large
// enough to pay for the hand-over; else on the calling thread. Bands never
// overlap, so a row-independent fn gives the same bytes as one thread. The
// caller works on bands itself, so nested and concurrent calls are safe. An
// exception thrown by fn in any band (out of memory) is rethrown here once
// every band has finished. Work of many even rows that a late or stalled
// thread must not hold up asks for more bands per thread (nBandsPerThread).
void ParallelRows(int nRows, std::int64_t nWorkPerRow, const std::function<void(int, int)>& fn,
                  int nBandsPerThread = 4);
// True on a thread while it runs a band of ParallelRows (the caller's own
// bands too, and the single band of a call that uses one thread), where
// nothing shared may be set up lazily.
bool InParallelRows();

// Most threads a call uses, the caller included (tests lower it; 0 = all cores).
void SetParallelThreadLimit(int nThreads);
int ParallelThreadCount();
// A pool thread with no work for ms milliseconds ends (5 s unless tests
// shorten it); a later call starts it again.
void SetParallelIdleEnd(int ms);
