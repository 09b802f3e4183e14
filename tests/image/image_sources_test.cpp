// Pictures from the clipboards and captures: the DIB header readers, malformed
// clipboard data rejected, the internal clipboard composited over white with
// the hard or soft mask rule, the copy of a floating selection, and a 32-bit
// capture brought to the 24-bit RGB working form.
#include <gtest/gtest.h>

#include <cstring>

#include "image/paint_image.h"
#include "image_fixtures.h"
#include "platform/clipboard.h"
#include "platform/screen_capture.h"

using namespace image_test;

namespace {

// Builds a zeroed DIB header with its numbers low byte first. The 40-byte kind holds the bit count
// at offset 14 and the used-colour count at 32; the 12-byte kind has its bit count at 10 and no
// used count, so used is ignored there. Width, height and planes stay 0 for the caller to fill in.
std::vector<BYTE> Header(std::uint32_t size, int bits, std::uint32_t used = 0)
{
    std::vector<BYTE> h(size, 0);
    // 0x10003 is stored as 03 00 01 00, so a reader that takes two bytes sees 3.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = BYTE(v >> (8 * i));
    };
    put32(0, size);
    if (size == 40) {
        h[14] = BYTE(bits);
        put32(32, used);
    } else {
        h[10] = BYTE(bits);
    }
    return h;
}

std::vector<BYTE> DibOf(const Bitmap& bmp)
{
    std::vector<BYTE> dib;
    EXPECT_EQ(bmp.ConvertToDIB(dib), BITMAP_SUCCESS);
    return dib;
}

} // namespace

TEST(DibReaders, CountsPaletteSizeAndBitsFollowTheHeaderKind)
{
    // A palette entry takes 4 bytes after a 40-byte header and 3 after a 12-byte one: 16 colours
    // cost 64 bytes in one and 48 in the other. A used count of 0 means the full count for the
    // depth, and 24 bits have no palette.
    struct Case {
        std::uint32_t headerSize;
        int bits;
        std::uint32_t used;
        WORD colors, paletteBytes;
    } cases[] = {
        {40, 1, 0, 2, 8},     {40, 4, 0, 16, 64}, {40, 8, 0, 256, 1024}, {40, 24, 0, 0, 0},
        {40, 8, 5, 5, 20},    {40, 8, 0x10003, 3, 12}, // only the low 16 bits of the used count
        {12, 8, 0, 256, 768}, {12, 4, 0, 16, 48},  {12, 24, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.headerSize) + "/" + std::to_string(c.bits) + "/" + std::to_string(c.used));
        const std::vector<BYTE> h = Header(c.headerSize, c.bits, c.used);
        EXPECT_EQ(CPaintImage::DibColorCount(h.data()), c.colors);
        EXPECT_EQ(CPaintImage::DibPaletteSize(h.data()), c.paletteBytes);
        EXPECT_EQ(CPaintImage::DibBits(h.data()), h.data() + c.headerSize + c.paletteBytes);
    }
}

