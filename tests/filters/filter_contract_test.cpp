// The mode contract shared by every filter: which bitmap is read and written,
// the preview blend through the selection mask, the merge afterwards, and the
// row bands of the apply mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "filter_fixture.h"
#include "filters/filter_commands.h"
#include "filters/filter_support.h"

using namespace filtertest;
using filters::BlendChannel;

namespace {

// Every filter of this group behind one signature (window, apply flag).
struct NamedFilter {
    const char* name;
    std::function<void(CPaintImage&, Bitmap*, Bitmap*, int, int, int, int, BOOL)> run;
};

BYTE g_invertTable[256];
BYTE g_identityTable[256];
LevelsTables MakeLevels()
{
    for (int i = 0; i < 256; ++i) {
        g_invertTable[i] = static_cast<BYTE>(255 - i);
        g_identityTable[i] = static_cast<BYTE>(i);
    }
    LevelsTables t;
    t.pTable[0] = g_invertTable;
    t.pTable[1] = g_identityTable;
    t.pTable[2] = g_invertTable;
    return t;
}
const LevelsTables g_levels = MakeLevels();
const double g_hue[7] = {30, 10, 0, 0, -20, 0, 0};
const double g_light[7] = {10, 0, 0, 30, 0, 0, 0};
const double g_sat[7] = {-20, 0, 40, 0, 0, 0, 0};

std::vector<NamedFilter> AllFilters()
{
    using B = Bitmap*;
    return {
        {"GaussianBlur", [](CPaintImage& i, B d, B s, int x, int y, int w, int h, BOOL a) { i.GaussianBlur(d, s, x, y, w, h, 3, a); }},
        {"UnsharpMask", [](CPaintImage& i, B d, B s, int x, int y, int w, int h, BOOL a) { i.UnsharpMask(d, s, x, y, w, h, 3, 150, 4, a); }},
        {"Sharpen", [](CPaintImage& i, B d, B s, int x, int y, int w, int h, BOOL a) { i.Sharpen(d, s, x, y, w, h, 30, a); }},
        {"BrightnessContrast", [](CPaintImage& i, B d, B s, int x, int y, int w, int h, BOOL a) { i.BrightnessContrast(d, s, x, y, w, h, 20, 40, a); }},
        {"Gamma", [](CPaintImage& i, B d, B s, int x, int y, int w, int h, BOOL a) { i.Gamma(d, s, x, y, w, h, 1.7, a); }},
        {"Colorize", [](CPaintImage& i, B d, B s, int x, int y, int w, int h, BOOL a) { i.Colorize(d, s, x, y, w, h, 10, 50, 90, 200, 30, 120, a); }},
        {"HueSaturation", [](CPaintImage& i, B d, B s, int x, int y, int w, int h, BOOL a) { i.HueSaturation(d, s, x, y, w, h, g_hue, g_light, g_sat, a); }},
        {"Threshold", [](CPaintImage& i, B d, B s, int x, int y, int w, int h, BOOL a) { i.Threshold(d, s, x, y, w, h, 140, a); }},
        {"Posterize", [](CPaintImage& i, B d, B s, int x, int y, int w, int h, BOOL a) { i.Posterize(d, s, x, y, w, h, 4, a); }},
        {"Solarize", [](CPaintImage& i, B d, B s, int x, int y, int w, int h, BOOL a) { i.Solarize(d, s, x, y, w, h, 40, a); }},
        {"Levels", [](CPaintImage& i, B d, B s, int x, int y, int w, int h, BOOL a) { i.Levels(d, s, x, y, w, h, &g_levels, a); }},
        {"OldPhoto", [](CPaintImage& i, B d, B s, int x, int y, int w, int h, BOOL a) { i.OldPhoto(d, s, x, y, w, h, 70, a); }},
    };
}

// Applies f to pic without a selection and returns the displayed result.
Bitmap Applied(const NamedFilter& f, const Bitmap& pic)
{
    CPaintImage img;
    Load(img, pic);
    Bitmap preview, source;
    preview.Copy(pic);
    source.Copy(pic);
    f.run(img, &preview, &source, 0, 0, pic.GetWidth(), pic.GetHeight(), TRUE);
    return img.m_bmpDisplay;
}

} // namespace

