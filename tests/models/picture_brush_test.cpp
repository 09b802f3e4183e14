/*
 * Checks picture brushes from their stored bytes to the scaled copy used for painting. Generated
 * pictures encode each pixel's coordinates and frame in its colour and mask, so an expected sample
 * can be worked out from its position. The tests write and parse these pictures, load them from a
 * folder, shrink them to thumbnails and rescale them. The last test follows the brush state, where
 * a picture is first chosen and becomes available only after a rescale.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "image/app_state.h"
#include "models/picture_brush.h"
#include "../scratch_folder.h"

namespace {

// Frame f, pixel (x, y): colour (x, y, f), mask x + y.
PictureBrush Picture(int frames, int w, int h)
{
    // The mask has one byte per pixel and the colour three, both row by row. Coordinates are cut
    // to a byte, so sums over 255 would wrap. The odd reserved value shows whether that field
    // survives a round trip.
    PictureBrush p;
    p.nFrames = frames;
    p.nWidth = w;
    p.nHeight = h;
    p.nReserved = 0xDEADBEEF;
    for (int f = 0; f < frames; ++f) {
        std::vector<BYTE> mask(std::size_t(w) * h), color(std::size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                mask[std::size_t(y) * w + x] = BYTE(x + y);
                BYTE* c = color.data() + (std::size_t(y) * w + x) * 3;
                c[0] = BYTE(x);
                c[1] = BYTE(y);
                c[2] = BYTE(f);
            }
        p.ppMask.push_back(mask);
        p.ppColor.push_back(color);
    }
    return p;
}

// Builds only the 16-byte header: frames, width, height and a zero, each as four bytes with the
// lowest first. Going through uint32_t keeps the shifts well defined for negative values.
std::vector<BYTE> Header(std::int32_t f, std::int32_t w, std::int32_t h)
{
    std::vector<BYTE> b;
    for (std::int32_t v : {f, w, h, std::int32_t(0)})
        for (int i = 0; i < 4; ++i)
            b.push_back(BYTE(std::uint32_t(v) >> (8 * i)));
    return b;
}

} // namespace

TEST(PictureBrushFile, ReadsWhatItWritesAndRefusesBadHeadersAndLengths)
{
    for (int frames : {1, 3}) {
        const PictureBrush p = Picture(frames, 7, 5);
        const std::vector<BYTE> bytes = SerializePictureBrush(p);
        // Header plus four bytes per pixel and frame: 16 + 3 * 7 * 5 * 4 = 436 for three frames.
        ASSERT_EQ(bytes.size(), 16u + std::size_t(frames) * 7 * 5 * 4);
        PictureBrush q;
        ASSERT_TRUE(ParsePictureBrush(bytes.data(), bytes.size(), q));
        EXPECT_EQ(q.nFrames, frames);
        EXPECT_EQ(q.nReserved, 0xDEADBEEFu);
        EXPECT_EQ(q.ppMask, p.ppMask);
        EXPECT_EQ(q.ppColor, p.ppColor);
        // Picture() sets no axes; after reading they are half the size, 7 / 2 and 5 / 2.
        EXPECT_EQ(q.xAxis[0], 3.5);
        EXPECT_EQ(q.yAxis[1], 2.5);
    }
    std::vector<BYTE> good = SerializePictureBrush(Picture(2, 4, 4));
    // The length must match the header exactly: one byte less and one byte more are both refused.
    std::vector<BYTE> truncated(good.begin(), good.end() - 1), longer = good;
    longer.push_back(0);
    // The product of these sizes does not fit in 64 bits, so a length check that multiplied them
    // without care could wrap and accept the file.
    std::vector<BYTE> huge = Header(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF);
    huge.resize(1000);
    const std::string text = "This is a text file, not a picture.\n";
    const std::vector<std::vector<BYTE>> bad = {
        Header(0, 4, 4), Header(-1, 4, 4), Header(1, 0, 4), Header(1, 4, -3), truncated, longer, huge,
        std::vector<BYTE>(text.begin(), text.end()), std::vector<BYTE>(10, 1)};
    for (std::size_t i = 0; i < bad.size(); ++i) {
        // Starts with a valid 1 x 1 picture, to show that a refused parse leaves the output as it
        // was.
        PictureBrush q = Picture(1, 1, 1);
        EXPECT_FALSE(ParsePictureBrush(bad[i].data(), bad[i].size(), q)) << i;
        EXPECT_EQ(q.nWidth, 1) << i; // untouched
    }
}

TEST(PictureBrushFile, FolderLoadsReadablePicturesInNameOrder)
{
    const auto dir = scratch::Folder() / "picture_brush";
    std::filesystem::create_directories(dir / "sub");
    // Written in reverse name order, so the sorted result cannot come from the order of creation.
    // The subfolder and the text file must be skipped.
    ASSERT_TRUE(WritePictureBrush((dir / "b.pic").string(), Picture(3, 4, 4)));
    ASSERT_TRUE(WritePictureBrush((dir / "a.pic").string(), Picture(1, 6, 2)));
    std::ofstream(dir / "notes.txt") << "hello there, no picture here";
    const std::vector<PictureBrush> list = LoadPictureFolder(dir.string());
    // Removed before the checks on the list, so a failure there leaves no folder behind.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].nWidth, 6);
    EXPECT_EQ(list[1].nFrames, 3);
    EXPECT_TRUE(LoadPictureFolder((dir / "missing").string()).empty());
}

TEST(PictureBrushFile, ThumbnailIsSubsampledAndCentred)
{
    // Returns the box around all pixels that are not white, as left, top, right, bottom, both ends
    // included.
    auto painted = [](const std::vector<BYTE>& t) {
        int x1 = 30, y1 = 30, x2 = -1, y2 = -1;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const BYTE* p = t.data() + (y * 30 + x) * 3;
                if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                    continue;
                x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
            }
        return std::vector<int>{x1, y1, x2, y2};
    };
    PictureBrush tall = Picture(1, 60, 90);
    for (auto& c : tall.ppColor[0])
        c = std::min<BYTE>(c, 200); // nothing white
    const std::vector<BYTE> t = MakePictureThumbnail(tall);
    // 60 x 90 is sampled at every third pixel, giving 20 x 30; the spare ten columns are split, so
    // the picture fills columns 5 to 24.
    EXPECT_EQ(painted(t), (std::vector<int>{5, 0, 24, 29}));
    EXPECT_EQ(t[(10 * 30 + 7) * 3], 3 * 2); // column 7 shows picture column 3 x 2
    EXPECT_EQ(t[(10 * 30 + 7) * 3 + 1], 3 * 10);
    // A picture smaller than 30 x 30 is centred without being enlarged.
    PictureBrush small = Picture(1, 20, 20);
    EXPECT_EQ(painted(MakePictureThumbnail(small)), (std::vector<int>{5, 5, 24, 24}));
}

TEST(PictureBrushFile, RescaleSamplesTheSquareAndLeavesRowsBelowAWidePictureEmpty)
{
    const PictureBrush p = Picture(2, 100, 100);
    auto same = RescalePicture(p, 100);
    EXPECT_EQ(same->ppMask, p.ppMask);
    EXPECT_EQ(same->ppColor, p.ppColor);
    auto half = RescalePicture(p, 50);
    ASSERT_EQ(half->nSize, 50);
    // Halving takes every second pixel: (9, 7) reads source (18, 14) of frame 1.
    EXPECT_EQ(half->ppColor[1][(7 * 50 + 9) * 3], 18);
    EXPECT_EQ(half->ppColor[1][(7 * 50 + 9) * 3 + 1], 14);
    EXPECT_EQ(half->ppColor[1][(7 * 50 + 9) * 3 + 2], 1);
    auto twice = RescalePicture(p, 200);
    // Doubling repeats pixels: 40 and 41 both map to source 20, so the mask is 20 + 20 at both
    // places.
    EXPECT_EQ(twice->ppMask[0][(41 * 200 + 41)], 20 + 20);
    EXPECT_EQ(twice->ppMask[0][(40 * 200 + 40)], 20 + 20);

    const PictureBrush wide = Picture(1, 40, 10);
    // The longer side sets the scale, 40 / 20 = 2. The ten source rows fill rows 0 to 4, and the
    // rest keep a mask of 0.
    auto s = RescalePicture(wide, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(s->ppMask[0][y * 20 + x], y < 5 ? 2 * x + 2 * y : 0) << x << "," << y;
}

TEST(PictureBrushFile, SizeTextAndFrameRestart)
{
    // The leading number is read and held between 10 and 200; text without a number gives 10.
    EXPECT_EQ(ParsePictureSize("250"), 200);
    EXPECT_EQ(ParsePictureSize("abc"), 10);
    EXPECT_EQ(ParsePictureSize("  50 %"), 50);
    EXPECT_EQ(ParsePictureSize("-5"), 10);
    EXPECT_EQ(ParsePictureSize("99999999999999"), 200);
    EXPECT_EQ(FormatPictureSize(200), " 200 %");
    EXPECT_EQ(FormatPictureSize(10), "  10 %");

    PictureBrushState state;
    EXPECT_FALSE(state.HasPicture());
    // A frame left over from another picture could lie past the end of the new one, so Choose has
    // to set it back to 0.
    g_nPictureFrame() = 5;
    state.Choose(2, Picture(3, 8, 8));
    EXPECT_EQ(g_nPictureFrame(), 0);
    EXPECT_FALSE(state.HasPicture()); // until the rescale
    // Rescale holds the size to the same upper limit as the text, so 500 gives 200.
    state.m_nBrushSize = 500;
    state.Rescale();
    ASSERT_TRUE(state.HasPicture());
    EXPECT_EQ(state.Scaled()->nSize, 200);
    EXPECT_EQ(state.m_nCurrentPicture, 2);
}