TEST(ClipboardPaste, ColourModeFollowsTheDibAndMalformedDataIsRejected)
{
    // A 256-colour DIB of non-grey colours: mode 2 with its own colours.
    std::vector<RGBQUAD> pal(256);
    // No entry is grey, since i never equals 255 - i for a whole number. RGBQUAD lists blue first,
    // so entry 7 is blue 7, green 248, red 3.
    for (int i = 0; i < 256; ++i)
        pal[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    Bitmap indexed;
    ASSERT_EQ(indexed.Create(3, 2, 8, pal.data(), 256), BITMAP_SUCCESS);
    indexed.SetIndex(1, 2, 7);
    const std::vector<BYTE> dib = DibOf(indexed);

    CPaintImage img;
    ASSERT_TRUE(img.PasteFromDib(dib.data(), dib.size()));
    EXPECT_IMAGE_COHERENT(img);
    EXPECT_EQ(img.m_nColorMode, 2);
    EXPECT_TRUE(img.m_bIndexed);
    EXPECT_EQ(img.m_nBitsPerPixel, 8);
    ASSERT_NE(img.m_pPalette, nullptr);
    EXPECT_EQ(img.m_pPalette[7].rgbBlue, 7);
    EXPECT_EQ(img.m_bmpDisplay.GetBitsPerPixel(), 24);
    EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(1, 2), RGB(3, 248, 7));
    EXPECT_TRUE(img.m_undoList.empty()) << "the command records the first step";

    // Truncated, empty, and a header that claims more than there is.
    CPaintImage other;
    other.Create(4, 4, 0, 2);
    // Nothing, part of a header, a header with no palette behind it, and everything but the last
    // byte.
    for (std::size_t n : {std::size_t(0), std::size_t(10), std::size_t(40), dib.size() - 1}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(other.PasteFromDib(dib.data(), n));
    }
    std::vector<BYTE> lying = dib;
    // Byte 4 is the low byte of the width. A row of 255 8-bit pixels takes 256 bytes where the
    // data has 4, so the header's own claim must be checked against the buffer length.
    lying[4] = 0xFF; // width 255 with 2 rows of 3-pixel data
    EXPECT_FALSE(other.PasteFromDib(lying.data(), lying.size()));
    EXPECT_EQ(other.m_nWidth, 4) << "a failed paste leaves the image as it was";

    // A 32-bit DIB is true colour, never counted as indexed.
    std::vector<BYTE> dib32 = Header(40, 32);
    dib32[4] = 2;  // width
    dib32[8] = 2;  // height
    dib32[12] = 1; // planes
    dib32.resize(40 + 16, 0x80);
    CPaintImage rgb;
    ASSERT_TRUE(rgb.PasteFromDib(dib32.data(), dib32.size()));
    EXPECT_EQ(rgb.m_nColorMode, 4);
    EXPECT_GT(g_nImageColors(), 256u);
}

TEST(FrameClipboard, CompositesOverWhiteWithTheHardOrSoftMaskRule)
{
    Bitmap clip;
    ASSERT_EQ(clip.Create(3, 1, 24), BITMAP_SUCCESS); // black
    // Fully selected, half selected and unselected. Under the soft rule the middle pixel is black
    // at weight 128 and white at weight 127, which gives 255 * 127 / 255 = 127 per channel; the
    // hard rule keeps the clip's black there.
    const BYTE mask[3] = {255, 128, 0};
    struct Case {
        int bits, mode;
        COLORREF middle;
    } cases[] = {
        {8, 3, RGB(127, 127, 127)}, // greyscale 8 bits: soft weights
        {24, 4, RGB(127, 127, 127)},
        {1, 0, RGB(0, 0, 0)},       // 2 colours, not 8 bits: 128 counts as fully selected
        {8, 2, RGB(0, 0, 0)},       // indexed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CPaintImage img;
        ASSERT_TRUE(img.CreateFromFrameClipboard(clip, mask, c.bits, c.mode, TRUE));
        EXPECT_IMAGE_COHERENT(img);
        EXPECT_EQ(img.m_nColorMode, c.mode);
        EXPECT_EQ(img.m_nBitsPerPixel, c.bits);
        EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(0, 0), RGB(0, 0, 0));
        EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(0, 1), c.middle);
        EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(0, 2), RGB(255, 255, 255));
        EXPECT_EQ(img.m_bmpBase, img.m_bmpDisplay);
        // True colour is the one mode here without a palette; the other three have one, and the
        // shared palette pointer must be that same one.
        EXPECT_EQ(img.m_pPalette == nullptr, c.mode == 4);
        EXPECT_EQ(g_pImagePalette(), img.m_pPalette);
        EXPECT_TRUE(img.m_undoList.empty());
    }
    CPaintImage empty;
    // The same clip and mask are refused when the last argument is FALSE, and the image stays
    // empty.
    EXPECT_FALSE(empty.CreateFromFrameClipboard(clip, mask, 24, 4, FALSE));
    EXPECT_EQ(empty.m_nWidth, 0);
}

