// What the processor running us offers, asked once.
#pragma once

inline bool HaveAvx2()
{
    static const bool ok = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    }();
    return ok;
}
