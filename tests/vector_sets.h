// The vector sets this machine can run, the plain code first: tests pin
// each kernel's bytes to the plain formula's under every one of them.
#pragma once

#include <vector>

#include "platform/cpu_features.h"

inline std::vector<VectorSet> VectorSetsOfThisMachine()
{
    std::vector<VectorSet> sets{VectorSet::Plain};
    if (MachineVectorSet() != VectorSet::Plain)
        sets.push_back(VectorSet::Avx2);
    if (MachineVectorSet() == VectorSet::Avx512)
        sets.push_back(VectorSet::Avx512);
    return sets;
}
