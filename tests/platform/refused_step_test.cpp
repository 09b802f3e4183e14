// A step refused for lack of memory gives back what it took: repeated under
// an address-space ceiling, refusals whose work ran on the row workers leave
// the address space as they found it, so that no refusal makes the next one
// likelier. Run in a process of its own (the ceiling is the process's).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "platform/parallel_rows.h"
#include "platform/thread_memory.h"
#include "child_test.h"
#include "../scratch_folder.h"

namespace {

constexpr int kRefusals = 12;

// AddressSanitizer maps terabytes of shadow: no ceiling applies under it.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kCeilingApplies = false;
#else
constexpr bool kCeilingApplies = true;
#endif

} // namespace

// Run by the test below only (in a process of its own): the program's
// start-up, the row workers up, then a ceiling 256 MB above what the process
// holds, and kRefusals steps whose bands each take a little memory and then
// ask for more than the ceiling leaves. Writes the address space (KiB)
// before the first refusal and after each.
TEST(RefusedStepChild, DISABLED_Repeat)
{
    const char* result = std::getenv("PAINT_REFUSAL_RESULT");
    ASSERT_NE(result, nullptr);
    ShareOneAllocationArena(); // as the program's main does first
    ParallelRows(64, 1 << 20, [](int, int) {});
    const rlim_t ceiling = rlim_t(child_test::StatusKb("VmSize:")) * 1024 + (rlim_t(256) << 20);
    const rlimit limit{ceiling, ceiling};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    std::ofstream out(result);
    out << child_test::StatusKb("VmSize:");
    for (int i = 0; i < kRefusals; ++i) {
        bool refused = false;
        try {
            ParallelRows(4096, 1 << 20, [](int r0, int r1) {
                std::vector<char> rows(std::size_t(r1 - r0) * 64, 1); // what a band keeps for itself
                std::vector<char> picture(std::size_t(1) << 30); // more than the ceiling leaves
                rows[0] = picture[0];
            });
        } catch (const std::bad_alloc&) {
            refused = true;
        }
        ASSERT_TRUE(refused);
        out << ' ' << child_test::StatusKb("VmSize:");
    }
    out << '\n';
}

TEST(RefusedStep, GivesBackTheAddressSpaceItTook)
{
    if (!kCeilingApplies)
        GTEST_SKIP() << "no address-space ceiling under the sanitizer";
    if (ParallelThreadCount() < 2)
        GTEST_SKIP() << "one core: no row workers";
    const std::string result = (scratch::Folder() / "refusals").string();
    ASSERT_TRUE(
        child_test::Run("RefusedStepChild.DISABLED_Repeat", {"PAINT_REFUSAL_RESULT=" + result}, {"PAINT_REFUSAL_"}));
    std::ifstream in(result);
    std::vector<long> kb(kRefusals + 1, -1);
    for (long& v : kb)
        in >> v;
    ASSERT_GT(kb.back(), 0) << "the child wrote every figure";
    // A few pages may come and go; an arena (64 MB) or a thread's stack (8 MB) may not.
    for (int i = 1; i <= kRefusals; ++i)
        EXPECT_LT(kb[i] - kb[0], 4 * 1024) << "after refusal " << i << ": " << kb[0] << " KiB -> " << kb[i] << " KiB";
}
