/*
 * Provides the default clock and the pointer behind AppClock. Ticks come from the steady clock, so
 * a change of the system time does not disturb them; only UnixTimeMs follows the wall clock.
 */
#include "platform/clock.h"

#include <chrono>

namespace {

class SystemClock : public Clock {
public:
    std::int64_t TickCountMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    std::int64_t UnixTimeMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

SystemClock s_systemClock;
Clock* s_clock = &s_systemClock;

} // namespace

Clock& AppClock() { return *s_clock; }
void SetAppClock(Clock* clock) { s_clock = clock ? clock : &s_systemClock; }
