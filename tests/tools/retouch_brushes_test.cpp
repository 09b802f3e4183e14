/*
 * Drives the blur, sharpen, smudge, lighten and darken brushes and checks both their arithmetic
 * and the pixels they leave. The arithmetic tests set fields on a stroke object, have it build its
 * kernel or tables, and read these back or run them on plain buffers of four bytes per pixel. The
 * drawing tests set option values and a brush tip through the fixture, then send a press, moves
 * and a release to a tool. The host refers to the image by pointer, so it is pointed at each new
 * image before the next drag.
 */
#include "retouch_fixture.h"
#include "../image/image_fixtures.h"

#include <cmath>

#include "image/undo.h"
#include "tools/retouch_brushes.h"

using namespace retouch;

namespace {

// A smooth image with a bright stripe, so every brush has something to change.
COLORREF Scene(int x, int y)
{
    // Red switches between 30 and 230 in blocks 3 wide and 5 high; green climbs 5 per column and
    // blue 7 per row, both wrapping at 256.
    const int v = (x / 3 + y / 5) % 2 ? 230 : 30;
    return RGB(v, (x * 5) % 256, (y * 7) % 256);
}

// Counts dabs by overriding the virtual step, then hands on to the real one so that the stroke
// still paints.
struct CountingSmudge : CSmudgeStroke {
    int dabs = 0;
    void Dab() override
    {
        ++dabs;
        CSmudgeStroke::Dab();
    }
};

} // namespace

TEST(ConvolveBrush, KernelCentresAndDivisors)
{
    // In each row the divisor is the centre plus 80000, the sum of the other weights, so the
    // kernel keeps a flat colour. Pressure 150 gives the same numbers as 100, its upper limit.
    struct {
        bool sharpen;
        double pressure;
        int centre, divisor;
    } cases[] = {{false, 50, 321250, 401250},   {false, 100, 2500, 82500},   {true, 50, -2880000, -2800000},
                 {true, 100, -640000, -560000}, {false, 150, 2500, 82500}};
    for (auto c : cases) {
        CConvolveStroke e(c.sharpen);
        e.m_dPressure = c.pressure;
        e.BuildMatrix();
        EXPECT_EQ(e.m_nMatrix[12], c.centre) << c.sharpen << " " << c.pressure;
        EXPECT_EQ(e.m_nDivisor, c.divisor);
        EXPECT_EQ(e.m_nMatrix[6], 10000);
        EXPECT_EQ(e.m_nMatrix[0] + e.m_nMatrix[4] + e.m_nMatrix[20] + e.m_nMatrix[24], 0);
    }
}

TEST(ConvolveBrush, SharpenTakesTheMagnitudeAndTheMarginStays)
{
    // A black pixel among white: -7 becomes 7, as the kernel has it.
    std::vector<BYTE> src(5 * 5 * 4, 255), dst(5 * 5 * 4, 1);
    // Three bytes only: the fourth stays 255. In a 5 x 5 buffer the 2-pixel margin leaves just
    // this pixel to compute: 80000 x 255 / -2800000 = -7.28, cut to -7.
    std::fill_n(src.begin() + (2 * 5 + 2) * 4, 3, BYTE(0));
    CSharpenStroke e;
    e.m_dPressure = 50;
    e.BuildMatrix();
    e.Convolve(src.data(), dst.data(), 5, 5);
    EXPECT_EQ(dst[(2 * 5 + 2) * 4], 7);
    EXPECT_EQ(dst[(2 * 5 + 2) * 4 + 3], 255);

    // On a busy 9 x 7 buffer the 2-pixel margin is copied and the inside changed.
    std::vector<BYTE> busy(9 * 7 * 4), out(9 * 7 * 4);
    for (std::size_t i = 0; i < busy.size(); ++i)
        busy[i] = i % 4 == 3 ? 255 : BYTE(i * 37 % 251);
    CBlurStroke blur;
    blur.m_dPressure = 100;
    blur.BuildMatrix();
    blur.Convolve(busy.data(), out.data(), 9, 7);
    // The inside is x 2..6 by y 2..4, 15 pixels. Their fourth byte is 255 all around and comes out
    // as 255, so at most 45 bytes can change.
    int changed = 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            for (int b = 0; b < 4; ++b) {
                const std::size_t i = (std::size_t(y) * 9 + x) * 4 + b;
                if (x < 2 || x > 6 || y < 2 || y > 4)
                    EXPECT_EQ(out[i], busy[i]) << x << "," << y;
                else
                    changed += out[i] != busy[i];
            }
    EXPECT_GT(changed, 10);
}

