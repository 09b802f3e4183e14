/*
 * Pins a seed per thread for the length of a scope; nested scopes put the outer seed back on
 * leaving.
 */
#include "filters/preview_seed.h"

namespace filters {

namespace {
thread_local std::optional<std::uint32_t> t_pinned;
} // namespace

ScopedClockSeed::ScopedClockSeed(std::uint32_t seed) : m_previous(t_pinned) { t_pinned = seed; }

ScopedClockSeed::~ScopedClockSeed() { t_pinned = m_previous; }

std::optional<std::uint32_t> PinnedClockSeed() { return t_pinned; }

} // namespace filters
