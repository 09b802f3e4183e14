// The merge after an image command and the filter command table.
#include <gtest/gtest.h>

#include <set>

#include "filter_fixture.h"
#include "filters/filter_commands.h"
#include "filters/filter_support.h"
#include "res/menus/command_ids.h"
#include "image/undo.h"

using namespace filtertest;
using filters::FilterCommandKind;

// Builds small images by hand and checks how a floating selection is put back into the picture
// after an image command, and which command ids lead to which filter. Load sets up the display and
// base bitmaps, Float lays a masked selection over them, and the merge then writes the display
// from both. The later tests run commands through the filter command table, where a callback
// records undo before the pixels change and the merge follows the filter. With a selection the
// base keeps the old picture; without one it ends up equal to the display.
TEST(MergeFloatingResult, WithoutSelectionBaseFollowsDisplay)
{
    CPaintImage img;
    Load(img, Noise(6, 4));
    img.Invert();
    EXPECT_FALSE(img.m_bmpBase == img.m_bmpDisplay);
    filters::MergeFloatingResult(img);
    EXPECT_TRUE(img.m_bmpBase == img.m_bmpDisplay);
}

TEST(MergeFloatingResult, MaskWeightsTable)
{
    // The mask byte is the weight of the floating pixel: 0 keeps the base, 255 takes the floating
    // value. In between the result is rounded, so 200 towards 100 at 128 is 200 - 100 * 128 / 255
    // = 149.8, expected as 150.
    struct Case {
        int base, flt, mask, out;
    } cases[] = {{90, 30, 0, 90}, {90, 30, 255, 30}, {0, 255, 128, 128}, {200, 100, 128, 150}};
    for (const Case& k : cases) {
        CPaintImage img;
        Load(img, Grey(4, 4, [&](int, int) { return k.base; }));
        Float(img, 1, 1, Grey(2, 2, [&](int, int) { return k.flt; }), static_cast<BYTE>(k.mask));
        filters::MergeFloatingResult(img);
        EXPECT_EQ(At(img.m_bmpDisplay, 1, 1).g, k.out) << k.base << " " << k.flt << " " << k.mask;
        EXPECT_EQ(At(img.m_bmpDisplay, 0, 0).g, k.base); // outside the selection
        // While a selection floats, the base must stay unmerged, unlike the case without a
        // selection above.
        EXPECT_TRUE(img.m_bmpBase == Grey(4, 4, [&](int, int) { return k.base; }));
    }
}

TEST(MergeFloatingResult, SelectionAboveAndLeftOfImageReadsFromOffset)
{
    // A 4 x 3 selection at (-2, -1): only its lower right 2 x 2 lies on the
    // image, and each pixel carries its own mask byte.
    CPaintImage img;
    const Bitmap pic = Grey(5, 4, [](int, int) { return 0; });
    Load(img, pic);
    // Red encodes the pixel's own position as 10 * x + 100 * y, so a wrong offset into the
    // selection shows up as a wrong red value.
    const Bitmap flt = Make(4, 3, [](int x, int y) { return Rgb{10 * x + 100 * y, 7, 255}; });
    Float(img, -2, -1, flt, 0);
    // The mask is indexed with the selection's width of 4 as its stride, not with the image width
    // of 5.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            img.m_pFloatMask[y * 4 + x] = static_cast<BYTE>(x == 3 && y == 2 ? 128 : 255);
    // Float clips the selection to the image: left and top rise to 0, right is -2 + 4 = 2 and
    // bottom is -1 + 3 = 2.
    ASSERT_EQ(img.m_rcFloat, CRect(0, 0, 2, 2));
    filters::MergeFloatingResult(img);
    // Image (0, 0) reads the selection at (0 + 2, 0 + 1), whose red is 10 * 2 + 100 * 1 = 120.
    EXPECT_EQ(At(img.m_bmpDisplay, 0, 0), (Rgb{120, 7, 255}));
    EXPECT_EQ(At(img.m_bmpDisplay, 1, 0), (Rgb{130, 7, 255}));
    EXPECT_EQ(At(img.m_bmpDisplay, 0, 1), (Rgb{220, 7, 255}));
    // This reads selection pixel (3, 2) with red 230; at weight 128 over black, 230 becomes 115, 7
    // becomes 4 and 255 becomes 128.
    EXPECT_EQ(At(img.m_bmpDisplay, 1, 1), (Rgb{115, 4, 128})); // mask 128 over black
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            if (x >= 2 || y >= 2) {
                ASSERT_EQ(At(img.m_bmpDisplay, x, y), (Rgb{0, 0, 0}));
            }
}

