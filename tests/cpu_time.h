// CPU time, for tests that time how soon work stops once cancelled: busy
// cores stretch the wall clock as much as they like, not the work's own time.
#pragma once

#include <ctime>

namespace cputime {

// Seconds of CPU this process has used, all its threads together (a reader
// may spread its rows over the row pool).
inline double Process()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace cputime
