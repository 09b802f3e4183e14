// Loaded into the real program (LD_PRELOAD) by the tests: its operator new
// refuses the C++ allocations of the program's worker threads (named
// "paint-...") whose size lies in [PAINT_REFUSE_FROM, PAINT_REFUSE_TO) bytes,
// and adds a byte to the file PAINT_REFUSALS_FILE names for each refusal.
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::size_t SizeFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::strtoull(value, nullptr, 10) : 0;
}

bool Refused(std::size_t n)
{
    static const std::size_t from = SizeFromEnvironment("PAINT_REFUSE_FROM");
    static const std::size_t to = SizeFromEnvironment("PAINT_REFUSE_TO");
    if (n < from || n >= to)
        return false;
    char name[17] = {};
    ::prctl(PR_GET_NAME, name);
    if (std::strncmp(name, "paint-", 6) != 0)
        return false;
    if (const char* log = std::getenv("PAINT_REFUSALS_FILE")) {
        const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            static_cast<void>(::write(fd, "x", 1));
            ::close(fd);
        }
    }
    return true;
}

} // namespace

void* operator new(std::size_t n)
{
    if (Refused(n))
        throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return ::operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
