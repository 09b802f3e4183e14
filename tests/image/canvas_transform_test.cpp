// Rotating and flipping the canvas: the pixel mappings on a 3 x 2 picture,
// sizes after quarter turns with Undo, and a floating selection that ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "image/canvas_transform.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/parallel_rows.h"
#include "image_fixtures.h"

namespace {

using namespace image_test;

// Pixels named by letters: the red byte holds the letter.
Bitmap Letters(const std::vector<std::string>& rows)
{
    // The width comes from the first row, so the list must not be empty and the other rows must be
    // at least as long.
    Bitmap b;
    b.Create(int(rows[0].size()), int(rows.size()), 24);
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            b.PutPixelColor(y, x, RGB(BYTE(rows[y][x]), 7, 9));
    return b;
}

// The inverse of Letters: it looks at the red byte alone, so a result can be compared with
// readable strings.
std::vector<std::string> Read(const Bitmap& b)
{
    std::vector<std::string> rows;
    for (int y = 0; y < b.GetHeight(); ++y) {
        std::string r;
        for (int x = 0; x < b.GetWidth(); ++x)
            r += char(GetRValue(b.GetPixelColor(y, x)));
        rows.push_back(r);
    }
    return rows;
}

using Rows = std::vector<std::string>;

// The plain per-pixel rule of each command.
Bitmap NaiveTransform(const Bitmap& src, CanvasOp op)
{
    // Works backwards, from each output pixel to the source pixel it shows, so the output has no
    // gaps. Slow but simple enough to check by eye, it is the reference for the tiled, threaded
    // and vector paths of TransformBitmap.
    const int W = src.GetWidth(), H = src.GetHeight();
    Bitmap out;
    // A quarter turn makes the source height the new width. The loops below run over the output's
    // size, so r and c already follow the swapped shape.
    out.Create(SwapsSize(op) ? H : W, SwapsSize(op) ? W : H, 24);
    for (int r = 0; r < out.GetHeight(); ++r)
        for (int c = 0; c < out.GetWidth(); ++c) {
            // The flips change one coordinate and leave the other at this starting value.
            int sr = r, sc = c;
            switch (op) {
            // For ABC over DEF, W is 3: output (0, 0) reads source (0, 2) = C and output (0, 1)
            // reads source (1, 2) = F, so the top row is CF.
            case CanvasOp::RotateLeft: sr = c; sc = W - 1 - r; break;
            // With H = 2, output (0, 0) reads source (1, 0) = D and output (0, 1) reads source (0,
            // 0) = A, so the top row is DA.
            case CanvasOp::RotateRight: sr = H - 1 - c; sc = r; break;
            case CanvasOp::Rotate180: sr = H - 1 - r; sc = W - 1 - c; break;
            case CanvasOp::FlipHorz: sc = W - 1 - c; break;
            case CanvasOp::FlipVert: sr = H - 1 - r; break;
            }
            std::memcpy(out.RowPtr(r) + c * 3, src.RowPtr(sr) + sc * 3, 3);
        }
    return out;
}

} // namespace

TEST(CanvasTransform, MappingsOfEachCommand)
{
    // Six different letters in a shape that is not square: a mirrored turn, a wrong direction or
    // unswapped sizes each give other strings.
    const Bitmap abc = Letters({"ABC", "DEF"});
    const struct {
        CanvasOp op;
        Rows want;
    } cases[] = {
        {CanvasOp::RotateLeft, {"CF", "BE", "AD"}},
        {CanvasOp::RotateRight, {"DA", "EB", "FC"}},
        {CanvasOp::Rotate180, {"FED", "CBA"}},
        {CanvasOp::FlipHorz, {"CBA", "FED"}},
        {CanvasOp::FlipVert, {"DEF", "ABC"}},
    };
    for (const auto& c : cases) {
        Bitmap out;
        ASSERT_EQ(TransformBitmap(abc, out, c.op), BITMAP_SUCCESS);
        EXPECT_EQ(Read(out), c.want) << int(c.op);
    }
}

