// The pseudo-random source of every pixel formula. The formulas were written
// for a generator of 0..32767 (divisors 32767.0, "& 0x7FFF"), so std::rand,
// whose range is 2^31 here, must not be used.
#pragma once

#include <cstdint>

class RandomGenerator {
public:
    static constexpr int kMax = 32767;

    explicit RandomGenerator(std::uint32_t seed = 1) : m_state(seed) {}
    void Seed(std::uint32_t seed) { m_state = seed; }
    // state * 214013 + 2531011, result bits 16..30.
    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }
    std::uint32_t State() const { return m_state; }

private:
    std::uint32_t m_state;
};

// The process-wide generator (srand/rand semantics). UI thread only.
RandomGenerator& GlobalRandom();
inline int PaintRand() { return GlobalRandom().Next(); }
inline void PaintSrand(std::uint32_t seed) { GlobalRandom().Seed(seed); }
