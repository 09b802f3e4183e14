// Loaded into the real program (LD_PRELOAD) by the tests: a folder on a mount
// that answers slowly or not at all, and a witness of which thread asked it.
//
// PAINT_SLOW_FOLDER: opening a file directly inside it whose name starts with
// "slow" blocks, as a read of a dead network mount does, until the program
// ends; each such open first adds a line to the file PAINT_SLOW_LOG naming
// the thread that made it.
//
// PAINT_WATCH_FOLDER: every call on a path under it (the folder itself and
// all below, however the path spells it: through a link, with "//" or "..";
// the folder is known by its device and inode) and every call on a
// descriptor or directory stream open on such a path (read, write, fstat,
// fsync, close, readdir ...) adds a line to the file PAINT_WATCH_LOG,
//     <main|worker> <thread name> <call> <path>
// "main" when the window's thread made it (a descriptor's path as the system
// tells it), and then waits PAINT_WATCH_MS milliseconds (only the calls
// named in the comma-separated list PAINT_WATCH_SLOW when it is set) before
// it goes on, when it adds the line again ending in " waited".
// PAINT_WATCH_UNTIL: a path; a slowed call then waits until it exists (at
// most PAINT_WATCH_MS), so that a test lets the call go when it has done
// what it does meanwhile, however slow the machine.
// PAINT_WATCH_EXCUSE: names under the folder, separated by ':' (".Xauthority",
// ".cache/fontconfig"), whose calls are not written down: the desktop's own
// files that its libraries read at the start when the folder is a home.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sendfile.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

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

// A path as the system tells it for an open descriptor into out ("" for a
// socket, a pipe and the like; a removed file's name without " (deleted)").
bool DescriptorPath(int fd, char* out, std::size_t size)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const long n = ::syscall(SYS_readlinkat, AT_FDCWD, link, out, size - 1);
    if (n <= 0 || out[0] != '/')
        return false;
    out[n] = '\0';
    static const char kDeleted[] = " (deleted)";
    const std::size_t k = sizeof kDeleted - 1;
    if (std::size_t(n) > k && std::strcmp(out + n - k, kDeleted) == 0)
        out[n - k] = '\0';
    return true;
}

// The canonical form of path from dir (links followed), through a descriptor
// that only names it.
bool Canonical(int dir, const char* path, char* out, std::size_t size)
{
    const int fd = int(::syscall(SYS_openat, dir, path, O_PATH | O_CLOEXEC));
    if (fd < 0)
        return false;
    const bool ok = DescriptorPath(fd, out, size);
    ::syscall(SYS_close, fd);
    return ok;
}

struct Identity {
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
};

bool IdentityOf(const char* path, Identity& id, int flags = 0)
{
    struct statx st{};
    if (::syscall(SYS_statx, AT_FDCWD, path, AT_NO_AUTOMOUNT | flags, STATX_INO, &st) != 0)
        return false;
    id = Identity{st.stx_dev_major, st.stx_dev_minor, st.stx_ino};
    return true;
}

// The watched folder: its canonical path and its identity.
struct Folder {
    bool set = false;
    char path[4096] = {};
    std::size_t length = 0;
    Identity id;
};

const Folder& Watched()
{
    static const Folder folder = [] {
        Folder f;
        const char* given = std::getenv("PAINT_WATCH_FOLDER");
        if (!given || !*given || !Canonical(AT_FDCWD, given, f.path, sizeof f.path) || !IdentityOf(f.path, f.id))
            return f;
        f.length = std::strlen(f.path);
        f.set = true;
        return f;
    }();
    return folder;
}

