#include "platform/parallel_rows.h"
#include "platform/thread_entry.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

std::atomic<int> s_threadLimit{0};

thread_local int t_bandDepth = 0;

// Marks the thread as running a band while it lives.
struct InBand {
    InBand() { ++t_bandDepth; }
    ~InBand() { --t_bandDepth; }
    InBand(const InBand&) = delete;
    InBand& operator=(const InBand&) = delete;
};

int CoreCount()
{
    static const int n = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return n;
}

// One call's bands. Threads claim bands through `next`; `active` counts the
// pool threads that joined and have not yet left.
struct Job {
    const std::function<void(int, int)>* fn = nullptr;
    const std::atomic<bool>* cancel = nullptr; // the caller's, see CancelScope
    int nRows = 0;
    int band = 0;
    int bands = 0;
    int helpersWanted = 0;
    int helpersJoined = 0;
    int active = 0;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorLock;

    void RunBands()
    {
        // A band's own row loops see the caller's flag on any thread.
        CancelScope scope(cancel);
        for (int b = next.fetch_add(1); b < bands; b = next.fetch_add(1)) {
            if (failed.load(std::memory_order_relaxed) || (cancel && cancel->load(std::memory_order_relaxed)))
                continue;
            const int r0 = b * band;
            const int r1 = std::min(nRows, r0 + band);
            try {
                InBand inBand;
                (*fn)(r0, r1);
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorLock);
                if (!error)
                    error = std::current_exception();
                failed = true;
            }
        }
    }
};

// How long a worker waits for work before it ends: its stack and its own
// kept blocks go with it, and the next call starts it again.
std::atomic<int> s_idleEndMs{5000};

class Pool {
public:
    // Workers start when a call first wants them. Short of memory or threads
    // the pool has fewer (none: every call runs on its caller).
    Pool() noexcept
    {
        try {
            m_slots.resize(static_cast<std::size_t>(std::max(std::min(CoreCount(), 64) - 1, 0)));
        } catch (...) {
        }
    }
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        for (Slot& slot : m_slots)
            if (slot.thread.joinable())
                slot.thread.join();
    }

    int Workers() const { return static_cast<int>(m_slots.size()); }

    void Run(Job& job)
    {
        try {
            std::lock_guard<std::mutex> lock(m_lock);
            m_queue.push_back(&job);
            Wake(job.helpersWanted);
        } catch (const std::bad_alloc&) {
            job.RunBands(); // no room to hand it over: the caller does it all
            return;
        }
        for (int i = 0; i < job.helpersWanted; ++i)
            m_wake.notify_one();
        job.RunBands();
        std::unique_lock<std::mutex> lock(m_lock);
        // Every band is claimed: no thread may join any more.
        auto it = std::find(m_queue.begin(), m_queue.end(), &job);
        if (it != m_queue.end())
            m_queue.erase(it);
        m_done.wait(lock, [&] { return job.active == 0; });
    }

private:
    struct Slot {
        std::thread thread;
        bool running = false;
    };

    // Starts workers until helpers of them wait for work (under m_lock). A
    // worker that cannot start leaves its bands to the caller.
    void Wake(int helpers)
    {
        for (std::size_t i = 0; i < m_slots.size() && m_idle < helpers; ++i) {
            Slot& slot = m_slots[i];
            if (slot.running)
                continue;
            if (slot.thread.joinable())
                slot.thread.join(); // ended for idleness: it takes the lock no more
            try {
                slot.thread = std::thread([this, i] {
                    // Named for themselves, not after whichever thread first asked for bands.
                    RunThreadBody("paint-rows", [this, i] { Work(i); });
                });
            } catch (...) {
                return;
            }
            slot.running = true;
            ++m_idle; // counted from now: it takes the lock before it waits
        }
    }

    void Work(std::size_t slot)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            const bool woken = m_wake.wait_for(lock, std::chrono::milliseconds(s_idleEndMs.load()),
                                               [&] { return m_stop || !m_queue.empty(); });
            if (m_stop || !woken) {
                --m_idle;
                m_slots[slot].running = false;
                return;
            }
            --m_idle;
            Job* job = m_queue.front();
            if (++job->helpersJoined >= job->helpersWanted)
                m_queue.erase(m_queue.begin());
            ++job->active;
            lock.unlock();
            job->RunBands();
            lock.lock();
            if (--job->active == 0)
                m_done.notify_all();
            ++m_idle;
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<Job*> m_queue; // a vector: making an empty one allocates nothing
    std::vector<Slot> m_slots;
    int m_idle = 0; // running workers waiting for work
    bool m_stop = false;
};

Pool& ThePool()
{
    static Pool pool;
    return pool;
}

} // namespace

bool InParallelRows() { return t_bandDepth > 0; }

void SetParallelThreadLimit(int nThreads) { s_threadLimit = std::max(nThreads, 0); }

void SetParallelIdleEnd(int ms) { s_idleEndMs = std::max(ms, 1); }

int ParallelThreadCount()
{
    int n = CoreCount();
    const int limit = s_threadLimit.load();
    if (limit > 0)
        n = std::min(n, limit);
    return n;
}

void ParallelRows(int nRows, std::int64_t nWorkPerRow, const std::function<void(int, int)>& fn, int nBandsPerThread)
{
    if (nRows <= 0)
        return;
    // Below a quarter megabyte of work a thread costs more than it saves.
    constexpr std::int64_t kMinWorkPerThread = 1 << 18;
    const std::int64_t total = static_cast<std::int64_t>(nRows) * std::max<std::int64_t>(nWorkPerRow, 1);
    int threads = static_cast<int>(std::min<std::int64_t>(ParallelThreadCount(), total / kMinWorkPerThread));
    threads = std::min(threads, nRows);
    if (threads > 1)
        threads = std::min(threads, ThePool().Workers() + 1);
    const std::atomic<bool>* cancel = CancelScope::Flag();
    if (threads <= 1 && !cancel) {
        InBand inBand;
        fn(0, nRows);
        return;
    }
    // A few bands per thread even out cores that a shared machine slows down;
    // work that can be cancelled goes in bands on one thread too.
    const int bands = static_cast<int>(
        std::min<std::int64_t>(nRows, std::int64_t(threads > 1 ? threads : 4) * std::max(nBandsPerThread, 1)));
    Job job;
    job.fn = &fn;
    job.cancel = cancel;
    job.nRows = nRows;
    job.band = (nRows + bands - 1) / bands;
    job.bands = (nRows + job.band - 1) / job.band;
    job.helpersWanted = threads - 1;
    if (threads <= 1)
        job.RunBands();
    else
        ThePool().Run(job);
    if (job.error)
        std::rethrow_exception(job.error);
}
