/*
 * Gives a file's bytes as read-only memory: mapped where the file system allows it, read into
 * m_read where it does not. Open sets m_data and m_size either way, and for a mapping also enters
 * its address range in one of the s_mappings slots. The static functions and the SIGBUS handler
 * search that table by address and without locks, since they have no MappedFile at hand. Close
 * withdraws the slot before unmapping, so Damaged has to be asked before Close. The slot's fd is
 * the object's own descriptor, open only as long as the object keeps it.
 */
#include "platform/mapped_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/bitmap.h"
#include "platform/parallel_rows.h"
#include "platform/regular_file.h"
#include "platform/memory_pages.h"

namespace {

// The mappings open now, for the bus-error handler: it may not lock, so
// each is a slot of atomics, begin published last and withdrawn first.
struct MappingSlot {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<int> fd{-1};
    std::atomic<bool> damaged{false};
};
constexpr int kMappingSlots = 64; // far more than decodes ever run at once
MappingSlot s_mappings[kMappingSlots];

struct sigaction s_busBefore {};

// A read past the end of a file cut short while mapped: the rest of its
// mapping becomes zeros and the read goes on; the owner learns of it from
// Damaged. Any other bus error goes where it went before.
void OnBusError(int sig, siginfo_t* si, void* context)
{
    const auto at = reinterpret_cast<std::uintptr_t>(si->si_addr);
    for (MappingSlot& slot : s_mappings) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = slot.end.load(std::memory_order_relaxed);
        if (begin == 0 || at < begin || at >= end)
            continue;
        // Rounds down to the page: with 4096-byte pages a fault at 0x12345 gives 0x12000. The
        // pages before it keep their file contents.
        const std::uintptr_t page = at & ~std::uintptr_t(::sysconf(_SC_PAGESIZE) - 1);
        // MAP_FIXED puts zero pages over the old ones at the same addresses, so pointers a decoder
        // holds stay good and the read, run again on return, succeeds.
        if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                   -1, 0) != MAP_FAILED) {
            slot.damaged.store(true, std::memory_order_relaxed);
            return;
        }
        break;
    }
    if ((s_busBefore.sa_flags & SA_SIGINFO) && s_busBefore.sa_sigaction) {
        s_busBefore.sa_sigaction(sig, si, context);
    } else if (s_busBefore.sa_handler != SIG_DFL && s_busBefore.sa_handler != SIG_IGN) {
        s_busBefore.sa_handler(sig);
    } else {
        // The faulting read runs again and ends the program as it would have.
        ::signal(sig, SIG_DFL);
    }
}

void GuardBusErrors()
{
    static std::once_flag once;
    // Once only: a second sigaction would store OnBusError itself in s_busBefore, and passing on a
    // bus error from elsewhere would then call it without end.
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &s_busBefore);
    });
}

int TakeSlot()
{
    for (int i = 0; i < kMappingSlots; ++i) {
        bool expected = false;
        if (s_mappings[i].taken.compare_exchange_strong(expected, true))
            return i;
    }
    return -1;
}

} // namespace

void (*MappedFile::s_leaving)(const std::uint8_t*, std::size_t) = nullptr;

