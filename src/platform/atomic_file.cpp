#include "platform/atomic_file.h"

#include <cerrno>
#include <climits>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/parallel_rows.h"

mode_t ModeForReplacing(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    // umask can only be read by setting it; put it straight back.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

namespace {

// The folder of a path, with its slash ("" for a bare name).
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A hidden name of fixed length for the new contents beside the target: the
// target's own name may already be as long as a name can be.
constexpr char kTempStem[] = ".paint-";
constexpr std::size_t kTempLetters = 6;

std::string FreshTempName(const std::string& folder)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kTempLetters];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
        static thread_local unsigned long s_count = 0;
        unsigned long mix = (unsigned long)std::time(nullptr) * 2654435761u ^ (unsigned long)::getpid() ^ ++s_count * 40503u;
        for (unsigned char& b : bytes) {
            b = (unsigned char)(mix & 0xff);
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
        }
    }
    std::string name = folder + kTempStem;
    for (unsigned char b : bytes)
        name += kLetters[b % (sizeof kLetters - 1)];
    return name;
}

// Files are linked into place through /proc: without it no unnamed file.
bool ProcFdsLinkable()
{
    static const bool s_yes = ::access("/proc/self/fd", X_OK) == 0;
    return s_yes;
}

} // namespace

AtomicFile::AtomicFile(std::string target) : m_target(std::move(target)) {}

AtomicFile::~AtomicFile()
{
    // An unnamed file goes with its descriptor.
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_temp.empty())
        ::unlink(m_temp.c_str());
}

bool AtomicFile::Create()
{
    if (m_target.empty() || m_fd >= 0 || m_committed)
        return false;
    // Through a symbolic link the file it points to is replaced; renaming
    // over the link itself would leave that file unchanged.
    if (char* real = ::realpath(m_target.c_str(), nullptr)) {
        m_target = real;
        std::free(real);
    }
    const std::string folder = FolderOf(m_target);
    const mode_t mode = ModeForReplacing(m_target);
    int fd = -1;
    if (ProcFdsLinkable()) {
        fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // Refused as such (an old kernel, a file system without them): a
        // named temporary file. Any other refusal would be that file's too.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
    }
    if (fd >= 0) {
        m_unnamed = true;
    } else {
        std::string tmpl = folder + kTempStem + std::string(kTempLetters, 'X');
        fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        m_temp = std::move(tmpl); // (no copy: nothing allocated once the file exists)
    }
    m_fd = fd;
    // Both are made 0600; the replaced file keeps its own mode.
    return ::fchmod(m_fd, mode) == 0;
}

bool AtomicFile::Write(const std::uint8_t* data, std::size_t size)
{
    if (m_fd < 0 || m_writeError != 0)
        return false;
    // The gathered bytes take those that continue or overwrite them.
    if (m_piece.empty())
        m_pieceAt = m_at;
    else if (m_at < m_pieceAt || m_at > m_pieceAt + std::int64_t(m_piece.size())) {
        if (!Flush())
            return false;
        m_pieceAt = m_at;
    }
    const std::size_t off = std::size_t(m_at - m_pieceAt);
    if (off + size <= kPiece) {
        const std::size_t over = std::min(size, m_piece.size() - off);
        std::copy(data, data + over, m_piece.begin() + std::ptrdiff_t(off));
        m_piece.insert(m_piece.end(), data + over, data + size);
        m_at += std::int64_t(size);
        m_size = std::max(m_size, m_pieceAt + std::int64_t(m_piece.size()));
        return m_piece.size() < kPiece || Flush();
    }
    if (!Flush())
        return false;
    if (size < kPiece)
        return Write(data, size);
    if (!WriteAt(m_at, data, size))
        return false;
    m_at += std::int64_t(size);
    m_size = std::max(m_size, m_at);
    return true;
}

bool AtomicFile::Flush()
{
    if (m_piece.empty())
        return m_writeError == 0;
    const bool ok = WriteAt(m_pieceAt, m_piece.data(), m_piece.size());
    m_piece.clear();
    return ok;
}

bool AtomicFile::WriteAt(std::int64_t at, const std::uint8_t* data, std::size_t size)
{
    if (m_writeError != 0)
        return false;
    if (at != m_fdAt) {
        if (::lseek(m_fd, off_t(at), SEEK_SET) < 0) {
            m_writeError = errno;
            return false;
        }
        m_fdAt = at;
    }
    std::size_t done = 0;
    while (done < size) {
        if (CancelScope::Cancelled()) {
            m_writeError = ECANCELED;
            return false;
        }
        const ssize_t n = ::write(m_fd, data + done, std::min(size - done, kPiece));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_writeError = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += std::size_t(n);
        m_fdAt += n;
    }
    return true;
}

std::int64_t AtomicFile::Seek(std::int64_t offset, int whence)
{
    if (m_fd < 0 || m_writeError != 0)
        return -1;
    const std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m_at : whence == SEEK_END ? m_size : -1;
    if (base < 0 || (offset > 0 && base > std::int64_t(std::numeric_limits<off_t>::max()) - offset) || base + offset < 0) {
        errno = EINVAL;
        return -1;
    }
    m_at = base + offset;
    return m_at;
}

namespace {
thread_local CommitGate t_gate = nullptr;
} // namespace

CommitGate SetCommitGate(CommitGate gate) { return std::exchange(t_gate, gate); }

bool AtomicFile::LinkInPlace()
{
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    // A file is there: the new one gets a free name beside it for a moment
    // and replaces it in one rename.
    const std::string folder = FolderOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = FreshTempName(folder);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (::rename(temp.c_str(), m_target.c_str()) == 0)
                return true;
            ::unlink(temp.c_str());
            return false;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool AtomicFile::Commit()
{
    if (m_fd < 0 || m_committed)
        return false;
    bool ok = Flush() && !CancelScope::Cancelled() && ::fsync(m_fd) == 0;
    if (!m_unnamed) {
        ok = ::close(m_fd) == 0 && ok;
        m_fd = -1;
    }
    if (!ok || (t_gate ? !t_gate() : CancelScope::Cancelled()))
        return false;
    if (m_unnamed) {
        // Named while open; synced, so its close has nothing left to say.
        if (!LinkInPlace())
            return false;
        ::close(m_fd);
        m_fd = -1;
    } else if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        return false;
    }
    m_committed = true;
    return true;
}

bool WriteWholeFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    AtomicFile file(path);
    return file.Create() && file.Write(bytes.data(), bytes.size()) && file.Commit();
}