TEST(BuildFilterSource, FloatingPixelsPastedUnblended)
{
    CPaintImage img;
    const Bitmap pic = Grey(5, 4, [](int, int) { return 9; });
    Load(img, pic);
    Bitmap source;
    // Without a selection the source is the displayed picture itself.
    ASSERT_TRUE(filters::BuildFilterSource(img, source));
    EXPECT_TRUE(source == pic);
    // Selection at (-1, -2), 3 x 4, mask 0: its pixels still replace m_rcFloat.
    Float(img, -1, -2, Make(3, 4, [](int x, int y) { return Rgb{x, y, 200}; }), 0);
    ASSERT_TRUE(filters::BuildFilterSource(img, source));
    // With the selection at (-1, -2), image (0, 0) takes selection pixel (1, 2). Columns and rows
    // from 2 on lie outside m_rcFloat and keep the grey 9.
    EXPECT_EQ(At(source, 0, 0), (Rgb{1, 2, 200}));
    EXPECT_EQ(At(source, 1, 1), (Rgb{2, 3, 200}));
    EXPECT_EQ(At(source, 2, 0), (Rgb{9, 9, 9}));
    EXPECT_EQ(At(source, 0, 2), (Rgb{9, 9, 9}));
    // Building the source must leave the display alone, since the pasted pixels belong in the
    // separate bitmap.
    EXPECT_TRUE(img.m_bmpDisplay == pic);
}

TEST(FilterCommandTable, IdsCodesAndOperations)
{
    std::set<UINT> ids;
    std::set<int> codes;
    int inert = 0;
    for (const auto& cmd : filters::FilterCommandTable()) {
        EXPECT_TRUE(ids.insert(cmd.nID).second) << cmd.nID;
        // Inert rows share history code 0, so they leave the loop before the uniqueness check on
        // codes, which they would fail.
        if (cmd.kind == FilterCommandKind::Inert) {
            ++inert;
            EXPECT_EQ(cmd.nHistoryCode, 0);
            continue;
        }
        EXPECT_TRUE(codes.insert(cmd.nHistoryCode).second) << cmd.nHistoryCode;
        // Comparing two conditions checks both directions: a Simple row has a method and no
        // dialog, any other row left here has a dialog and no method.
        EXPECT_EQ(cmd.kind == FilterCommandKind::Simple, cmd.pfnSimple != nullptr) << cmd.nID;
        EXPECT_EQ(cmd.kind == FilterCommandKind::Simple, cmd.pszDialog == nullptr) << cmd.nID;
    }
    EXPECT_EQ(inert, 13);
    // 41 distinct codes between 50 and 90 leave no gap, because 90 - 50 + 1 = 41.
    EXPECT_EQ(codes.size(), 41u);
    EXPECT_EQ(*codes.begin(), 50);
    EXPECT_EQ(*codes.rbegin(), 90);

    struct Row {
        UINT id;
        int code;
        void (CPaintImage::*fn)();
    } simple[] = {{ID_FILTER_BLUR, 50, &CPaintImage::Blur},
                  {ID_COLOR_DESATURATE, 84, &CPaintImage::Desaturate},
                  {ID_COLOR_EQUALIZE, 85, &CPaintImage::Equalize},
                  {ID_COLOR_INVERT, 86, &CPaintImage::Invert},
                  {ID_FILTER_REMOVE_SCRATCHES, 87, &CPaintImage::RemoveScratches},
                  {ID_FILTER_SOBEL, 88, &CPaintImage::Sobel},
                  {ID_COLOR_NORMALIZE, 89, &CPaintImage::Normalize}};
    for (const Row& r : simple) {
        const auto* cmd = filters::FindFilterCommand(r.id);
        // Stops the test here, because the next lines dereference the row.
        ASSERT_NE(cmd, nullptr);
        EXPECT_EQ(cmd->nHistoryCode, r.code);
        EXPECT_TRUE(cmd->pfnSimple == r.fn) << r.id;
    }
    EXPECT_EQ(filters::FindFilterCommand(ID_COLOR_CURVES)->kind, FilterCommandKind::DialogWrites);
    EXPECT_EQ(filters::FindFilterCommand(ID_FILTER_GAUSSIAN_BLUR)->nHistoryCode, 51);
    EXPECT_EQ(filters::FindFilterCommand(12345), nullptr);
}

