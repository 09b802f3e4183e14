#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/bitmap.h"
#include "platform/parallel_rows.h"
#include "platform/thread_scratch.h"
#include "../out_of_memory.h"
#include "../wait_until.h"

namespace {

// Restores the default limit however a test ends.
struct ThreadLimit {
    explicit ThreadLimit(int n) { SetParallelThreadLimit(n); }
    ~ThreadLimit() { SetParallelThreadLimit(0); }
};

// Records which rows each call saw and on which threads it ran.
struct Coverage {
    std::vector<std::atomic<int>> hits;
    std::mutex lock;
    std::set<std::thread::id> threads;
    explicit Coverage(int n) : hits(static_cast<std::size_t>(n)) {}
    void Run(int r0, int r1)
    {
        {
            std::lock_guard<std::mutex> g(lock);
            threads.insert(std::this_thread::get_id());
        }
        for (int r = r0; r < r1; ++r)
            ++hits[static_cast<std::size_t>(r)];
        // Long enough that the helpers get a band each.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
};

// The first call that hands work over, with its n-th allocation refused; ends
// the process: 0 when a refused allocation left every row done once, 3 when
// nothing was refused, 1 or 2 for an exception or rows missed.
[[noreturn]] void FirstCallRefusing(long n)
{
    std::vector<std::atomic<int>> hits(1000);
    const std::function<void(int, int)> count = [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r)
            ++hits[static_cast<std::size_t>(r)];
    };
    bool refused = false;
    {
        out_of_memory::FailAllocation fail(n);
        try {
            ParallelRows(1000, 1 << 20, count);
        } catch (...) {
            std::_Exit(1);
        }
        refused = fail.Failed();
    }
    for (const auto& h : hits)
        if (h.load() != 1)
            std::_Exit(2);
    std::_Exit(refused ? 0 : 3);
}

} // namespace

// The pool starts at the first call that hands work over; each allocation of
// that start is refused in turn, in a new process each time so that the pool
// is new: the call lives and does every row, with fewer threads or alone.
TEST(ParallelRowsDeathTest, FirstCallLivesWhenAnyAllocationIsRefused)
{
    if (ParallelThreadCount() < 3)
        GTEST_SKIP() << "needs at least two workers";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int code = -1;
    const auto lived = [&](int status) {
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return code == 0 || code == 3;
    };
    long n = 0;
    for (; n < 200 && code != 3; ++n)
        EXPECT_EXIT(FirstCallRefusing(n), lived, "") << "allocation " << n << " refused";
    EXPECT_EQ(code, 3);
    EXPECT_GT(n, 3) << "the pool's start allocates for each worker";
}

TEST(ParallelRows, EveryRowOnceWithinTheThreadLimit)
{
    struct Case {
        int rows;
        std::int64_t work;
        int limit;
    };
    for (const Case c : {Case{1, 1 << 30, 0}, Case{7, 1 << 30, 0}, Case{1000, 1 << 20, 0}, Case{1000, 1 << 20, 3},
                         Case{1000, 1 << 20, 1}, Case{1000, 16, 0}}) {
        ThreadLimit limit(c.limit);
        Coverage cov(c.rows);
        ParallelRows(c.rows, c.work, [&](int r0, int r1) { cov.Run(r0, r1); });
        for (int r = 0; r < c.rows; ++r)
            ASSERT_EQ(cov.hits[static_cast<std::size_t>(r)].load(), 1) << "rows " << c.rows << " row " << r;
        EXPECT_LE(static_cast<int>(cov.threads.size()), ParallelThreadCount()) << c.rows << " limit " << c.limit;
        if (c.work == 16 || c.limit == 1) {
            EXPECT_EQ(cov.threads.size(), 1u) << "small work stays on the caller";
        }
    }
}

// The pool's threads as the system lists them.
int RowThreads()
{
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        n += name == "paint-rows";
    }
    return n;
}

// Workers with nothing to do end (their stacks and kept blocks go with
// them), and the next call that hands work over starts them again.
TEST(ParallelRows, IdleWorkersEndAndComeBack)
{
    if (ParallelThreadCount() < 2)
        GTEST_SKIP() << "one core";
    struct IdleEnd {
        IdleEnd() { SetParallelIdleEnd(50); }
        ~IdleEnd() { SetParallelIdleEnd(5000); }
    } idleEnd;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Coverage cov(1000);
        ParallelRows(1000, 1 << 20, [&](int r0, int r1) { cov.Run(r0, r1); });
        for (int r = 0; r < 1000; ++r)
            ASSERT_EQ(cov.hits[static_cast<std::size_t>(r)].load(), 1) << r;
        EXPECT_GT(cov.threads.size(), 1u) << "the work was handed over";
        EXPECT_TRUE(WaitUntilTrue([] { return RowThreads() == 0; })) << "idle workers ended";
    }
}