// Whether the canonical path is the watched folder or lies under it; rel
// then gets what follows the folder in it ("" for the folder, "/a/b").
// Found by the identity of each folder on its way, so that a second mount
// of the folder counts as well.
bool UnderWatched(const char* canonical, const char*& rel)
{
    const Folder& f = Watched();
    if (std::strncmp(canonical, f.path, f.length) == 0 && (canonical[f.length] == '/' || canonical[f.length] == '\0')) {
        rel = canonical + f.length;
        return true;
    }
    char prefix[4096];
    const std::size_t n = std::strlen(canonical);
    if (n >= sizeof prefix)
        return false;
    std::memcpy(prefix, canonical, n + 1);
    for (std::size_t i = 1; i <= n; ++i) {
        if (canonical[i] != '/' && canonical[i] != '\0')
            continue;
        prefix[i] = '\0';
        Identity id;
        // (The last name as it is: a link there is not what it points at.)
        const bool same = IdentityOf(prefix, id, i == n ? AT_SYMLINK_NOFOLLOW : 0) && id.major == f.id.major && id.minor == f.id.minor && id.inode == f.id.inode;
        prefix[i] = canonical[i];
        if (same) {
            rel = canonical + i;
            return true;
        }
    }
    return false;
}

// Whether a name under the folder (rel as UnderWatched gives it) is one of
// PAINT_WATCH_EXCUSE's, or below one.
bool Excused(const char* rel)
{
    static const char* list = std::getenv("PAINT_WATCH_EXCUSE");
    if (!list || !*list || rel[0] != '/')
        return false;
    ++rel;
    for (const char* at = list; *at;) {
        const char* end = std::strchr(at, ':');
        const std::size_t n = end ? std::size_t(end - at) : std::strlen(at);
        if (n > 0 && std::strncmp(rel, at, n) == 0 && (rel[n] == '/' || rel[n] == '\0'))
            return true;
        if (!end)
            break;
        at = end + 1;
    }
    return false;
}

// Whether a call on path from dir reaches the watched folder: the path itself
// (the folder, or a link elsewhere to what lies in it), or the nearest folder
// on its way that exists, with the names after it (a name about to be made,
// a link in the folder, a file looked for that is not there).
// A call that takes a link for itself (readlink, lstat, unlink, rename ...)
// does not follow its last name: only the folder that holds it counts.
bool Reaches(int dir, const char* path, bool follow = true)
{
    char canonical[4096];
    const char* rel = nullptr;
    if (!*path)
        return (dir == AT_FDCWD ? Canonical(AT_FDCWD, ".", canonical, sizeof canonical)
                                : DescriptorPath(dir, canonical, sizeof canonical))
               && UnderWatched(canonical, rel) && !Excused(rel);
    if (follow && Canonical(dir, path, canonical, sizeof canonical) && UnderWatched(canonical, rel))
        return !Excused(rel);
    char prefix[4096];
    const std::size_t n = std::strlen(path);
    if (n >= sizeof prefix)
        return false;
    std::memcpy(prefix, path, n + 1);
    for (;;) {
        char* slash = std::strrchr(prefix, '/');
        const char* rest = path + (slash ? slash - prefix + 1 : 0);
        if (slash == prefix)
            slash[1] = '\0'; // the root
        else if (slash)
            *slash = '\0';
        if (!Canonical(dir, slash ? prefix : ".", canonical, sizeof canonical)) {
            if (!slash || slash == prefix)
                return false;
            continue;
        }
        const std::size_t c = std::strlen(canonical);
        std::snprintf(canonical + c, sizeof canonical - c, "%s%s", c > 1 ? "/" : "", rest);
        return UnderWatched(canonical, rel) && !Excused(rel);
    }
}

// Writes down (and slows) a call on the path shown, made on the watched folder.
void Note(const char* call, const char* shown)
{
    char name[17] = {};
    ::prctl(PR_GET_NAME, name);
    const bool main = ::syscall(SYS_gettid) == ::getpid();
    char line[4096 + 256 + 64];
    const int len = std::snprintf(line, sizeof line, "%s %s %s %s\n", main ? "main" : "worker", name, call, shown);
    if (len <= 0 || std::size_t(len) >= sizeof line)
        return; // (cannot be: the path fits)
    AppendLine("PAINT_WATCH_LOG", line, std::size_t(len));
    static const long ms = std::getenv("PAINT_WATCH_MS") ? std::atol(std::getenv("PAINT_WATCH_MS")) : 0;
    if (ms <= 0 || !Slowed(call))
        return;
    static const char* until = std::getenv("PAINT_WATCH_UNTIL");
    if (until && *until) {
        for (long waited = 0; waited < ms && ::syscall(SYS_faccessat, AT_FDCWD, until, F_OK) != 0; waited += 20)
            Sleep(20);
    } else {
        Sleep(ms);
    }
    // and once more as it goes on, ending in " waited"
    line[len - 1] = '\0';
    char after[sizeof line + 8];
    const int n2 = std::snprintf(after, sizeof after, "%s waited\n", line);
    if (n2 > 0 && std::size_t(n2) < sizeof after)
        AppendLine("PAINT_WATCH_LOG", after, std::size_t(n2));
}