TEST(ConvolveBrush, MatchesTheFullKernelSumWithIntegerDivision)
{
    // The 25-entry sum, truncating division, magnitude, clamp: the rule itself.
    auto reference = [](const CConvolveStroke& e, const std::vector<BYTE>& src, int w, int h) {
        std::vector<BYTE> out = src;
        for (int y = 2; y < h - 2; ++y)
            for (int x = 2; x < w - 2; ++x)
                for (int b = 0; b < 4; ++b) {
                    long long total = 0;
                    for (int i = 0; i < 5; ++i)
                        for (int j = 0; j < 5; ++j)
                            total += (long long)e.m_nMatrix[i * 5 + j] * src[((y - 2 + i) * w + (x - 2 + j)) * 4 + b];
                    // Integer division cuts toward zero, which matters as the sharpen divisor can
                    // be negative: -7.28 becomes -7 and then 7, where rounding down would give 8.
                    long long v = total / e.m_nDivisor;
                    out[(y * w + x) * 4 + b] = BYTE(std::min<long long>(v < 0 ? -v : v, 255));
                }
        return out;
    };
    const int w = 23, h = 17;
    std::vector<BYTE> src(std::size_t(w) * h * 4);
    unsigned seed = 12345;
    for (std::size_t i = 0; i < src.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        src[i] = i % 4 == 3 ? 255 : (i / 4) % 5 == 0 ? BYTE(i % 3 ? 255 : 0) : BYTE(seed >> 24);
    }
    for (bool sharpen : {false, true})
        for (double pressure : {1.0, 7.0, 33.0, 50.0, 64.0, 99.0, 100.0}) {
            CConvolveStroke e(sharpen);
            e.m_dPressure = pressure;
            e.BuildMatrix();
            std::vector<BYTE> out(src.size());
            e.Convolve(src.data(), out.data(), w, h);
            EXPECT_EQ(out, reference(e, src, w, h)) << sharpen << " " << pressure;
        }
}

TEST_F(BrushTest, BlurAndSharpenLeaveAFlatAreaAndSmallDabsAlone)
{
    // The weights add up to the divisor at each pressure, so a pixel among equals gets its own
    // colour back.
    for (int pressure : {1, 50, 100}) {
        options.values["ConvolveB/Pressure"] = pressure;
        CPaintImage img;
        FillImage(img, 40, 40, RGB(90, 140, 200));
        host.image = &img;
        CBlurTool blur;
        CSharpenTool sharpen;
        Drag(blur, {{5, 5}, {35, 30}});
        Drag(sharpen, {{35, 5}, {5, 30}});
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(PixelAt(img.m_bmpDisplay, x, y), RGB(90, 140, 200)) << pressure << " " << x << "," << y;
    }
    // A 4-pixel dab is too small to convolve.
    UseTip(MakeSquareTip(4));
    // A 2-pixel margin on each side of a 4-pixel buffer leaves no inside for the kernel to work
    // on.
    CPaintImage img;
    DrawImage(img, 40, 40, Scene);
    const Bitmap before = img.m_bmpDisplay;
    host.image = &img;
    CBlurTool blur;
    Drag(blur, {{5, 5}, {35, 30}});
    EXPECT_EQ(img.m_bmpDisplay, before);
}

