// A seed pinned for the clock-seeded filters (pixel shift, fibres) on the
// calling thread: a dialog's preview keeps its pattern while its values stay
// the same, instead of changing every second.
#pragma once

#include <cstdint>
#include <optional>

namespace filters {

class ScopedClockSeed {
public:
    explicit ScopedClockSeed(std::uint32_t seed);
    ~ScopedClockSeed();
    ScopedClockSeed(const ScopedClockSeed&) = delete;
    ScopedClockSeed& operator=(const ScopedClockSeed&) = delete;

private:
    std::optional<std::uint32_t> m_previous;
};

// The seed pinned on this thread, if any.
std::optional<std::uint32_t> PinnedClockSeed();
// The seed of the clock-seeded filters: the pinned one, else the clock's seconds.
std::uint32_t ClockSeed();

} // namespace filters
