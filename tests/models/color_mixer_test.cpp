// The colour mixer's rules and the swatch library, without widgets.
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "image/global_colors.h"
#include "image/paint_image.h"
#include "models/color_mixer.h"
#include "models/color_mixer_state.h"
#include "models/color_palette.h"
#include "platform/bitmap.h"
#include "models/model_state.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for one test, deleted with everything in it when the object goes out of
// scope, also after a failed assertion.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp writes the chosen name over the six X's, so the template must be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/colormixXXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir()
    {
        // With an error code remove_all reports failure without throwing, and an exception leaving
        // a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Writes the bytes unchanged and returns the full path. The stream is a temporary, closed at
    // the end of its statement, so the file is complete before the caller opens it.
    std::string File(const std::string& name, const std::string& bytes = "x") const
    {
        const std::string p = path + "/" + name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string path;
};

// The active image's colour count and palette for one test.
class IndexedImage {
public:
    // The state points straight into m_pal, so that vector must not be resized while the object
    // lives.
    explicit IndexedImage(std::vector<RGBQUAD> pal) : m_pal(std::move(pal))
    {
        m_state->nImageColors = unsigned(m_pal.size());
        m_state->pImagePalette = m_pal.data();
    }
    AppState* operator->() { return m_state.operator->(); }

private:
    ScopedAppState m_state;
    ScopedModelState m_models;
    std::vector<RGBQUAD> m_pal;
};

// RGBQUAD stores blue first, hence the reversed order.
RGBQUAD Q(int r, int g, int b) { return RGBQUAD{BYTE(b), BYTE(g), BYTE(r), 0}; }

} // namespace