TEST(RunSimpleFilterCommand, RecordsBeforeFilteringThenMerges)
{
    const Bitmap pic = Noise(8, 6);
    for (UINT id : {30002u, 30029u, 30018u, 30019u, 30102u, 30103u, 30104u}) {
        CPaintImage img;
        Load(img, pic);
        std::vector<int> recorded;
        Bitmap snapshot;
        // The callback copies the display at the moment it is called, so the snapshot shows
        // whether the filter had already run.
        ASSERT_TRUE(filters::RunSimpleFilterCommand(img, id, [&](CPaintImage& i, int code) {
            recorded.push_back(code);
            snapshot.Copy(i.m_bmpDisplay);
        }));
        ASSERT_EQ(recorded.size(), 1u) << id;
        EXPECT_EQ(recorded[0], filters::FindFilterCommand(id)->nHistoryCode);
        EXPECT_TRUE(snapshot == pic) << id << ": recorded after the pixels changed";
        // If the filter left the noise unchanged, the snapshot comparison above would prove
        // nothing about the order.
        EXPECT_FALSE(img.m_bmpDisplay == pic) << id;
        EXPECT_TRUE(img.m_bmpBase == img.m_bmpDisplay) << id;
    }
}

TEST(RunSimpleFilterCommand, FloatingSelectionAndInertIds)
{
    CPaintImage img;
    const Bitmap pic = Noise(8, 6);
    Load(img, pic);
    Float(img, 2, 2, Grey(3, 3, [](int, int) { return 40; }), 255);
    int calls = 0;
    ASSERT_TRUE(filters::RunSimpleFilterCommand(img, ID_COLOR_INVERT, [&](CPaintImage&, int) { ++calls; }));
    // The filter works on the floating bitmap, 255 - 40 = 215, and the merge then carries that to
    // image (3, 3), which is selection pixel (1, 1).
    EXPECT_EQ(At(img.m_bmpFloat, 1, 1), (Rgb{215, 215, 215}));
    EXPECT_EQ(At(img.m_bmpDisplay, 3, 3), (Rgb{215, 215, 215}));
    EXPECT_EQ(At(img.m_bmpDisplay, 0, 0), At(pic, 0, 0));
    EXPECT_TRUE(img.m_bmpBase == pic);

    // Inert ids merge only; dialog ids are not run here.
    const Bitmap before = img.m_bmpDisplay;
    // An inert id still returns true, but records no undo step; merging the same selection again
    // gives the same display.
    EXPECT_TRUE(filters::RunSimpleFilterCommand(img, ID_FILTER_INERT_30041, [&](CPaintImage&, int) { ++calls; }));
    EXPECT_TRUE(img.m_bmpDisplay == before);
    EXPECT_FALSE(filters::RunSimpleFilterCommand(img, ID_FILTER_GAUSSIAN_BLUR, [&](CPaintImage&, int) { ++calls; }));
    // The counter is shared by the three runs, so 1 means that the invert alone recorded a step.
    EXPECT_EQ(calls, 1);
}


TEST(RunSimpleFilterCommand, OneUndoStepWithItsCodeAndUndoRestores)
{
    const Bitmap pic = Noise(9, 7, 13);
    for (const auto& cmd : filters::FilterCommandTable()) {
        if (cmd.kind != FilterCommandKind::Simple)
            continue;
        SCOPED_TRACE(cmd.nID);
        CPaintImage img;
        ASSERT_TRUE(img.Create(9, 7, 0, 2));
        img.m_bmpDisplay.Copy(pic);
        img.m_bmpBase.Copy(pic);
        // Taken after the setup, so the difference counts just what the command adds.
        const std::size_t before = img.m_undoList.size();
        ASSERT_TRUE(filters::RunSimpleFilterCommand(img, cmd.nID, [](CPaintImage& i, int code) {
            // Saves the full image rectangle while it still holds the old pixels, which is what
            // lets the undo below bring the picture back.
            SaveUndoRect(&i, 0, 0, i.m_bmpDisplay.GetWidth(), i.m_bmpDisplay.GetHeight(), code);
        }));
        ASSERT_EQ(img.m_undoList.size(), before + 1);
        // The new step is expected at the front of the list.
        EXPECT_EQ(img.m_undoList.front()->nCode, cmd.nHistoryCode);
        EXPECT_FALSE(img.m_bmpDisplay == pic);
        ASSERT_TRUE(UndoLastStep(&img));
        EXPECT_TRUE(img.m_bmpDisplay == pic);
    }
}