TEST(ParallelRows, FailureInAWorkerReachesTheCaller)
{
    if (ParallelThreadCount() < 2)
        GTEST_SKIP() << "one core";
    for (int failing : {0, 999}) {
        std::atomic<int> ran{0};
        auto fail = [&](int r0, int r1) {
            ++ran;
            if (r0 <= failing && failing < r1)
                throw std::bad_alloc();
        };
        EXPECT_THROW(ParallelRows(1000, 1 << 20, fail), std::bad_alloc) << failing;
        EXPECT_GT(ran.load(), 0);
    }
    // The pool keeps working afterwards.
    Coverage cov(100);
    ParallelRows(100, 1 << 20, [&](int r0, int r1) { cov.Run(r0, r1); });
    for (auto& h : cov.hits)
        EXPECT_EQ(h.load(), 1);
}

TEST(ParallelRows, NestedAndConcurrentCallsFinish)
{
    std::atomic<long> total{0};
    auto outer = [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r)
            ParallelRows(64, 1 << 20, [&](int a, int b) { total += b - a; });
    };
    std::thread other([&] { ParallelRows(50, 1 << 20, outer); });
    ParallelRows(50, 1 << 20, outer);
    other.join();
    EXPECT_EQ(total.load(), 2L * 50 * 64);
}

TEST(ParallelRows, BitmapSizeOnAllCoresEqualsOneThread)
{
    // Large enough that every pass of Size is split among the pool.
    Bitmap src;
    src.Create(1200, 900, 24);
    std::uint32_t s = 12345;
    for (int y = 0; y < src.GetHeight(); ++y)
        for (int x = 0; x < 3 * src.GetWidth(); ++x) {
            s = s * 1103515245u + 12345u;
            src.RowPtr(y)[x] = static_cast<std::uint8_t>((x / 3 + y + (s >> 27)) & 0xFF);
        }
    struct Case {
        int w, h;
        std::uint32_t mode;
    };
    for (const Case c : {Case{1000, 700, SIZE_NORMAL}, Case{1000, 700, SIZE_RESAMPLE}, Case{1000, 700, SIZE_BICUBIC},
                         Case{1700, 1300, SIZE_BICUBIC}, Case{1700, 1300, SIZE_NORMAL}}) {
        Bitmap one(src), all(src);
        {
            ThreadLimit limit(1);
            ASSERT_EQ(one.Size(c.w, c.h, c.mode), BITMAP_SUCCESS);
        }
        ASSERT_EQ(all.Size(c.w, c.h, c.mode), BITMAP_SUCCESS);
        ASSERT_EQ(all.GetWidth(), c.w);
        ASSERT_EQ(all.GetHeight(), c.h);
        for (int y = 0; y < c.h; ++y)
            ASSERT_EQ(0, std::memcmp(one.RowPtr(y), all.RowPtr(y), std::size_t(c.w) * 3))
                << c.w << "x" << c.h << " mode " << c.mode << " row " << y;
    }
}

namespace {
struct ScratchTestInts;
}

TEST(ThreadScratch, KeptPerThreadGrownAndFreshWhenNested)
{
    int* first = nullptr;
    {
        ThreadScratch<int, ScratchTestInts> a(100);
        first = a.data();
        first[99] = 7;
    }
    {
        // The thread's block comes back, contents and all.
        ThreadScratch<int, ScratchTestInts> again(50);
        EXPECT_EQ(again.data(), first);
        EXPECT_EQ(again[99], 7);
        // A nested lease gets a block of its own, written apart.
        ThreadScratch<int, ScratchTestInts> nested(100);
        EXPECT_NE(nested.data(), again.data());
        std::fill_n(nested.data(), 100, -1);
        EXPECT_EQ(again[99], 7);
    }
    {
        ThreadScratch<int, ScratchTestInts> bigger(1 << 16);
        bigger[(1 << 16) - 1] = 3;
    }
    // Another thread has a block of its own.
    int* other = nullptr;
    std::thread([&] {
        ThreadScratch<int, ScratchTestInts> t(100);
        other = t.data();
        t[0] = 1;
    }).join();
    ThreadScratch<int, ScratchTestInts> mine(100);
    EXPECT_NE(other, mine.data());
}
