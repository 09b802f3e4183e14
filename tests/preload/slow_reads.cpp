// Loaded into the real program (LD_PRELOAD) by the tests: a folder on a mount
// that answers slowly or not at all, and a witness of which thread asked it.
//
// PAINT_SLOW_FOLDER: opening a file directly inside it whose name starts with
// "slow" blocks, as a read of a dead network mount does, until the program
// ends; each such open first adds a line to the file PAINT_SLOW_LOG naming
// the thread that made it.
//
// PAINT_WATCH_FOLDER: every call on a path under it (the folder itself and
// all below; hidden names left out when PAINT_WATCH_SKIP_HIDDEN is set, for
// a folder that is the program's home, whose dot files are the desktop's
// and not a user's pictures) adds a line to the file PAINT_WATCH_LOG,
//     <main|worker> <thread name> <call> <path>
// "main" when the window's thread made it, and then waits PAINT_WATCH_MS
// milliseconds (only the calls named in the comma-separated list
// PAINT_WATCH_SLOW when it is set) before it goes on, when it adds the line
// again ending in " waited".
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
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

// Appends a line to the log an environment variable names (raw system calls:
// nothing here may come back into the functions below).
void AppendLine(const char* variable, const char* line, std::size_t len)
{
    const char* log = std::getenv(variable);
    if (!log || !*log)
        return;
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (fd < 0)
        return;
    static_cast<void>(::syscall(SYS_write, fd, line, len));
    ::syscall(SYS_close, fd);
}

void Sleep(long ms)
{
    timespec left{ms / 1000, (ms % 1000) * 1000000};
    while (::nanosleep(&left, &left) != 0) {
    }
}

// Never returns.
void Hang()
{
    char name[17] = {};
    ::prctl(PR_GET_NAME, name);
    char line[32];
    const int len = std::snprintf(line, sizeof line, "%s\n", name);
    AppendLine("PAINT_SLOW_LOG", line, std::size_t(len));
    for (;;)
        Sleep(1000);
}

// The absolute form of path as seen from the folder open as dir (AT_FDCWD:
// the working folder) into out; false when it cannot be told.
bool Absolute(int dir, const char* path, char* out, std::size_t size)
{
    if (!path)
        return false;
    if (path[0] == '/') {
        std::snprintf(out, size, "%s", path);
        return true;
    }
    char base[4096];
    long n = 0;
    if (dir == AT_FDCWD) {
        n = ::syscall(SYS_getcwd, base, sizeof base);
        n = n > 0 ? long(std::strlen(base)) : -1;
    } else {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
        n = ::syscall(SYS_readlinkat, AT_FDCWD, link, base, sizeof base - 1);
    }
    if (n <= 0)
        return false;
    base[n] = '\0';
    std::snprintf(out, size, "%s/%s", base, path);
    return true;
}

// Whether a call named call is to be slowed (PAINT_WATCH_SLOW lists them).
bool Slowed(const char* call)
{
    static const char* list = std::getenv("PAINT_WATCH_SLOW");
    if (!list || !*list)
        return true;
    const std::size_t n = std::strlen(call);
    for (const char* at = list; (at = std::strstr(at, call)) != nullptr; at += n)
        if ((at == list || at[-1] == ',') && (at[n] == ',' || at[n] == '\0'))
            return true;
    return false;
}

// Whether a path ("/a/.b/c") names something hidden on its way ("." and
// ".." are not).
bool HasHiddenName(const char* path)
{
    for (const char* at = std::strchr(path, '/'); at; at = std::strchr(at + 1, '/'))
        if (at[1] == '.' && at[2] != '/' && at[2] != '\0' && !(at[2] == '.' && (at[3] == '/' || at[3] == '\0')))
            return true;
    return false;
}

// Logs and slows a call on a path under the watched folder.
void Watch(const char* call, int dir, const char* path)
{
    static const char* folder = std::getenv("PAINT_WATCH_FOLDER");
    if (!folder || !*folder)
        return;
    char full[4096 + 256];
    if (!Absolute(dir, path, full, sizeof full))
        return;
    const std::size_t n = std::strlen(folder);
    if (std::strncmp(full, folder, n) != 0 || (full[n] != '/' && full[n] != '\0'))
        return;
    static const bool skipHidden = std::getenv("PAINT_WATCH_SKIP_HIDDEN") != nullptr;
    if (skipHidden && HasHiddenName(full + n))
        return;
    char name[17] = {};
    ::prctl(PR_GET_NAME, name);
    const bool main = ::syscall(SYS_gettid) == ::getpid();
    char line[sizeof full + 64];
    const int len = std::snprintf(line, sizeof line, "%s %s %s %s\n", main ? "main" : "worker", name, call, full);
    if (len <= 0 || std::size_t(len) >= sizeof line)
        return; // (cannot be: the path fits)
    AppendLine("PAINT_WATCH_LOG", line, std::size_t(len));
    static const long ms = std::getenv("PAINT_WATCH_MS") ? std::atol(std::getenv("PAINT_WATCH_MS")) : 0;
    if (ms <= 0 || !Slowed(call))
        return;
    Sleep(ms);
    // and once more as it goes on, ending in " waited"
    line[len - 1] = '\0';
    char after[sizeof line + 8];
    const int n2 = std::snprintf(after, sizeof after, "%s waited\n", line);
    if (n2 > 0 && std::size_t(n2) < sizeof after)
        AppendLine("PAINT_WATCH_LOG", after, std::size_t(n2));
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

// The next definition of the function name, of the type the system's header
// gives it.
#define NEXT(name) static const auto next = Next<decltype(&::name)>(#name)

// A call on one path that takes one more argument, written down as call.
#define WATCHED_PATH_CALL(Result, name, call, Other)                                                                  \
    Result name(const char* path, Other other) noexcept                                                                \
    {                                                                                                                  \
        Watch(call, AT_FDCWD, path);                                                                                   \
        NEXT(name);                                                                                                    \
        return next(path, other);                                                                                      \
    }

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    if (IsSlow(path))
        Hang();
    Watch("open", AT_FDCWD, path);
    NEXT(open);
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
    Watch("open", AT_FDCWD, path);
    NEXT(open64);
    return next(path, flags, mode);
}