TEST(FilterBlend, WorkedValuesAndBounds)
{
    EXPECT_EQ(BlendChannel(0, 255, 128), 128);
    EXPECT_EQ(BlendChannel(200, 100, 128), 150);
    // Every (base, filtered) pair: weight 0 gives the base, 255 the filtered
    // value, and no weight leaves the range between them (arithmetic shifts
    // for a falling step).
    for (int b = 0; b < 256; ++b)
        for (int f = 0; f < 256; ++f) {
            ASSERT_EQ(BlendChannel(b, f, 0), b);
            ASSERT_EQ(BlendChannel(b, f, 255), f);
            for (int a = 1; a < 255; a += 7) {
                const int out = BlendChannel(b, f, a);
                ASSERT_GE(out, std::min(b, f)) << b << " " << f << " " << a;
                ASSERT_LE(out, std::max(b, f)) << b << " " << f << " " << a;
            }
        }
}

TEST(FilterContract, PreviewOfWholeImageEqualsApplyForEveryFilter)
{
    const Bitmap pic = Noise(23, 17);
    for (const NamedFilter& f : AllFilters()) {
        SCOPED_TRACE(f.name);
        CPaintImage img;
        Load(img, pic);
        Bitmap preview, source;
        preview.Copy(pic);
        source.Copy(pic);
        f.run(img, &preview, &source, 0, 0, 23, 17, FALSE);
        EXPECT_EQ(img.CheckInvariants(), "");
        EXPECT_TRUE(img.m_bmpDisplay == pic) << "preview changed the image";
        EXPECT_TRUE(source == pic) << "preview wrote its source";
        EXPECT_TRUE(preview == Applied(f, pic));
        EXPECT_FALSE(preview == pic) << "the filter did nothing";
    }
}

TEST(FilterContract, PreviewWritesOnlyTheWindowBlendedThroughTheMask)
{
    // Floating selection present: the window shows the base where the
    // whole-image mask is 0, the filtered source where it is 255, and the blend
    // in between; pixels of the preview bitmap outside the window keep theirs.
    const Bitmap pic = Noise(12, 9, 3);
    const Bitmap base = Noise(12, 9, 11);
    const Bitmap previewStart = Noise(12, 9, 5);
    for (const NamedFilter& f : AllFilters()) {
        SCOPED_TRACE(f.name);
        CPaintImage img;
        Load(img, pic);
        img.m_bmpBase.Copy(base);
        img.ForgetDisplayDiffers(); // a base of its own, apart from the display anywhere
        Float(img, 2, 2, Noise(5, 5, 9), 255);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                img.m_pMask[y * 12 + x] = static_cast<BYTE>((x * 40 + y * 7) % 3 == 0 ? 0 : (x % 2 ? 255 : 100));
        Bitmap preview, source, unblended;
        preview.Copy(previewStart);
        source.Copy(pic);
        unblended.Copy(previewStart);
        f.run(img, &preview, &source, 3, 2, 6, 5, FALSE);
        EXPECT_EQ(img.CheckInvariants(), "");
        // The same render without a floating selection gives the filtered values.
        CPaintImage plain;
        Load(plain, pic);
        f.run(plain, &unblended, &source, 3, 2, 6, 5, FALSE);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool inside = x >= 3 && x < 9 && y >= 2 && y < 7;
                if (!inside) {
                    ASSERT_EQ(At(preview, x, y), At(previewStart, x, y)) << x << "," << y;
                    continue;
                }
                const int m = img.m_pMask[y * 12 + x];
                const Rgb b = At(base, x, y);
                const Rgb t = At(unblended, x, y);
                const Rgb want{BlendChannel(b.r, t.r, m), BlendChannel(b.g, t.g, m), BlendChannel(b.b, t.b, m)};
                ASSERT_EQ(At(preview, x, y), want) << x << "," << y << " mask " << m;
            }
        EXPECT_TRUE(img.m_bmpFloat == Noise(5, 5, 9));
    }
}

TEST(FilterContract, ApplyWithFloatingSelectionChangesOnlyTheFloatingBitmap)
{
    const Bitmap pic = Noise(10, 8, 4);
    const Bitmap flt = Noise(6, 5, 8);
    for (const NamedFilter& f : AllFilters()) {
        SCOPED_TRACE(f.name);
        CPaintImage img;
        Load(img, pic);
        Float(img, -2, 4, flt, 255); // partly outside: left and below
        Bitmap preview, source;
        preview.Copy(pic);
        source.Copy(pic);
        f.run(img, &preview, &source, 0, 0, 10, 8, TRUE);
        EXPECT_EQ(img.CheckInvariants(), "");
        EXPECT_TRUE(img.m_bmpDisplay == pic);
        EXPECT_TRUE(img.m_bmpBase == pic);
        EXPECT_TRUE(preview == pic);
        // The whole floating bitmap is filtered as an image of its own.
        EXPECT_TRUE(img.m_bmpFloat == Applied(f, flt));
        EXPECT_EQ(img.m_nFloatX, -2);
        EXPECT_EQ(img.m_nFloatWidth, 6);
    }
}