TEST_F(BrushTest, BlurBuildsUpOverPassesAndWritesIntoAFloatingSelection)
{
    UseTip(MakeRoundTip(15, 1.0));
    options.values["ConvolveB/Pressure"] = 100;
    CPaintImage img;
    DrawImage(img, 60, 40, Scene);
    host.image = &img;
    CBlurTool blur;
    // Measured the same way before and after each drag; the second stroke starts from the first
    // one's result, so the value must fall twice.
    const int r0 = Roughness(img.m_bmpDisplay, 20, 40, 20);
    Drag(blur, {{15, 20}, {45, 20}});
    const int r1 = Roughness(img.m_bmpDisplay, 20, 40, 20);
    Drag(blur, {{15, 20}, {45, 20}});
    const int r2 = Roughness(img.m_bmpDisplay, 20, 40, 20);
    EXPECT_LT(r1, r0);
    EXPECT_LT(r2, r1);
    EXPECT_EQ(img.m_undoList.front()->nCode, UNDO_BLUR_BRUSH);

    CPaintImage fl;
    DrawImage(fl, 60, 40, Scene);
    image_test::SelectAndLift(fl, CRect(10, 10, 50, 30));
    const Bitmap base = fl.m_bmpBase, floating = fl.m_bmpFloat;
    host.image = &fl;
    Drag(blur, {{15, 20}, {45, 20}});
    EXPECT_EQ(fl.m_bmpBase, base);
    EXPECT_FALSE(fl.m_bmpFloat == floating);
    // The selection was lifted at (10, 10), so pixel (20, 10) of the floating bitmap shows at (30,
    // 20) in the image.
    EXPECT_EQ(PixelAt(fl.m_bmpFloat, 20, 10), PixelAt(fl.m_bmpDisplay, 30, 20));
}

TEST(SmudgeBrush, CarryRate)
{
    // Pressure in percent is scaled to 255 and rounded to nearest: 50 gives 127.5 and so 128, 1
    // gives 2.55 and so 3.
    EXPECT_EQ(CSmudgeStroke::CarryRate(50), 128);
    EXPECT_EQ(CSmudgeStroke::CarryRate(100), 255);
    EXPECT_EQ(CSmudgeStroke::CarryRate(1), 3);
}

TEST_F(BrushTest, SmudgeDragsTheStartColourAtFullPressureAndDabsEveryTwentiethOfTheBrush)
{
    UseTip(MakeSquareTip(10));
    options.values["Smudge/Pressure"] = 100;
    options.values["Smudge/Opacity"] = 100;
    CPaintImage img;
    DrawImage(img, 80, 20, [](int x, int) { return x < 15 ? RGB(255, 0, 0) : RGB(255, 255, 255); });
    host.image = &img;
    CSmudgeTool smudge;
    Drag(smudge, {{10, 10}, {60, 10}});
    EXPECT_EQ(PixelAt(img.m_bmpDisplay, 60, 10), RGB(255, 0, 0));
    EXPECT_EQ(img.m_undoList.front()->nCode, UNDO_SMUDGE);

    // At pressure 1 the carried red is gone within a few dabs.
    options.values["Smudge/Pressure"] = 1;
    CPaintImage soft;
    DrawImage(soft, 80, 20, [](int x, int) { return x < 15 ? RGB(255, 0, 0) : RGB(255, 255, 255); });
    host.image = &soft;
    Drag(smudge, {{10, 10}, {60, 10}});
    // Green is 0 in the red and 255 in the white, so a high value means little red is left. The
    // same tool object must pick up the changed pressure, as at 100 the red would have been
    // carried past here.
    EXPECT_GT(GetGValue(PixelAt(soft.m_bmpDisplay, 40, 10)), 240);

    // The smudge has no spacing option: 20 dabs per brush size.
    CountingSmudge e;
    Start(e, soft, 20, 10);
    MoveTo(e, 30, 10);
    // A twentieth of the 10-pixel tip is half a pixel, so 10 pixels of travel make 20 dabs; the
    // extra one is painted by Begin.
    EXPECT_EQ(e.dabs, 1 + 20);
}

