// The most a folder held on disk while something ran: sampled every
// millisecond from a thread of its own until stopped. For the temporary
// folder a child process was given, whose files may come and go.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace folder_peak {

// The bytes the files under dir take on disk (they may vanish while counted).
inline long long DiskBytes(const std::filesystem::path& dir)
{
    long long total = 0;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            total += static_cast<long long>(st.st_blocks) * 512;
    }
    return total;
}

class FolderPeak {
public:
    explicit FolderPeak(std::filesystem::path dir) : m_dir(std::move(dir)), m_thread([this] {
        std::unique_lock<std::mutex> hold(m_lock);
        do
            m_peak = std::max(m_peak, DiskBytes(m_dir));
        while (!m_wake.wait_for(hold, std::chrono::milliseconds(1), [this] { return m_stop; }));
    })
    {
    }
    FolderPeak(const FolderPeak&) = delete;
    FolderPeak& operator=(const FolderPeak&) = delete;
    ~FolderPeak() { Stop(); }
    // The most it held.
    long long Stop()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return std::max(m_peak, DiskBytes(m_dir));
    }

private:
    std::filesystem::path m_dir;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    long long m_peak = 0;
    std::thread m_thread;
};

} // namespace folder_peak