TEST(ColorEcho, ReadsLikeTheEditsDo)
{
    // A number above the limit loses its last digit instead of being clamped: 300 becomes 30, 1234
    // becomes 123, and 150 with limit 100 becomes 15. Negative numbers pass through, and text
    // without digits counts as 0.
    const struct {
        const char* text;
        int limit;
        int value;
    } cases[] = {
        {"300", 255, 30}, {"255", 255, 255}, {"-5", 255, -5}, {"", 255, 0}, {"12", 255, 12},
        {"1234", 255, 123}, {"abc", 255, 0}, {"999", 255, 99}, {"150", 255, 150}, {"150", 100, 15}, {"-12", 255, -12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorEchoValue(c.text, c.limit), c.value) << c.text;
}

TEST(PaletteMatch, FirstNearestEntryAndGuards)
{
    {
        // (10, 10, 10) is as near to entry 1 as to entry 2: the first wins
        IndexedImage img({Q(200, 0, 0), Q(0, 10, 20), Q(20, 10, 0), Q(10, 10, 30)});
        EXPECT_EQ(MixerPaletteMatch(RGB(10, 10, 10)), RGB(0, 10, 20));
        // Entry 3 differs by 5 in blue only, while entry 1 also differs by 10 in red, so a later
        // entry wins when it is strictly nearer.
        EXPECT_EQ(MixerPaletteMatch(RGB(10, 10, 25)), RGB(10, 10, 30));
    }
    {
        // a palette image whose table is missing matches nothing
        IndexedImage img({});
        // The count now promises 16 entries while the table has none, so a search that trusted the
        // count alone would read past it. The colour must come back unchanged.
        img->nImageColors = 16;
        EXPECT_EQ(MixerPaletteMatch(RGB(1, 2, 3)), RGB(1, 2, 3));
    }
}

TEST(PaintColors, SwapAndResetKeepBothMatchedCopies)
{
    IndexedImage img({Q(0, 0, 0), Q(255, 255, 255), Q(255, 0, 0), Q(0, 0, 255)});
    g_crForeground() = RGB(250, 10, 10);
    g_crBackground() = RGB(10, 10, 240);
    g_crForegroundMatched() = g_crBackgroundMatched() = RGB(1, 2, 3); // stale
    // Both matched copies are stale here, so swapping them as well would not do: each must be
    // matched again from its new colour.
    SwapPaintColors();
    EXPECT_EQ(g_crForeground(), RGB(10, 10, 240));
    EXPECT_EQ(g_crForegroundMatched(), RGB(0, 0, 255));
    EXPECT_EQ(g_crBackgroundMatched(), RGB(255, 0, 0));
    ResetPaintColors();
    EXPECT_EQ(g_crForeground(), RGB(0, 0, 0));
    EXPECT_EQ(g_crBackground(), RGB(255, 255, 255));
    EXPECT_EQ(g_crForegroundMatched(), RGB(0, 0, 0));
    EXPECT_EQ(g_crBackgroundMatched(), RGB(255, 255, 255));
}

TEST(HueField, RowsColumnsAndSmallSizes)
{
    Bitmap b;
    ASSERT_TRUE(BuildHueFieldSized(b, 120, 50));
    // Row 25 holds the pure hues, with white above and darkening below. Hue runs across at 360 /
    // 120 = 3 degrees a column, so column 20 is 60 and column 40 is 120. GetPixelColor takes the
    // row first.
    const int half = 25;
    for (int x : {0, 37, 119})
        EXPECT_EQ(b.GetPixelColor(0, x), RGB(255, 255, 255)) << x;
    EXPECT_EQ(b.GetPixelColor(half, 0), RGB(255, 0, 0));
    EXPECT_EQ(b.GetPixelColor(half, 20), RGB(255, 255, 0)); // h = 60, sector 1, f = 0
    EXPECT_EQ(b.GetPixelColor(half, 40), RGB(0, 255, 0));
    // the bottom row is the pure colour times 1 / half, not black
    EXPECT_EQ(b.GetPixelColor(49, 0), RGB(255 / half, 0, 0));
    EXPECT_EQ(b.GetPixelColor(49, 20), RGB(10, 10, 0));
    // the page size gives the field size
    ASSERT_TRUE(BuildHueField(b, 195, 115));
    EXPECT_EQ(b.GetWidth(), 146);
    EXPECT_EQ(b.GetHeight(), 112);

    ASSERT_TRUE(BuildHueFieldSized(b, 30, 1)); // one white row, no division by zero
    EXPECT_EQ(b.GetHeight(), 1);
    EXPECT_EQ(b.GetPixelColor(0, 15), RGB(255, 255, 255));
    EXPECT_FALSE(BuildHueFieldSized(b, 0, 10));
    // The bitmap held the one-row picture a moment ago, so a refused size also has to release the
    // old picture.
    EXPECT_FALSE(b.IsAllocated());
    EXPECT_FALSE(BuildHueField(b, 49, 100));
}

TEST(RatioRamp, BlackToAlmostWhite)
{
    Bitmap b;
    ASSERT_TRUE(BuildRatioRamp(b, 100, 6));
    EXPECT_EQ(b.GetPixelColor(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(b.GetPixelColor(5, 99), RGB(252, 252, 252)); // 255 * 99 / 100
    // 255 * 50 / 100 is 127.5, cut to 127. The division is by the width and not by width - 1,
    // which is why the last column stops short of white.
    EXPECT_EQ(b.GetPixelColor(3, 50), RGB(127, 127, 127));
    EXPECT_FALSE(BuildRatioRamp(b, 0, 6));
}

TEST(Pattern, DefaultFileAndBuffer)
{
    TempDir dir;
    dir.File("a.jpg");
    dir.File("readme");
    // Neither a different extension nor a name without one counts as a pattern.
    EXPECT_EQ(DefaultPatternFile(dir.path), "");
    const std::string brick = dir.File("Brick.BMP");
    dir.File("stone.bmp");
    EXPECT_EQ(DefaultPatternFile(dir.path), brick); // any letter case; the first by name
    EXPECT_EQ(DefaultPatternFile(dir.path + "/missing"), "");

    Bitmap bmp;
    ASSERT_EQ(bmp.Create(3, 2, 24), BITMAP_SUCCESS);
    bmp.PutPixelColor(0, 0, RGB(1, 2, 3));
    bmp.PutPixelColor(1, 2, RGB(200, 100, 50));
    ColorMixerState state;
    SetPatternFromBitmap(state, bmp);
    ASSERT_TRUE(state.HasPattern());
    EXPECT_EQ(state.m_nPatternWidth, 3);
    EXPECT_EQ(state.m_nPatternHeight, 2);
    const auto& px = *state.m_pPattern;
    EXPECT_EQ((std::vector<BYTE>(px.begin(), px.begin() + 3)), (std::vector<BYTE>{1, 2, 3}));
    // The buffer is packed red, green, blue without row padding: row 1, column 2 starts at (1 * 3
    // + 2) * 3 = 15 and ends the 18 bytes.
    EXPECT_EQ((std::vector<BYTE>(px.begin() + 15, px.end())), (std::vector<BYTE>{200, 100, 50}));
    // no picture: an empty pattern whose sizes agree with it
    SetPatternFromBitmap(state, Bitmap());
    EXPECT_FALSE(state.HasPattern());
    EXPECT_EQ(state.m_nPatternWidth, 0);
    EXPECT_EQ(state.m_nPatternHeight, 0);
}

TEST(SwatchLibrary, ReadsWhatTheFileHoldsOverTheBuiltInTable)
{
    TempDir dir;
    const SwatchArray builtIn = BuiltInSwatches();
    EXPECT_EQ(builtIn[0], RGB(255, 255, 255));
    EXPECT_EQ(builtIn[11], RGB(0, 255, 0));
    EXPECT_EQ(builtIn[47], RGB(64, 128, 0)); // 256 is taken as 0
    EXPECT_EQ(builtIn[65], RGB(224, 4, 255));
    EXPECT_EQ(builtIn[256], RGB(63, 63, 224));

    SwatchArray sw{};
    // a whole library and some trailing bytes
    std::string bytes = SwatchLibraryBytes(builtIn);
    bytes[0] = 0, bytes[1] = char(0xFF), bytes[2] = 0, bytes[3] = char(0x7F); // the fourth byte is dropped
    bytes += "trailing";
    SwatchLoadResult r = ReadSwatchLibrary(dir.File("full.pal", bytes), sw);
    EXPECT_EQ(r.status, SwatchLoad::Ok);
    EXPECT_EQ(r.entries, 257);
    // The four bytes 0, 255, 0, 127 are read as red, green, blue and one ignored byte.
    EXPECT_EQ(sw[0], RGB(0, 255, 0));
    EXPECT_EQ(sw[256], builtIn[256]);

    // a short library: the rest stays the built-in table
    r = ReadSwatchLibrary(dir.File("short.pal", std::string("\x01\x02\x03\x00\x04\x05", 6)), sw);
    // Six bytes make one whole four-byte entry; the two left over are not used as a partial
    // colour.
    EXPECT_EQ(r.entries, 1);
    EXPECT_EQ(sw[0], RGB(1, 2, 3));
    EXPECT_EQ(sw[1], builtIn[1]);

    r = ReadSwatchLibrary(dir.path + "/none.pal", sw);
    EXPECT_EQ(r.status, SwatchLoad::NotFound);
    // The array still held the short library's first colour, so a missing file must reset the
    // whole table.
    EXPECT_EQ(sw, builtIn);

    // written through a temporary file, read back whole
    SwatchArray mine = builtIn;
    mine[5] = RGB(9, 8, 7);
    ASSERT_TRUE(WriteSwatchLibrary(dir.path + "/Default.pal", mine));
    // 257 entries of 4 bytes each.
    EXPECT_EQ(fs::file_size(dir.path + "/Default.pal"), 1028u);
    ReadSwatchLibrary(dir.path + "/Default.pal", sw);
    EXPECT_EQ(sw, mine);
}

TEST(SwatchLibrary, NoFreeHandleIsToldApart)
{
    TempDir dir;
    // The file has to be written before the handles run out.
    const std::string pal = dir.File("Default.pal", SwatchLibraryBytes(BuiltInSwatches()));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    std::vector<int> held;
    rlimit low = old;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // Takes descriptors until dup fails, which leaves none for the library to open. This needs
    // descriptor 0 to be open.
    for (int fd; (fd = dup(0)) >= 0;)
        held.push_back(fd);
    SwatchArray sw{};
    const SwatchLoadResult r = ReadSwatchLibrary(pal, sw);
    // The handles and the limit are given back before anything is checked, since reporting a
    // failure may itself need a file.
    for (int fd : held)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
    // The file does exist, so running out of handles must not be reported as NotFound; the
    // built-in table is still filled in.
    EXPECT_EQ(r.status, SwatchLoad::NoHandles);
    EXPECT_EQ(sw, BuiltInSwatches());
}

TEST(SwatchGrid, ColumnsRowsAndHits)
{
    using namespace swatch_grid;
    // Swatches are 14 pixels apart: 196 - 17 = 179 leaves room for 12 whole columns, and 257
    // swatches then need 22 rows, the last holding 5. Too narrow a width still gives one column.
    const int cols = Columns(196, 17);
    EXPECT_EQ(cols, 12);
    EXPECT_EQ(Rows(cols), 22);
    EXPECT_EQ(Columns(10, 17), 1);
    EXPECT_EQ(Rows(1), 257);
    EXPECT_EQ(HitTest(CPoint(0, 0), cols), 0);
    // Column 13 / 14 = 0 and row 15 / 14 = 1 give 1 * 12 + 0 = 12.
    EXPECT_EQ(HitTest(CPoint(13, 15), cols), 12);
    // right of the last column: the first swatch of the next row
    EXPECT_EQ(HitTest(CPoint(12 * 14 + 2, 3), cols), 12);
    EXPECT_EQ(HitTest(CPoint(5, 21 * 14 + 1), cols), 252);
    // The reverse way: swatch 13 is in column 13 % 12 = 1 and row 13 / 12 = 1, so it starts 14
    // pixels in on both axes.
    EXPECT_EQ(Origin(13, cols), CPoint(14, 14));
}