TEST(ToneBrush, TablesOfTheThreeRanges)
{
    auto table = [](bool darken, int range, double exposure) {
        CToneStroke e(darken);
        e.m_nRange = range;
        e.m_dExposure = exposure;
        e.BuildToneTables();
        EXPECT_EQ(std::memcmp(e.m_byToneTable[0], e.m_byToneTable[1], 256), 0);
        EXPECT_EQ(std::memcmp(e.m_byToneTable[0], e.m_byToneTable[2], 256), 0);
        return std::vector<int>(e.m_byToneTable[0], e.m_byToneTable[0] + 256);
    };
    const auto lb = table(false, 0, 100);
    // Range 0 lightens by a factor of about 4/3 and drops the fraction: 128 gives 170.67 and so
    // 170, 191 gives 254.67 and so 254, and from 192 on the result is held at 255.
    EXPECT_EQ(lb[128], 170);
    EXPECT_EQ(lb[191], 254);
    for (int i = 192; i < 256; ++i)
        EXPECT_EQ(lb[i], 255) << i;
    EXPECT_EQ(table(true, 0, 100)[255], 170);
    EXPECT_EQ(table(false, 2, 100)[0], 84); // trunc(255 x 0.333333): 1/3 would give 85
    const auto dd = table(true, 2, 100);
    for (int i = 0; i <= 85; ++i)
        EXPECT_EQ(dd[i], 0) << i;
    EXPECT_GT(dd[86], 0);
    for (bool darken : {false, true}) {
        const auto mid = table(darken, 1, 100);
        EXPECT_EQ(mid[0], 0);
        EXPECT_EQ(mid[255], 255);
        EXPECT_TRUE(darken ? mid[128] < 128 : mid[128] > 128);
    }
}

TEST_F(BrushTest, ToneStrokeStaysWithinOpacityUntilTheNextStroke)
{
    options.values["Dodge/Opacity"] = 50;
    options.values["Dodge/Pressure"] = 100;
    options.values["Dodge/D Mode"] = 0;
    UseTip(MakeSquareTip(9));
    CPaintImage img;
    FillImage(img, 60, 30, RGB(128, 128, 128));
    host.image = &img;
    CLightenTool lighten;
    // One stroke crosses x = 30 three times, yet the pixel may go only half of the way from 128 to
    // its table value 170, because opacity limits the stroke as a whole.
    Drag(lighten, {{10, 15}, {50, 15}, {10, 15}, {50, 15}});
    const int once = GetRValue(PixelAt(img.m_bmpDisplay, 30, 15));
    EXPECT_GE(once, 148); // 128 + (170 - 128) / 2
    EXPECT_LE(once, 150);
    Drag(lighten, {{10, 15}, {50, 15}});
    // A new stroke takes the present pixel as its start: 149 x 4/3 is about 198, and half of the
    // way there is about 173.
    EXPECT_GT(GetRValue(PixelAt(img.m_bmpDisplay, 30, 15)), once + 10);
    EXPECT_EQ(img.m_undoList.front()->nCode, UNDO_LIGHTEN);

    // Stored values beyond the panel's ranges are held: exposure 300 acts as 100,
    // an unknown range as the dark parts.
    options.values["Dodge/Pressure"] = 300;
    options.values["Dodge/D Mode"] = 7;
    options.values["Dodge/Opacity"] = 100;
    CPaintImage dark;
    FillImage(dark, 30, 30, RGB(60, 60, 60));
    host.image = &dark;
    CDarkenTool darken;
    Drag(darken, {{15, 15}});
    // The press alone paints, since a single point makes no moves. The result is 0 because range 2
    // darkens everything up to 85 to 0, and the unknown range 7 is treated like it.
    EXPECT_EQ(PixelAt(dark.m_bmpDisplay, 15, 15), RGB(0, 0, 0));
    EXPECT_EQ(dark.m_undoList.front()->nCode, UNDO_DARKEN);
}
