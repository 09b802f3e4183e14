// CPU time, for tests that time how soon work stops once cancelled: busy
// cores stretch the wall clock as much as they like, not the work's own time.
#pragma once

#include <sys/resource.h>

namespace cputime {

// Seconds of CPU this process has spent in its own code, all its threads
// together (a reader may spread its rows over the row pool). The kernel's
// time is left out: on a loaded machine a page fault may stop to compact
// memory for a huge page, which costs the faulting thread an uneven share
// that says nothing of whether the work went on.
inline double Process()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6;
}

// Seconds of CPU the calling thread has spent in its own code: taken from
// Process(), what the other threads spent.
inline double ThisThread()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6;
}

} // namespace cputime
