// Loaded into the real program (LD_PRELOAD) by the tests: a folder on a mount
// that stops answering. Opening a file directly inside PAINT_SLOW_FOLDER whose
// name starts with "slow" blocks, as a read of a dead network mount does, until
// the program ends; each such open first adds a line to the file
// PAINT_SLOW_LOG naming the thread that made it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool IsSlow(const char* path)
{
    static const char* folder = std::getenv("PAINT_SLOW_FOLDER");
    if (!folder || !*folder || !path)
        return false;
    const std::size_t n = std::strlen(folder);
    return std::strncmp(path, folder, n) == 0 && path[n] == '/' && std::strncmp(path + n + 1, "slow", 4) == 0
        && !std::strchr(path + n + 1, '/');
}

// Never returns.
void Hang()
{
    if (const char* log = std::getenv("PAINT_SLOW_LOG")) {
        const int fd = int(::syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
        if (fd >= 0) {
            char name[17] = {};
            ::prctl(PR_GET_NAME, name);
            char line[32];
            const int len = std::snprintf(line, sizeof line, "%s\n", name);
            static_cast<void>(::write(fd, line, std::size_t(len)));
            ::close(fd);
        }
    }
    for (;;) {
        const timespec second{1, 0};
        ::nanosleep(&second, nullptr);
    }
}

template <class Fn>
Fn Next(const char* name)
{
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    if (IsSlow(path))
        Hang();
    static auto next = Next<int (*)(const char*, int, ...)>("open");
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    if (IsSlow(path))
        Hang();
    static auto next = Next<int (*)(const char*, int, ...)>("open64");
    return next(path, flags, mode);
}

int __open_2(const char* path, int flags)
{
    if (IsSlow(path))
        Hang();
    static auto next = Next<int (*)(const char*, int)>("__open_2");
    return next(path, flags);
}

int __open64_2(const char* path, int flags)
{
    if (IsSlow(path))
        Hang();
    static auto next = Next<int (*)(const char*, int)>("__open64_2");
    return next(path, flags);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    if (IsSlow(path))
        Hang();
    static auto next = Next<int (*)(int, const char*, int, ...)>("openat");
    return next(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    if (IsSlow(path))
        Hang();
    static auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
    return next(dir, path, flags, mode);
}

FILE* fopen(const char* path, const char* how)
{
    if (IsSlow(path))
        Hang();
    static auto next = Next<FILE* (*)(const char*, const char*)>("fopen");
    return next(path, how);
}

FILE* fopen64(const char* path, const char* how)
{
    if (IsSlow(path))
        Hang();
    static auto next = Next<FILE* (*)(const char*, const char*)>("fopen64");
    return next(path, how);
}

} // extern "C"