TEST(CanvasTransform, EveryCommandEqualsThePixelRuleOnOddSizes)
{
    // Sizes around the tile and the four-pixel blocks, padded and unpadded
    // rows, and pictures large enough to run on several threads, each on one
    // thread and on all, with and without the vector path.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 7}, {7, 1}, {5, 3}, {4, 4}, {65, 129}, {157, 93},
                                         {1031, 517}, {600, 1203}};
    const CanvasOp ops[] = {CanvasOp::RotateLeft, CanvasOp::RotateRight, CanvasOp::Rotate180, CanvasOp::FlipHorz,
                            CanvasOp::FlipVert};
    // The seed runs on from one size to the next, so the pictures differ between sizes but are the
    // same in each run of the test.
    std::uint32_t seed = 99;
    for (const auto& [w, h] : sizes) {
        Bitmap src;
        ASSERT_EQ(src.Create(w, h, 24), BITMAP_SUCCESS);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w * 3; ++x) {
                // The unsigned arithmetic wraps modulo 2^32 by definition. The top byte is taken
                // because the low bits of such a generator repeat after short periods.
                seed = seed * 1664525u + 1013904223u;
                src.RowPtr(y)[x] = BYTE(seed >> 24);
            }
        for (CanvasOp op : ops) {
            // Computed once per command and compared with four runs, vector path on and off times
            // one thread and all: 9 sizes, 5 commands and 4 runs make 180 comparisons.
            const Bitmap want = NaiveTransform(src, op);
            for (bool vector : {true, false})
                for (int threads : {1, 0}) {
                    UseVectorTurns(vector);
                    SetParallelThreadLimit(threads);
                    Bitmap out;
                    ASSERT_EQ(TransformBitmap(src, out, op), BITMAP_SUCCESS);
                    EXPECT_TRUE(out == want)
                        << w << "x" << h << " op " << int(op) << " threads " << threads << " vector " << vector;
                }
        }
    }
    // Both switches outlive the loop, so they are put back to all threads and the vector path for
    // the tests that follow.
    SetParallelThreadLimit(0);
    UseVectorTurns(true);
}

TEST(CanvasTransform, QuarterTurnsSwapSizeAndReuseABufferOfTheRightShape)
{
    Bitmap src;
    src.Create(157, 93, 24);
    // x stays below 157 and y below 93, so both fit their bytes and no two pixels share a colour.
    for (int y = 0; y < 93; ++y)
        for (int x = 0; x < 157; ++x)
            src.PutPixelColor(y, x, RGB(x, y, (x * 7 + y) & 255));
    Bitmap left, back;
    ASSERT_EQ(TransformBitmap(src, left, CanvasOp::RotateLeft), BITMAP_SUCCESS);
    ASSERT_EQ(left.GetWidth(), 93);
    ASSERT_EQ(left.GetHeight(), 157);
    ASSERT_EQ(TransformBitmap(left, back, CanvasOp::RotateRight), BITMAP_SUCCESS);
    // The next turn writes into a bitmap that already has the right size. Its pixel address must
    // stay the same, which shows that the buffer was reused and not allocated anew.
    const BYTE* before = back.Data();
    ASSERT_EQ(TransformBitmap(left, back, CanvasOp::RotateRight), BITMAP_SUCCESS);
    EXPECT_EQ(back.Data(), before);
    EXPECT_TRUE(back == src);
}

TEST(CanvasTransform, FourTurnsComeBackAndFourUndosRestoreEachSize)
{
    CPaintImage img;
    MakePattern(img, 5, 3);
    img.StartHistory(UNDO_NEW_IMAGE);
    const Bitmap start = img.m_bmpDisplay;
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < 4; ++i) {
        // Taken before the turn, so entry i is the size that undoing turn i must bring back: 5 x
        // 3, 3 x 5, 5 x 3, 3 x 5.
        sizes.push_back({img.m_nWidth, img.m_nHeight});
        ASSERT_TRUE(TransformCanvas(img, CanvasOp::RotateRight));
        EXPECT_IMAGE_COHERENT(img);
        EXPECT_EQ(img.GetHistoryCodes().back(), UNDO_ROTATE_CANVAS);
    }
    EXPECT_TRUE(img.m_bmpDisplay == start);
    // Undo runs newest first, so the sizes are read from the back. The first undo must give 3 x 5,
    // the size before the fourth turn.
    for (int i = 3; i >= 0; --i) {
        ASSERT_TRUE(UndoLastStep(&img));
        EXPECT_EQ(img.m_nWidth, sizes[i].first);
        EXPECT_EQ(img.m_nHeight, sizes[i].second);
        EXPECT_IMAGE_COHERENT(img);
    }
    EXPECT_TRUE(img.m_bmpDisplay == start);
}

