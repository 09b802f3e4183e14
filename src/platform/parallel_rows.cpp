#include "platform/parallel_rows.h"
#include "platform/thread_entry.h"

#include <algorithm>
#include <atomic>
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

class Pool {
public:
    // Short of memory or threads the pool starts fewer workers (none: every
    // call runs on its caller); the workers already started stay.
    Pool() noexcept
    {
        const int workers = std::min(CoreCount(), 64) - 1;
        try {
            m_threads.reserve(static_cast<std::size_t>(std::max(workers, 0)));
            for (int i = 0; i < workers; ++i)
                m_threads.emplace_back([this] {
                    // Named for themselves, not after whichever thread first asked for bands.
                    RunThreadBody("paint-rows", [this] { Work(); });
                });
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
        for (auto& t : m_threads)
            t.join();
    }

    int Workers() const { return static_cast<int>(m_threads.size()); }

    void Run(Job& job)
    {
        try {
            std::lock_guard<std::mutex> lock(m_lock);
            m_queue.push_back(&job);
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
    void Work()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            Job* job = m_queue.front();
            if (++job->helpersJoined >= job->helpersWanted)
                m_queue.erase(m_queue.begin());
            ++job->active;
            lock.unlock();
            job->RunBands();
            lock.lock();
            if (--job->active == 0)
                m_done.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<Job*> m_queue; // a vector: making an empty one allocates nothing
    std::vector<std::thread> m_threads;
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