TEST(FilterContract, ApplyOverTheSharedDisplayLeavesItsOtherHoldersAlone)
{
    // Read from the display itself while the base and another bitmap hold
    // its pixels too: those keep the picture, the display gets the result
    // (filters that write it whole do not copy it first).
    const Bitmap pic = Noise(19, 13, 6);
    for (const NamedFilter& f : AllFilters()) {
        SCOPED_TRACE(f.name);
        CPaintImage img;
        Load(img, pic);
        img.m_bmpBase.Share(img.m_bmpDisplay);
        Bitmap holder;
        holder.Share(img.m_bmpDisplay);
        f.run(img, nullptr, nullptr, 0, 0, 19, 13, TRUE);
        EXPECT_TRUE(img.m_bmpDisplay == Applied(f, pic));
        EXPECT_TRUE(img.m_bmpBase == pic);
        EXPECT_TRUE(holder == pic);
        EXPECT_FALSE(img.m_bmpDisplay.SharesPixelsWith(holder));
        filters::MergeFloatingResult(img);
        EXPECT_EQ(img.CheckInvariants(), "");
    }
}

TEST(FilterContract, WindowOutsideTheBitmapsIsClipped)
{
    // A window reaching past the image (a caller's slip) must neither read
    // nor write outside the bitmaps.
    const Bitmap pic = Noise(7, 5);
    for (const NamedFilter& f : AllFilters()) {
        SCOPED_TRACE(f.name);
        CPaintImage img;
        Load(img, pic);
        Bitmap preview, source;
        preview.Copy(pic);
        source.Copy(pic);
        f.run(img, &preview, &source, -3, 2, 20, 20, FALSE);
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(At(preview, x, 0), At(pic, x, 0));
    }
}

TEST(FilterContract, TinyImagesFilterWithoutReadingOutside)
{
    // One pixel wide, one pixel high, one pixel: defined output, no overrun
    // (the sanitizer build watches the reads).
    for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 2}}) {
        const Bitmap pic = Noise(w, h, 2);
        for (const NamedFilter& f : AllFilters()) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(w) + "x" + std::to_string(h));
            const Bitmap out = Applied(f, pic);
            EXPECT_EQ(out.GetWidth(), w);
        }
        CPaintImage img;
        Load(img, pic);
        img.Invert();
        img.Desaturate();
        img.Equalize();
        img.Normalize();
        img.Blur();
        img.Sobel();
        img.RemoveScratches();
    }
}

TEST(FilterContract, RowBandsGiveTheSameBytesAsOneThread)
{
    // Large enough that the apply mode splits it over several threads.
    const Bitmap pic = Noise(640, 480, 21);
    std::vector<std::pair<std::string, std::function<void(CPaintImage&)>>> runs;
    for (const NamedFilter& f : AllFilters())
        runs.emplace_back(f.name, [f](CPaintImage& img) {
            Bitmap src;
            src.Copy(img.m_bmpDisplay);
            f.run(img, nullptr, &src, 0, 0, img.m_nWidth, img.m_nHeight, TRUE);
        });
    runs.emplace_back("Equalize", [](CPaintImage& img) { img.Equalize(); });
    runs.emplace_back("Sobel", [](CPaintImage& img) { img.Sobel(); });
    runs.emplace_back("Blur", [](CPaintImage& img) { img.Blur(); });
    runs.emplace_back("RemoveScratches", [](CPaintImage& img) { img.RemoveScratches(); });
    ASSERT_GT(filters::FilterThreadCount(), 0);
    for (auto& [name, run] : runs) {
        SCOPED_TRACE(name);
        CPaintImage one, many;
        Load(one, pic);
        Load(many, pic);
        filters::SetFilterThreadLimit(1);
        run(one);
        filters::SetFilterThreadLimit(0);
        run(many);
        EXPECT_TRUE(one.m_bmpDisplay == many.m_bmpDisplay);
    }
}