TEST(CanvasTransform, AQuarterTurnEmptiesTheSelectionInItsOwnBlockAndUndoBringsItBack)
{
    CPaintImage img;
    MakePattern(img, 6, 4);
    img.StartHistory(UNDO_NEW_IMAGE);
    FillMask(img, 1, 1, 3, 2, 255);
    const std::vector<BYTE> selected = MaskBytes(img);
    // Kept for comparison only. A 6 x 4 mask and a 4 x 6 mask both need 24 bytes, so the turn can
    // keep the block and change just its width and height.
    const BYTE* block = img.m_pMask.get();
    ASSERT_TRUE(TransformCanvas(img, CanvasOp::RotateRight));
    EXPECT_EQ(img.m_pMask.Width(), 4);
    EXPECT_EQ(img.m_pMask.Height(), 6);
    EXPECT_EQ(img.m_pMask.get(), block);
    // The selection is not turned with the picture but cleared. The undo step must therefore carry
    // the old mask bytes as well as the old shape.
    EXPECT_EQ(MaskBytes(img), std::vector<BYTE>(24, 0));
    EXPECT_IMAGE_COHERENT(img);
    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_EQ(img.m_pMask.Width(), 6);
    EXPECT_EQ(img.m_pMask.Height(), 4);
    EXPECT_EQ(MaskBytes(img), selected);
    EXPECT_IMAGE_COHERENT(img);
}

TEST(CanvasTransform, MovedFloatingSelectionStaysWhereShownAndEnds)
{
    CPaintImage img;
    MakePattern(img, 6, 4);
    img.StartHistory(UNDO_NEW_IMAGE);
    // A 2 x 2 selection moved to (3, 1): the displayed image shows it there.
    FillMask(img, 0, 0, 2, 2, 255);
    img.ExtractSelection(0, 0, 2, 2);
    // The lifted pixels and their mask are moved out to locals and handed back at the new
    // position, the way a drag would leave them. Both locals are spent after PlaceFloating.
    Bitmap piece = std::move(img.m_bmpFloat);
    Mask pieceMask = std::move(img.m_pFloatMask);
    img.PlaceFloating(std::move(piece), std::move(pieceMask), 3, 1, TRUE);
    img.CompositeSelection(3, 1, 2, 2, 100);
    // A copy of what the user sees, taken before the flip, since the flip changes the displayed
    // image. The piece covers columns 3 and 4 of 6, which the flip sends to columns 2 and 1.
    Bitmap shown = img.m_bmpDisplay;
    ASSERT_TRUE(TransformCanvas(img, CanvasOp::FlipHorz));
    Bitmap want;
    TransformBitmap(shown, want, CanvasOp::FlipHorz);
    EXPECT_TRUE(img.m_bmpDisplay == want);
    // The base must match too: the moved piece has become part of the picture and no longer floats
    // above it.
    EXPECT_TRUE(img.m_bmpBase == want);
    EXPECT_FALSE(img.HasFloatingSelection());
    EXPECT_FALSE(img.SelectionOn());
    EXPECT_EQ(MaskBytes(img), std::vector<BYTE>(24, 0));
    EXPECT_IMAGE_COHERENT(img);
}

TEST(CanvasTransform, RefusesWithoutPixels)
{
    CPaintImage img;
    // An image that was never given pixels is refused with a false result, and the bitmap function
    // reports an error code for an empty source.
    EXPECT_FALSE(TransformCanvas(img, CanvasOp::Rotate180));
    Bitmap none, out;
    EXPECT_NE(TransformBitmap(none, out, CanvasOp::FlipVert), BITMAP_SUCCESS);
}