int __open_2(const char* path, int flags)
{
    if (IsSlow(path))
        Hang();
    Watch("open", AT_FDCWD, path);
    static const auto next = Next<int (*)(const char*, int)>("__open_2");
    return next(path, flags);
}

int __open64_2(const char* path, int flags)
{
    if (IsSlow(path))
        Hang();
    Watch("open", AT_FDCWD, path);
    static const auto next = Next<int (*)(const char*, int)>("__open64_2");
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
    Watch("openat", dir, path);
    NEXT(openat);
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
    Watch("openat", dir, path);
    NEXT(openat64);
    return next(dir, path, flags, mode);
}

int __openat_2(int dir, const char* path, int flags)
{
    Watch("openat", dir, path);
    static const auto next = Next<int (*)(int, const char*, int)>("__openat_2");
    return next(dir, path, flags);
}

int __openat64_2(int dir, const char* path, int flags)
{
    Watch("openat", dir, path);
    static const auto next = Next<int (*)(int, const char*, int)>("__openat64_2");
    return next(dir, path, flags);
}

FILE* fopen(const char* path, const char* how)
{
    if (IsSlow(path))
        Hang();
    Watch("fopen", AT_FDCWD, path);
    NEXT(fopen);
    return next(path, how);
}

FILE* fopen64(const char* path, const char* how)
{
    if (IsSlow(path))
        Hang();
    Watch("fopen", AT_FDCWD, path);
    NEXT(fopen64);
    return next(path, how);
}

WATCHED_PATH_CALL(int, stat, "stat", struct stat*)
WATCHED_PATH_CALL(int, stat64, "stat", struct stat64*)
WATCHED_PATH_CALL(int, lstat, "lstat", struct stat*)
WATCHED_PATH_CALL(int, lstat64, "lstat", struct stat64*)

int fstatat(int dir, const char* path, struct stat* st, int flags) noexcept
{
    Watch("fstatat", dir, path);
    NEXT(fstatat);
    return next(dir, path, st, flags);
}

int fstatat64(int dir, const char* path, struct stat64* st, int flags) noexcept
{
    Watch("fstatat", dir, path);
    NEXT(fstatat64);
    return next(dir, path, st, flags);
}

int statx(int dir, const char* path, int flags, unsigned mask, struct statx* st) noexcept
{
    Watch("statx", dir, path);
    NEXT(statx);
    return next(dir, path, flags, mask, st);
}

WATCHED_PATH_CALL(int, access, "access", int)
WATCHED_PATH_CALL(int, euidaccess, "access", int)
WATCHED_PATH_CALL(int, eaccess, "access", int)

int faccessat(int dir, const char* path, int how, int flags) noexcept
{
    Watch("faccessat", dir, path);
    NEXT(faccessat);
    return next(dir, path, how, flags);
}

DIR* opendir(const char* path)
{
    Watch("opendir", AT_FDCWD, path);
    NEXT(opendir);
    return next(path);
}

ssize_t readlink(const char* path, char* to, size_t size) noexcept
{
    Watch("readlink", AT_FDCWD, path);
    NEXT(readlink);
    return next(path, to, size);
}

ssize_t readlinkat(int dir, const char* path, char* to, size_t size) noexcept
{
    Watch("readlink", dir, path);
    NEXT(readlinkat);
    return next(dir, path, to, size);
}

// (glibc resolves links inside realpath by calls of its own, never seen above.)
WATCHED_PATH_CALL(char*, realpath, "realpath", char*)
WATCHED_PATH_CALL(int, statfs, "statfs", struct statfs*)
WATCHED_PATH_CALL(int, statfs64, "statfs", struct statfs64*)
WATCHED_PATH_CALL(int, statvfs, "statfs", struct statvfs*)
WATCHED_PATH_CALL(int, statvfs64, "statfs", struct statvfs64*)

// What a save does besides its open: the rename into place, a temporary
// file removed.
int rename(const char* from, const char* to) noexcept
{
    Watch("rename", AT_FDCWD, to);
    NEXT(rename);
    return next(from, to);
}

int unlink(const char* path) noexcept
{
    Watch("unlink", AT_FDCWD, path);
    NEXT(unlink);
    return next(path);
}

int remove(const char* path) noexcept
{
    Watch("unlink", AT_FDCWD, path);
    NEXT(remove);
    return next(path);
}

} // extern "C"
