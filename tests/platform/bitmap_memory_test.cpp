// A large picture costs its own bytes: its pixels sit on huge pages, all
// but the last, part-filled one, which would otherwise be held whole.
#include <gtest/gtest.h>

#include <cstring>

#include "child_test.h"
#include "platform/bitmap.h"
#include "platform/thread_memory.h"
#include "../resident_pages.h"

namespace {

// Run in a fresh process set up as the program's main sets itself up: each
// large block is then mapped afresh, not taken from heap pages that earlier
// tests of this process wrote.
TEST(PictureMemoryChild, DISABLED_WrittenPictures)
{
    ShareOneAllocationArena();
    struct Size {
        int width, height, bits;
    };
    // Each ends part way into its last huge page: a sixth, some three tenths
    // and seven eighths of the way.
    for (const Size s : {Size{4000, 3000, 24}, Size{3000, 3000, 24}, Size{2048, 1100, 32}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + "x" + std::to_string(s.bits));
        Bitmap b;
        ASSERT_EQ(b.Create(s.width, s.height, s.bits), BITMAP_SUCCESS);
        const std::size_t bytes = std::size_t(b.GetBytesPerLine()) * s.height;
        std::memset(b.Data(), 0x5A, bytes); // every row written, as a decode does
        const std::size_t page = test_memory::PageSize();
        constexpr std::size_t kHuge = PixelAllocator<std::uint8_t>::kHuge;
        const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
        const int held = test_memory::ResidentPages(b.Data(), rounded);
        ASSERT_GE(held, 0);
        EXPECT_LE(std::size_t(held), (bytes + page - 1) / page) << "of " << rounded / page << " pages";
    }
}

TEST(PictureMemory, AWrittenPictureHoldsNoMoreThanItsOwnPages)
{
    EXPECT_TRUE(child_test::Run("PictureMemoryChild.DISABLED_WrittenPictures", {}, {}));
}

} // namespace
