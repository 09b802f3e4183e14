// Loaded into the real program (LD_PRELOAD) by the tests: its operator new
// refuses the C++ allocations of the program's worker threads (named
// "paint-...") whose size lies in [PAINT_REFUSE_FROM, PAINT_REFUSE_TO) bytes,
// and adds a byte to the file PAINT_REFUSALS_FILE names for each refusal.
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

std::size_t SizeFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::strtoull(value, nullptr, 10) : 0;
}

} // namespace

bool RefuseAllocation(std::size_t n)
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

#include "../refusing_new.h"
