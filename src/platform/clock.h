// Time as the program sees it. Code that animates, times out or stamps
// asks this clock, so tests can replace it with a ManualClock.
#pragma once

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds from an arbitrary start, never going back (GetTickCount).
    virtual std::int64_t TickCountMs() = 0;
    // Wall time: milliseconds since 1970-01-01 UTC.
    virtual std::int64_t UnixTimeMs() = 0;
};

// The clock in use (the system's until another is installed).
Clock& AppClock();
// Installs a clock (not owned); nullptr restores the system clock.
void SetAppClock(Clock* clock);

inline std::int64_t GetTickCountMs() { return AppClock().TickCountMs(); }

// A clock that moves only when told to.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::int64_t tickMs = 0, std::int64_t unixMs = 0) : m_tick(tickMs), m_unix(unixMs) {}
    std::int64_t TickCountMs() override { return m_tick; }
    std::int64_t UnixTimeMs() override { return m_unix; }
    void Advance(std::int64_t ms)
    {
        m_tick += ms;
        m_unix += ms;
    }

private:
    std::int64_t m_tick;
    std::int64_t m_unix;
};

// Installs a clock for the lifetime of a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock* clock) : m_previous(&AppClock()) { SetAppClock(clock); }
    ~ScopedClock() { SetAppClock(m_previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};
