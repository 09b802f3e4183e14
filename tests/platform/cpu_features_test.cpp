#include <gtest/gtest.h>

#include "child_test.h"
#include "platform/cpu_features.h"

namespace {

// Run in a child with PAINT_VECTOR_SET set: the machine's set as the program
// sees it is capped by it from the start.
TEST(VectorSetCap, DISABLED_CappedByTheEnvironment)
{
    const std::string cap = std::getenv("PAINT_VECTOR_SET");
    const VectorSet widest = cap == "plain" ? VectorSet::Plain : VectorSet::Avx2;
    EXPECT_LE(int(MachineVectorSet()), int(widest));
    EXPECT_LE(int(UsableVectorSet()), int(widest));
    // Lifting a test's own cap does not lift the environment's.
    LimitVectorSet(VectorSet::Avx512);
    EXPECT_LE(int(UsableVectorSet()), int(widest));
}

TEST(VectorSetCap, EnvironmentCapsTheKernels)
{
    for (const char* cap : {"avx2", "plain"})
        EXPECT_TRUE(child_test::Run("VectorSetCap.DISABLED_CappedByTheEnvironment",
                                    {std::string("PAINT_VECTOR_SET=") + cap}, {"PAINT_VECTOR_SET"}))
            << cap;
}

} // namespace