// Logs and slows a call on a path that reaches the watched folder, shown as
// the program spelled it (made absolute).
void Watch(const char* call, int dir, const char* path, bool follow = true)
{
    if (!path || !Watched().set)
        return;
    const int saved = errno;
    char full[4096 + 256];
    // (An empty path is a call on the descriptor dir: shown by what it is open on.)
    if (Reaches(dir, path, follow)
        && (*path ? Absolute(dir, path, full, sizeof full)
                  : dir == AT_FDCWD ? Canonical(AT_FDCWD, ".", full, sizeof full)
                                    : DescriptorPath(dir, full, sizeof full)))
        Note(call, full);
    errno = saved;
}

// The files the program was started with open (a test runner's log, say):
// not the program's to have opened, so no call on them is its own.
struct Inherited {
    int fd;
    dev_t dev;
    ino_t ino;
};
Inherited g_inherited[64];
int g_inheritedCount = 0;

__attribute__((constructor)) void NoteInherited()
{
    for (int fd = 0; fd < 1024 && g_inheritedCount < int(std::size(g_inherited)); ++fd) {
        struct stat st {};
        if (::syscall(SYS_fstat, fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            g_inherited[g_inheritedCount++] = {fd, st.st_dev, st.st_ino};
    }
}

bool IsInherited(int fd)
{
    for (int i = 0; i < g_inheritedCount; ++i) {
        if (g_inherited[i].fd != fd)
            continue;
        struct stat st {};
        return ::syscall(SYS_fstat, fd, &st) == 0 && st.st_dev == g_inherited[i].dev
            && st.st_ino == g_inherited[i].ino;
    }
    return false;
}

// Logs and slows a call on a descriptor open on something under the folder.
void WatchDescriptor(const char* call, int fd)
{
    if (fd < 0 || !Watched().set || IsInherited(fd))
        return;
    const int saved = errno;
    char path[4096];
    const char* rel = nullptr;
    if (DescriptorPath(fd, path, sizeof path) && UnderWatched(path, rel) && !Excused(rel))
        Note(call, path);
    errno = saved;
}

void WatchStream(const char* call, FILE* stream)
{
    if (stream)
        WatchDescriptor(call, ::fileno(stream));
}

void WatchListing(const char* call, DIR* listing)
{
    if (listing)
        WatchDescriptor(call, ::dirfd(listing));
}

// A call on two paths (a move, a link) reaches the folder by either: written
// down once, by the name it makes, else the one it takes.
void WatchPair(const char* call, int fromDir, const char* from, int toDir, const char* to)
{
    if (!Watched().set || !from || !to)
        return;
    const int saved = errno;
    char full[4096 + 256];
    if (Reaches(toDir, to, false) ? Absolute(toDir, to, full, sizeof full)
                                  : Reaches(fromDir, from, false) && Absolute(fromDir, from, full, sizeof full))
        Note(call, full);
    errno = saved;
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

// A call on a handle (a descriptor fd, a listing, a stream) that watch
// writes down; params and args as written in the declaration and the call;
// ex: what the system header says the call throws (noexcept, or nothing).
#define WATCHED_HANDLE_CALL(Result, name, watch, handle, call, params, args, ex)                                     \
    Result name params ex                                                                                              \
    {                                                                                                                  \
        watch(call, handle);                                                                                           \
        NEXT(name);                                                                                                    \
        return next args;                                                                                              \
    }
#define WATCHED_DESCRIPTOR_CALL(Result, name, call, params, args, ex)                                                 \
    WATCHED_HANDLE_CALL(Result, name, WatchDescriptor, fd, call, params, args, ex)
// (glibc reads, writes and closes a listing's and a stream's descriptor inside.)
#define WATCHED_LISTING_CALL(Result, name, call, params, args)                                                         \
    WATCHED_HANDLE_CALL(Result, name, WatchListing, listing, call, params, args, )
#define WATCHED_STREAM_CALL(Result, name, call, params, args)                                                          \
    WATCHED_HANDLE_CALL(Result, name, WatchStream, stream, call, params, args, )

// A call on a path from a folder's descriptor, as above.
#define WATCHED_AT_CALL(Result, name, call, params, args, ex)                                                         \
    Result name params ex                                                                                              \
    {                                                                                                                  \
        Watch(call, dir, path);                                                                                        \
        NEXT(name);                                                                                                    \
        return next args;                                                                                              \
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
int lstat(const char* path, struct stat* st) noexcept
{
    Watch("lstat", AT_FDCWD, path, false);
    NEXT(lstat);
    return next(path, st);
}

int lstat64(const char* path, struct stat64* st) noexcept
{
    Watch("lstat", AT_FDCWD, path, false);
    NEXT(lstat64);
    return next(path, st);
}

int fstatat(int dir, const char* path, struct stat* st, int flags) noexcept
{
    Watch("fstatat", dir, path, !(flags & AT_SYMLINK_NOFOLLOW));
    NEXT(fstatat);
    return next(dir, path, st, flags);
}

int fstatat64(int dir, const char* path, struct stat64* st, int flags) noexcept
{
    Watch("fstatat", dir, path, !(flags & AT_SYMLINK_NOFOLLOW));
    NEXT(fstatat64);
    return next(dir, path, st, flags);
}

int statx(int dir, const char* path, int flags, unsigned mask, struct statx* st) noexcept
{
    Watch("statx", dir, path, !(flags & AT_SYMLINK_NOFOLLOW));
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
    Watch("readlink", AT_FDCWD, path, false);
    NEXT(readlink);
    return next(path, to, size);
}

ssize_t readlinkat(int dir, const char* path, char* to, size_t size) noexcept
{
    Watch("readlink", dir, path, false);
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
    WatchPair("rename", AT_FDCWD, from, AT_FDCWD, to);
    NEXT(rename);
    return next(from, to);
}

int unlink(const char* path) noexcept
{
    Watch("unlink", AT_FDCWD, path, false);
    NEXT(unlink);
    return next(path);
}

int remove(const char* path) noexcept
{
    Watch("unlink", AT_FDCWD, path, false);
    NEXT(remove);
    return next(path);
}

// Paths off the list above: names made, linked, moved, removed, changed,
// and the temporary files whose open glibc makes inside.
int renameat(int dir, const char* from, int toDir, const char* to) noexcept
{
    WatchPair("rename", dir, from, toDir, to);
    NEXT(renameat);
    return next(dir, from, toDir, to);
}

int renameat2(int dir, const char* from, int toDir, const char* to, unsigned flags) noexcept
{
    WatchPair("rename", dir, from, toDir, to);
    NEXT(renameat2);
    return next(dir, from, toDir, to, flags);
}

int link(const char* from, const char* to) noexcept
{
    WatchPair("link", AT_FDCWD, from, AT_FDCWD, to);
    NEXT(link);
    return next(from, to);
}

int linkat(int dir, const char* from, int toDir, const char* to, int flags) noexcept
{
    // (An unnamed file linked into place comes by its descriptor.)
    if ((flags & AT_EMPTY_PATH) && !*from) {
        WatchDescriptor("link", dir);
        Watch("link", toDir, to, false);
    } else {
        WatchPair("link", dir, from, toDir, to);
    }
    NEXT(linkat);
    return next(dir, from, toDir, to, flags);
}

int symlink(const char* target, const char* path) noexcept
{
    Watch("symlink", AT_FDCWD, path, false);
    NEXT(symlink);
    return next(target, path);
}

int symlinkat(const char* target, int dir, const char* path) noexcept
{
    Watch("symlink", dir, path, false);
    NEXT(symlinkat);
    return next(target, dir, path);
}

int unlinkat(int dir, const char* path, int flags) noexcept
{
    Watch("unlink", dir, path, false);
    NEXT(unlinkat);
    return next(dir, path, flags);
}
WATCHED_PATH_CALL(int, mkdir, "mkdir", mode_t)
WATCHED_AT_CALL(int, mkdirat, "mkdir", (int dir, const char* path, mode_t mode), (dir, path, mode), noexcept)

int rmdir(const char* path) noexcept
{
    Watch("rmdir", AT_FDCWD, path, false);
    NEXT(rmdir);
    return next(path);
}

WATCHED_PATH_CALL(int, truncate, "truncate", off_t)
WATCHED_PATH_CALL(int, truncate64, "truncate", off64_t)
WATCHED_PATH_CALL(int, chmod, "chmod", mode_t)
WATCHED_AT_CALL(int, fchmodat, "chmod", (int dir, const char* path, mode_t mode, int flags), (dir, path, mode, flags),
                noexcept)
WATCHED_AT_CALL(int, utimensat, "utime", (int dir, const char* path, const struct timespec times[2], int flags),
                (dir, path, times, flags), noexcept)
WATCHED_PATH_CALL(int, utimes, "utime", const struct timeval*)
WATCHED_PATH_CALL(int, creat, "open", mode_t)
WATCHED_PATH_CALL(int, creat64, "open", mode_t)

// mkstemp and its kin open the file inside glibc: the name is watched.
#define WATCHED_TEMPLATE_CALL(name, params, args)                                                                      \
    int name params                                                                                                    \
    {                                                                                                                  \
        Watch("mkstemp", AT_FDCWD, path);                                                                              \
        NEXT(name);                                                                                                    \
        return next args;                                                                                              \
    }
WATCHED_TEMPLATE_CALL(mkstemp, (char* path), (path))
WATCHED_TEMPLATE_CALL(mkstemp64, (char* path), (path))
WATCHED_TEMPLATE_CALL(mkostemp, (char* path, int flags), (path, flags))
WATCHED_TEMPLATE_CALL(mkostemp64, (char* path, int flags), (path, flags))
WATCHED_TEMPLATE_CALL(mkstemps, (char* path, int suffix), (path, suffix))
WATCHED_TEMPLATE_CALL(mkstemps64, (char* path, int suffix), (path, suffix))
WATCHED_TEMPLATE_CALL(mkostemps, (char* path, int suffix, int flags), (path, suffix, flags))
WATCHED_TEMPLATE_CALL(mkostemps64, (char* path, int suffix, int flags), (path, suffix, flags))

char* mkdtemp(char* path) noexcept
{
    Watch("mkdtemp", AT_FDCWD, path);
    NEXT(mkdtemp);
    return next(path);
}

FILE* freopen(const char* path, const char* how, FILE* stream)
{
    if (path)
        Watch("fopen", AT_FDCWD, path);
    NEXT(freopen);
    return next(path, how, stream);
}

char* canonicalize_file_name(const char* path) noexcept
{
    Watch("realpath", AT_FDCWD, path);
    NEXT(canonicalize_file_name);
    return next(path);
}

int inotify_add_watch(int fd, const char* path, std::uint32_t mask) noexcept
{
    Watch("inotify_add_watch", AT_FDCWD, path);
    NEXT(inotify_add_watch);
    return next(fd, path, mask);
}

ssize_t listxattr(const char* path, char* list, size_t size) noexcept
{
    Watch("xattr", AT_FDCWD, path);
    NEXT(listxattr);
    return next(path, list, size);
}

ssize_t llistxattr(const char* path, char* list, size_t size) noexcept
{
    Watch("xattr", AT_FDCWD, path, false);
    NEXT(llistxattr);
    return next(path, list, size);
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size) noexcept
{
    Watch("xattr", AT_FDCWD, path);
    NEXT(getxattr);
    return next(path, name, value, size);
}

ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size) noexcept
{
    Watch("xattr", AT_FDCWD, path, false);
    NEXT(lgetxattr);
    return next(path, name, value, size);
}

int scandir(const char* path, struct dirent*** list, int (*filter)(const struct dirent*),
            int (*order)(const struct dirent**, const struct dirent**))
{
    Watch("opendir", AT_FDCWD, path);
    NEXT(scandir);
    return next(path, list, filter, order);
}

int scandir64(const char* path, struct dirent64*** list, int (*filter)(const struct dirent64*),
              int (*order)(const struct dirent64**, const struct dirent64**))
{
    Watch("opendir", AT_FDCWD, path);
    NEXT(scandir64);
    return next(path, list, filter, order);
}

// Calls on a descriptor open on the folder or below it.
WATCHED_DESCRIPTOR_CALL(ssize_t, read, "read", (int fd, void* to, size_t n), (fd, to, n), )
WATCHED_DESCRIPTOR_CALL(ssize_t, write, "write", (int fd, const void* from, size_t n), (fd, from, n), )
WATCHED_DESCRIPTOR_CALL(ssize_t, pread, "read", (int fd, void* to, size_t n, off_t at), (fd, to, n, at), )
WATCHED_DESCRIPTOR_CALL(ssize_t, pread64, "read", (int fd, void* to, size_t n, off64_t at), (fd, to, n, at), )
WATCHED_DESCRIPTOR_CALL(ssize_t, pwrite, "write", (int fd, const void* from, size_t n, off_t at), (fd, from, n, at), )
WATCHED_DESCRIPTOR_CALL(ssize_t, pwrite64, "write", (int fd, const void* from, size_t n, off64_t at),
                        (fd, from, n, at), )
WATCHED_DESCRIPTOR_CALL(ssize_t, readv, "read", (int fd, const struct iovec* v, int n), (fd, v, n), )
WATCHED_DESCRIPTOR_CALL(ssize_t, writev, "write", (int fd, const struct iovec* v, int n), (fd, v, n), )
WATCHED_DESCRIPTOR_CALL(ssize_t, preadv, "read", (int fd, const struct iovec* v, int n, off_t at), (fd, v, n, at), )
WATCHED_DESCRIPTOR_CALL(ssize_t, pwritev, "write", (int fd, const struct iovec* v, int n, off_t at), (fd, v, n, at), )
WATCHED_DESCRIPTOR_CALL(off_t, lseek, "lseek", (int fd, off_t to, int whence), (fd, to, whence), noexcept)
WATCHED_DESCRIPTOR_CALL(off64_t, lseek64, "lseek", (int fd, off64_t to, int whence), (fd, to, whence), noexcept)
WATCHED_DESCRIPTOR_CALL(int, fstat, "fstat", (int fd, struct stat* st), (fd, st), noexcept)
WATCHED_DESCRIPTOR_CALL(int, fstat64, "fstat", (int fd, struct stat64* st), (fd, st), noexcept)
WATCHED_DESCRIPTOR_CALL(int, fstatfs, "fstatfs", (int fd, struct statfs* st), (fd, st), noexcept)
WATCHED_DESCRIPTOR_CALL(int, fstatfs64, "fstatfs", (int fd, struct statfs64* st), (fd, st), noexcept)
WATCHED_DESCRIPTOR_CALL(int, fstatvfs, "fstatfs", (int fd, struct statvfs* st), (fd, st), noexcept)
WATCHED_DESCRIPTOR_CALL(int, fstatvfs64, "fstatfs", (int fd, struct statvfs64* st), (fd, st), noexcept)
WATCHED_DESCRIPTOR_CALL(int, fsync, "fsync", (int fd), (fd), )
WATCHED_DESCRIPTOR_CALL(int, fdatasync, "fsync", (int fd), (fd), )
WATCHED_DESCRIPTOR_CALL(int, close, "close", (int fd), (fd), )
WATCHED_DESCRIPTOR_CALL(int, ftruncate, "ftruncate", (int fd, off_t n), (fd, n), noexcept)
WATCHED_DESCRIPTOR_CALL(int, ftruncate64, "ftruncate", (int fd, off64_t n), (fd, n), noexcept)
WATCHED_DESCRIPTOR_CALL(int, fallocate, "fallocate", (int fd, int how, off_t at, off_t n), (fd, how, at, n), )
WATCHED_DESCRIPTOR_CALL(int, fallocate64, "fallocate", (int fd, int how, off64_t at, off64_t n), (fd, how, at, n), )
WATCHED_DESCRIPTOR_CALL(int, posix_fallocate, "fallocate", (int fd, off_t at, off_t n), (fd, at, n), )
WATCHED_DESCRIPTOR_CALL(int, posix_fallocate64, "fallocate", (int fd, off64_t at, off64_t n), (fd, at, n), )
WATCHED_DESCRIPTOR_CALL(int, posix_fadvise, "fadvise", (int fd, off_t at, off_t n, int advice), (fd, at, n, advice),
                        noexcept)
WATCHED_DESCRIPTOR_CALL(int, fchmod, "chmod", (int fd, mode_t mode), (fd, mode), noexcept)
WATCHED_DESCRIPTOR_CALL(int, futimens, "utime", (int fd, const struct timespec times[2]), (fd, times), noexcept)
WATCHED_DESCRIPTOR_CALL(int, flock, "flock", (int fd, int how), (fd, how), noexcept)
WATCHED_DESCRIPTOR_CALL(DIR*, fdopendir, "opendir", (int fd), (fd), )
WATCHED_DESCRIPTOR_CALL(ssize_t, copy_file_range, "copy",
                        (int fd, off64_t* at, int toFd, off64_t* toAt, size_t n, unsigned flags),
                        (fd, at, toFd, toAt, n, flags), )

void* mmap(void* at, size_t n, int prot, int flags, int fd, off_t offset) noexcept
{
    if (!(flags & MAP_ANONYMOUS))
        WatchDescriptor("mmap", fd);
    NEXT(mmap);
    return next(at, n, prot, flags, fd, offset);
}

void* mmap64(void* at, size_t n, int prot, int flags, int fd, off64_t offset) noexcept
{
    if (!(flags & MAP_ANONYMOUS))
        WatchDescriptor("mmap", fd);
    NEXT(mmap64);
    return next(at, n, prot, flags, fd, offset);
}

// A listing's stream.
WATCHED_LISTING_CALL(struct dirent*, readdir, "readdir", (DIR* listing), (listing))
WATCHED_LISTING_CALL(struct dirent64*, readdir64, "readdir", (DIR* listing), (listing))
WATCHED_LISTING_CALL(int, closedir, "closedir", (DIR* listing), (listing))

// A file's stream.
WATCHED_STREAM_CALL(size_t, fread, "read", (void* to, size_t size, size_t n, FILE* stream), (to, size, n, stream))
WATCHED_STREAM_CALL(size_t, fread_unlocked, "read", (void* to, size_t size, size_t n, FILE* stream),
                    (to, size, n, stream))
WATCHED_STREAM_CALL(size_t, fwrite, "write", (const void* from, size_t size, size_t n, FILE* stream),
                    (from, size, n, stream))
WATCHED_STREAM_CALL(size_t, fwrite_unlocked, "write", (const void* from, size_t size, size_t n, FILE* stream),
                    (from, size, n, stream))
WATCHED_STREAM_CALL(char*, fgets, "read", (char* to, int n, FILE* stream), (to, n, stream))
WATCHED_STREAM_CALL(ssize_t, getline, "read", (char** to, size_t* n, FILE* stream), (to, n, stream))
WATCHED_STREAM_CALL(ssize_t, getdelim, "read", (char** to, size_t* n, int delim, FILE* stream),
                    (to, n, delim, stream))
WATCHED_STREAM_CALL(int, fputs, "write", (const char* from, FILE* stream), (from, stream))
WATCHED_STREAM_CALL(int, fflush, "write", (FILE * stream), (stream))
WATCHED_STREAM_CALL(int, fclose, "close", (FILE * stream), (stream))

} // extern "C"
