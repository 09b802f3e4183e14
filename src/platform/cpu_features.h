// What the processor running us offers, asked once.
#pragma once

#include <atomic>
#include <cstdlib>
#include <cstring>

inline bool HaveAvx2()
{
    static const bool ok = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    }();
    return ok;
}

// The vector instruction sets the loops that choose their kernel at run time
// pick from, narrowest first.
enum class VectorSet { Plain, Avx2, Avx512 };

// The widest set this processor runs (AVX-512 here means F, VL, BW and DQ),
// no wider than PAINT_VECTOR_SET ("avx2" or "plain") allows: the narrower
// kernels can be run and measured on a wider processor without a rebuild.
inline VectorSet MachineVectorSet()
{
    static const VectorSet set = [] {
        __builtin_cpu_init();
        VectorSet offered = VectorSet::Plain;
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq"))
            offered = VectorSet::Avx512;
        else if (__builtin_cpu_supports("avx2"))
            offered = VectorSet::Avx2;
        const char* cap = std::getenv("PAINT_VECTOR_SET");
        if (cap && std::strcmp(cap, "plain") == 0)
            return VectorSet::Plain;
        if (cap && std::strcmp(cap, "avx2") == 0 && offered == VectorSet::Avx512)
            return VectorSet::Avx2;
        return offered;
    }();
    return set;
}

inline std::atomic<VectorSet>& VectorSetLimit()
{
    static std::atomic<VectorSet> limit{VectorSet::Avx512};
    return limit;
}

// Caps the set those loops use (tests and benchmarks run the narrower kernels
// on a wider processor this way); they give the same bytes under any cap.
inline void LimitVectorSet(VectorSet widest) { VectorSetLimit().store(widest, std::memory_order_relaxed); }

inline VectorSet UsableVectorSet()
{
    const VectorSet limit = VectorSetLimit().load(std::memory_order_relaxed);
    return static_cast<int>(limit) < static_cast<int>(MachineVectorSet()) ? limit : MachineVectorSet();
}
