// Bitmaps that share their pixels until one of them is written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/bitmap.h"
#include "../test_bitmaps.h"
#include "platform/parallel_rows.h"

namespace {

// Every way of writing takes pixels of its own for the bitmap written and
// leaves the other as it was; reading through a const bitmap copies nothing.
TEST(SharedPixels, AWriteOfEitherGivesItsOwnPixelsAndLeavesTheOtherAlone)
{
    const std::vector<std::pair<std::string, std::function<void(Bitmap&)>>> writes = {
        {"RowPtr", [](Bitmap& b) { b.RowPtr(1)[0] = 7; }},
        {"Data", [](Bitmap& b) { b.Data()[0] = 7; }},
        {"PutPixelColor", [](Bitmap& b) { b.PutPixelColor(0, 0, RGB(7, 7, 7)); }},
        {"PutRow", [](Bitmap& b) {
             const std::uint8_t row[3] = {7, 7, 7};
             (void)b.PutRow(row, 2, 3);
         }},
        {"Fill", [](Bitmap& b) { (void)b.Fill(RGB(7, 7, 7)); }},
        {"Combine", [](Bitmap& b) {
             Bitmap other;
             (void)other.Create(2, 2, 24);
             (void)b.Combine(other, 2, 2, 0, 0, 0, 0);
         }},
        {"Copy-assign", [](Bitmap& b) { b = test_bitmaps::Ramp(5, 4); }},
        {"Unshare then write", [](Bitmap& b) {
             b.Unshare();
             b.RowPtr(0)[0] ^= 0xFF;
         }},
    };
    for (const auto& [name, write] : writes) {
        for (const bool writeTheCopy : {true, false}) {
            SCOPED_TRACE(name + (writeTheCopy ? " on the sharer" : " on the original"));
            Bitmap original = test_bitmaps::Ramp(6, 5);
            const Bitmap before = original;
            Bitmap sharer;
            sharer.Share(original);
            EXPECT_TRUE(sharer.SharesPixelsWith(original));
            EXPECT_EQ(sharer, original);
            const Bitmap& reader = sharer;
            EXPECT_EQ(reader.RowPtr(0), static_cast<const Bitmap&>(original).RowPtr(0)) << "a read made a copy";

            Bitmap& written = writeTheCopy ? sharer : original;
            const Bitmap& kept = writeTheCopy ? original : sharer;
            write(written);
            EXPECT_FALSE(sharer.SharesPixelsWith(original));
            EXPECT_EQ(kept, before);
            EXPECT_FALSE(written == before);
        }
    }
}

// A shared bitmap handed to ParallelRows unshared first copies nothing in
// the bands; one that is not still ends right (one copy, every band writing
// into it) and is counted, which every test program fails on.
TEST(SharedPixels, OnlyACopyInsideABandIsCountedAndItStaysRight)
{
    SetParallelThreadLimit(4);
    const int h = 512, w = 1024;
    for (const bool unshareFirst : {true, false}) {
        SCOPED_TRACE(unshareFirst ? "unshared before the bands" : "unshared inside a band");
        Bitmap original = test_bitmaps::Ramp(w, h);
        const Bitmap before = original;
        Bitmap sharer;
        sharer.Share(original);
        const long counted = Bitmap::UnsharedInParallelRows();
        if (unshareFirst)
            sharer.Unshare();
        ParallelRows(h, std::int64_t(w) * 3 * 64, [&](int r0, int r1) {
            for (int y = r0; y < r1; ++y)
                sharer.RowPtr(y)[0] = 1;
        });
        EXPECT_EQ(Bitmap::UnsharedInParallelRows() - counted, unshareFirst ? 0 : 1);
        EXPECT_EQ(original, before);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(sharer.RowPtr(y)[0], 1) << "row " << y;
    }
    SetParallelThreadLimit(0);
    // The count is this test's own doing, not a fault of the code under test.
    RecordProperty("band_copies_expected", "1");
}

TEST(SharedPixels, SwapPixelsTradesMemoryOfOneShapeOnly)
{
    Bitmap a = test_bitmaps::Ramp(4, 3), b = test_bitmaps::Ramp(4, 3);
    (void)b.Fill(RGB(1, 2, 3));
    const Bitmap wasA = a, wasB = b;
    Bitmap sharesA;
    sharesA.Share(a);
    ASSERT_TRUE(a.SwapPixels(b));
    EXPECT_EQ(a, wasB);
    EXPECT_EQ(b, wasA);
    EXPECT_TRUE(b.SharesPixelsWith(sharesA));
    b.RowPtr(0)[0] ^= 1; // the sharing went along with the memory
    EXPECT_EQ(sharesA, wasA);
    Bitmap other = test_bitmaps::Ramp(3, 4);
    EXPECT_FALSE(a.SwapPixels(other));
    EXPECT_EQ(a, wasB);
}

} // namespace
