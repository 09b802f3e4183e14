// Loaded into the real program (LD_PRELOAD) by the tests: a folder on a mount
// whose every write() takes PAINT_SLOW_WRITE_MS milliseconds. Each write to a
// file directly inside PAINT_SLOW_WRITE_FOLDER first adds a line to the file
// PAINT_SLOW_WRITE_LOG: the name of the thread that made it and its size.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool InSlowFolder(int fd)
{
    static const char* folder = std::getenv("PAINT_SLOW_WRITE_FOLDER");
    if (!folder || !*folder)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    const std::size_t len = std::strlen(folder);
    return std::strncmp(path, folder, len) == 0 && path[len] == '/' && !std::strchr(path + len + 1, '/');
}

void Note(std::size_t size)
{
    const char* log = std::getenv("PAINT_SLOW_WRITE_LOG");
    if (!log)
        return;
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (fd < 0)
        return;
    char name[17] = {};
    ::prctl(PR_GET_NAME, name);
    char line[64];
    const int len = std::snprintf(line, sizeof line, "%s %zu\n", name, size);
    static_cast<void>(::syscall(SYS_write, fd, line, std::size_t(len)));
    ::close(fd);
}

void Wait()
{
    const char* ms = std::getenv("PAINT_SLOW_WRITE_MS");
    const long n = ms ? std::atol(ms) : 50;
    timespec left{n / 1000, (n % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0) {
    }
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, std::size_t size)
{
    if (InSlowFolder(fd)) {
        Note(size);
        Wait();
    }
    return ssize_t(::syscall(SYS_write, fd, data, size));
}