TEST(SystemClipboardCopy, FloatingSelectionGoesOverWhiteAndTheModeIsApplied)
{
    SetSystemClipboard(nullptr); // the process-local clipboard
    CPaintImage img;
    MakePattern(img, 6, 4);
    FillMask(img, 1, 1, 3, 3, 255);
    // The mask index is y * width + x, so this takes pixel (1, 1) out of the 2 x 2 box. It has to
    // happen before the selection is extracted.
    img.m_pMask[1 * 6 + 1] = 0;
    img.ExtractSelection(1, 1, 2, 2);
    ASSERT_TRUE(img.HasFloatingSelection());
    ASSERT_TRUE(img.CopyToClipboard());
    std::vector<BYTE> dib;
    ASSERT_TRUE(TheSystemClipboard().GetDib(dib));
    Bitmap got;
    ASSERT_EQ(got.ConvertFromDIB(dib.data(), dib.size()), BITMAP_SUCCESS);
    EXPECT_EQ(got.GetWidth(), 2);
    EXPECT_EQ(got.GetHeight(), 2);
    EXPECT_EQ(got.GetPixelColor(0, 0), RGB(255, 255, 255)) << "unselected pixel shows white";
    // The piece starts at (1, 1) in the image, so its pixel (1, 1) is the image's (2, 2).
    EXPECT_EQ(got.GetPixelColor(1, 1), img.m_bmpDisplay.GetPixelColor(2, 2));

    // Black and white: a 1-bit two-colour picture of the whole image.
    CPaintImage bw;
    bw.Create(5, 3, 0, 0);
    bw.m_bmpDisplay.PutPixelColor(1, 1, RGB(0, 0, 0));
    ASSERT_TRUE(bw.CopyToClipboard());
    ASSERT_TRUE(TheSystemClipboard().GetDib(dib));
    ASSERT_EQ(got.ConvertFromDIB(dib.data(), dib.size()), BITMAP_SUCCESS);
    EXPECT_EQ(got.GetBitsPerPixel(), 1);
    EXPECT_EQ(got.GetWidth(), 5);
    EXPECT_EQ(got.GetPixelColor(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(got.GetPixelColor(0, 0), RGB(255, 255, 255));
    TheSystemClipboard().Empty();
    EXPECT_FALSE(CPaintImage::CanPasteDib());
}

TEST(Capture, ThirtyTwoBitShotBecomesTheRgbWorkingForm)
{
    struct Fake : ScreenCaptureSource {
        bool CanReadScreen() const override { return true; }
        Bitmap Capture(CaptureKind kind, const CaptureOptions& o) override
        {
            seen = kind;
            back = o.backColor;
            Bitmap b;
            b.Create(4, 3, 24);
            b.PutPixelColor(2, 3, RGB(1, 2, 3));
            // The shot leaves at 32 bits, so the 24 bits checked below must come from the image's
            // own conversion.
            b.ColorRes(32);
            return b;
        }
        // Starts as a kind the test does not ask for, so the check for Area cannot pass unless
        // Capture was called.
        CaptureKind seen = CaptureKind::Menu;
        COLORREF back = 0;
    } fake;
    // The source is set by address and fake is a local, so it must be taken out again before the
    // test returns.
    SetScreenCaptureSource(&fake);
    CaptureOptions o;
    o.backColor = RGB(0, 0, 0);
    CPaintImage img;
    img.CaptureArea(o);
    EXPECT_EQ(fake.seen, CaptureKind::Area);
    EXPECT_IMAGE_COHERENT(img);
    EXPECT_EQ(img.m_bmpDisplay.GetBitsPerPixel(), 24);
    EXPECT_EQ(img.m_nBitsPerPixel, 24);
    EXPECT_EQ(img.m_nColorMode, 4);
    EXPECT_FALSE(img.m_bIndexed);
    EXPECT_GT(g_nImageColors(), 256u);
    EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(2, 3), RGB(1, 2, 3));
    img.CaptureCursor(o);
    // Both o.backColor and the value left by the area capture are black, so the white can only
    // come from CaptureCursor.
    EXPECT_EQ(fake.back, RGB(255, 255, 255)) << "the cursor is shown over white";
    SetScreenCaptureSource(nullptr);
    CPaintImage none;
    none.CaptureFullScreen(o);
    EXPECT_EQ(none.m_nWidth, 0) << "no screen: nothing captured";
}
