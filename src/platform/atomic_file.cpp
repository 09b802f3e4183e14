#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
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

AtomicFile::AtomicFile(std::string target, std::string tempSuffix)
    : m_target(std::move(target)), m_suffix(std::move(tempSuffix))
{
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_temp.empty())
        ::unlink(m_temp.c_str());
}

bool AtomicFile::Create()
{
    if (m_target.empty() || m_fd >= 0)
        return false;
    // Through a symbolic link the file it points to is replaced; renaming
    // over the link itself would leave that file unchanged.
    if (char* real = ::realpath(m_target.c_str(), nullptr)) {
        m_target = real;
        std::free(real);
    }
    const std::size_t slash = m_target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    std::string tmpl = folder + "." + name + ".XXXXXX" + m_suffix;
    const int fd = ::mkostemps(tmpl.data(), static_cast<int>(m_suffix.size()), O_CLOEXEC);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_temp = std::move(tmpl); // (no copy: nothing allocated once the file exists)
    // mkstemp makes the file 0600; the replaced file keeps its own mode.
    if (::fchmod(m_fd, ModeForReplacing(m_target)) != 0)
        return false;
    return true;
}

bool AtomicFile::Write(const std::uint8_t* data, std::size_t size)
{
    if (m_fd < 0 || m_writeError != 0)
        return false;
    if (m_piece.size() + size <= kPiece) {
        m_piece.insert(m_piece.end(), data, data + size);
        return m_piece.size() < kPiece || Flush();
    }
    if (!Flush())
        return false;
    if (size < kPiece)
        return Write(data, size);
    return WriteOut(data, size);
}

bool AtomicFile::Flush()
{
    if (m_piece.empty())
        return m_writeError == 0;
    const bool ok = WriteOut(m_piece.data(), m_piece.size());
    m_piece.clear();
    return ok;
}

bool AtomicFile::WriteOut(const std::uint8_t* data, std::size_t size)
{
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
            if (m_writeError == 0)
                m_writeError = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

std::int64_t AtomicFile::Seek(std::int64_t offset, int whence)
{
    if (m_fd < 0 || !Flush())
        return -1;
    return std::int64_t(::lseek(m_fd, off_t(offset), whence));
}

namespace {
thread_local CommitGate t_gate = nullptr;
} // namespace

CommitGate SetCommitGate(CommitGate gate) { return std::exchange(t_gate, gate); }

bool AtomicFile::Commit()
{
    if (m_temp.empty() || m_committed)
        return false;
    bool ok = true;
    if (m_fd >= 0) {
        ok = Flush() && !CancelScope::Cancelled();
        ok = ok && ::fsync(m_fd) == 0;
        ok = ::close(m_fd) == 0 && ok;
        m_fd = -1;
    }
    if (!ok || (t_gate ? !t_gate() : CancelScope::Cancelled()))
        return false;
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        return false;
    m_committed = true;
    return true;
}

bool WriteWholeFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    AtomicFile file(path);
    return file.Create() && file.Write(bytes.data(), bytes.size()) && file.Commit();
}