std::int64_t ReadFilePieces(int fd, std::uint8_t* to, std::size_t size)
{
    // The most one read asks for, and so the longest stretch between two looks at the cancel flag:
    // 40 MB takes at least three reads, 16 + 16 + 8.
    constexpr std::size_t kPiece = std::size_t(16) << 20;
    std::size_t done = 0;
    while (done < size) {
        if (CancelScope::Cancelled())
            return BITMAP_ERROR_CANCELLED;
        const ssize_t n = ::read(fd, to + done, std::min(size - done, kPiece));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return BITMAP_ERROR_FILE_READ;
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return std::int64_t(done);
}

bool ReadFileAt(int fd, std::uint64_t offset, std::uint8_t* to, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's own offset alone, so others reading fd are not disturbed.
        // Reaching the end of the file early is a failure here, unlike in ReadFilePieces.
        const ssize_t n = ::pread(fd, to + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

MappedFile::~MappedFile() { Close(); }

int MappedFile::Open(const std::string& path, std::int64_t maxBytes, std::size_t headBytes)
{
    Close();
    if (path.empty())
        return BITMAP_ERROR_INV_FILENAME;
    m_fd = OpenRegularFile(path);
    if (m_fd < 0)
        return BITMAP_ERROR_FILE_OPEN;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        Close();
        return BITMAP_ERROR_FILE_OPEN;
    }
    const bool tooLarge = st.st_size > maxBytes;
    const std::size_t size = tooLarge ? std::min<std::size_t>(headBytes, std::size_t(st.st_size)) : std::size_t(st.st_size);
    const int result = tooLarge ? BITMAP_ERROR_TOO_LARGE : BITMAP_SUCCESS;
    // mmap refuses a length of 0. An empty file thus ends as success with null Data, size 0 and
    // the descriptor still open; an oversized one with no head asked for returns its error in the
    // same state.
    if (size == 0)
        return result;
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, m_fd, 0);
    if (p == MAP_FAILED) {
        const int why = errno;
        if (why == ENOMEM) {
            Close();
            return BITMAP_ERROR_NO_MEMORY;
        }
        // The file system maps nothing: the bytes are read (as far as the
        // file goes: a sysfs file's size is a page whatever it holds).
        std::int64_t got = BITMAP_ERROR_NO_MEMORY;
        try {
            m_read.resize(size);
            got = ReadFilePieces(m_fd, m_read.data(), size);
        } catch (const std::bad_alloc&) {
        }
        if (got < 0) {
            Close();
            return int(got);
        }
        m_read.resize(std::size_t(got));
        m_data = m_read.data();
        m_size = m_read.size();
        return result;
    }
    // Without a slot a bus error in this mapping could not be matched to it, so the mapping is
    // given up when all slots are in use.
    m_slot = TakeSlot();
    if (m_slot < 0) {
        ::munmap(p, size);
        Close();
        return BITMAP_ERROR_NO_MEMORY;
    }
    GuardBusErrors();
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    m_data = static_cast<const std::uint8_t*>(p);
    m_size = size;
    // Rounded up to whole pages: 5000 bytes with 4096-byte pages gives 8192.
    m_mapped = (size + page - 1) / page * page;
    MappingSlot& slot = s_mappings[m_slot];
    slot.damaged.store(false, std::memory_order_relaxed);
    // A mapped head is not the whole file, so DescriptorOf answers -1 for it.
    slot.fd.store(tooLarge ? -1 : m_fd, std::memory_order_relaxed);
    slot.end.store(reinterpret_cast<std::uintptr_t>(p) + m_mapped, std::memory_order_relaxed);
    // Pairs with the acquire loads: whoever sees this begin also sees the end and fd stored above.
    slot.begin.store(reinterpret_cast<std::uintptr_t>(p), std::memory_order_release);
    return result;
}

void MappedFile::Close()
{
    if (m_slot >= 0) {
        MappingSlot& slot = s_mappings[m_slot];
        // Withdrawn before munmap: the system may give the same addresses to something else, which
        // must not be found as this mapping.
        slot.begin.store(0, std::memory_order_release);
        slot.fd.store(-1, std::memory_order_relaxed);
        slot.taken.store(false, std::memory_order_release);
        m_slot = -1;
    }
    // m_mapped stays 0 for bytes read into m_read; those are freed by the swap below, not by
    // munmap.
    if (m_data && m_mapped) {
        if (s_leaving)
            s_leaving(m_data, m_mapped);
        ::munmap(const_cast<std::uint8_t*>(m_data), m_mapped);
    }
    UninitBytes().swap(m_read);
    m_data = nullptr;
    m_size = m_mapped = 0;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool MappedFile::Damaged() const
{
    return m_slot >= 0 && s_mappings[m_slot].damaged.load(std::memory_order_relaxed);
}

void MappedFile::DoneWith(const std::uint8_t* from, const std::uint8_t* to)
{
    // Pages covered only in part stay, since they also hold bytes outside the range.
    const auto [first, last] = WholePagesWithin(from, to);
    if (first >= last)
        return;
    for (const MappingSlot& slot : s_mappings) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        if (begin != 0 && first >= begin && last <= slot.end.load(std::memory_order_relaxed)) {
            if (s_leaving)
                s_leaving(reinterpret_cast<const std::uint8_t*>(first), last - first);
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
            return;
        }
    }
}

int MappedFile::DescriptorOf(const std::uint8_t* data, std::size_t size)
{
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    for (const MappingSlot& slot : s_mappings) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        // (The mapping's length is the file's, rounded up to whole pages.)
        if (begin != 0 && begin == at && slot.end.load(std::memory_order_relaxed) - begin == (size + page - 1) / page * page)
            return slot.fd.load(std::memory_order_relaxed);
    }
    return -1;
}
