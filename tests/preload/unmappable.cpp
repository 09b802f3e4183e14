// Loaded into a test's child (LD_PRELOAD): the file PAINT_UNMAPPABLE_FILE
// names cannot be mapped, as on a file system that maps nothing (sysfs, a
// FUSE mount with direct I/O): mmap gives ENODEV for it.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Unmappable(int fd)
{
    const char* name = std::getenv("PAINT_UNMAPPABLE_FILE");
    if (fd < 0 || !name)
        return false;
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return std::strcmp(target, name) == 0;
}

using Mmap = void* (*)(void*, size_t, int, int, int, off_t);

void* MapUnlessRefused(const char* real, void* addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    if (Unmappable(fd)) {
        errno = ENODEV;
        return MAP_FAILED;
    }
    return reinterpret_cast<Mmap>(::dlsym(RTLD_NEXT, real))(addr, length, prot, flags, fd, offset);
}

} // namespace

extern "C" void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    return MapUnlessRefused("mmap", addr, length, prot, flags, fd, offset);
}

extern "C" void* mmap64(void* addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    return MapUnlessRefused("mmap64", addr, length, prot, flags, fd, offset);
}
