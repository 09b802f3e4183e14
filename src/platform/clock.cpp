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

SystemClock g_systemClock;
Clock* g_clock = &g_systemClock;

} // namespace

Clock& AppClock() { return *g_clock; }
void SetAppClock(Clock* clock) { g_clock = clock ? clock : &g_systemClock; }
