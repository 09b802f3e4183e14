/*
 * Checks what CPaintImage::LoadFromFile leaves behind after good, damaged and missing files:
 * pixels, colour mode, history and the message shown. Files go into a scratch folder, and a
 * recording sink catches the messages. Where a fake decoder is installed it ignores the file's
 * bytes, so the test is about the loader around it; metafile headers still count there, because
 * they are judged before decoding. The built-in decoder is tested on BMP files put together byte
 * by byte.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "image/image_decoder.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "image_fixtures.h"
#include "platform/message_sink.h"
#include "../scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace image_test;

class LoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = scratch::Folder() / "image_load";
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // The decoder setting outlives a test and the fake captures this, so it must be gone
        // before the fixture is destroyed.
        SetImageFileDecoder(nullptr);
        fs::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before its path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // A decoder that hands out a 4 x 3 picture and records what it was asked.
    void InstallFake(ImageSourceInfo info, int result = BITMAP_SUCCESS)
    {
        SetImageFileDecoder([this, info, result](const std::string& path, Bitmap& px, ImageSourceInfo& out) -> int {
            // Noted before the result is looked at, so a decode that fails is counted too.
            decoded.push_back(path);
            if (result != BITMAP_SUCCESS)
                return result;
            px.Create(4, 3, 24);
            px.Fill(RGB(1, 2, 3));
            out = info;
            return BITMAP_SUCCESS;
        });
    }
    static std::string PlaceableHeader(int left, int top, int right, int bottom, int upi)
    {
        // Words go in low byte first: the two halves of the signature, the box at 6 to 12 and the
        // units per inch at 14. A negative edge is kept in two's complement, -100 as 9C FF.
        std::string h(22, '\0');
        auto put16 = [&](int at, int v) {
            h[at] = char(v & 0xFF);
            h[at + 1] = char((v >> 8) & 0xFF);
        };
        put16(0, 0xCDD7);
        put16(2, 0x9AC6);
        put16(6, left);
        put16(8, top);
        put16(10, right);
        put16(12, bottom);
        put16(14, upi);
        return h + std::string(40, '\0');
    }

    fs::path dir;
    std::vector<std::string> decoded;
    RecordingMessageSink sink;
    // Declared after sink, so it is destroyed first and never outlasts the sink it points to.
    ScopedMessageSink scope{&sink};
};

TEST_F(LoadTest, LoadedImageIsAFreshWorkingImage)
{
    // 256 equal entries of a colour that is not grey (blue 5, green 6, red 7), hence mode 2 below.
    InstallFake({8, false, std::vector<RGBQUAD>(256, RGBQUAD{5, 6, 7, 0})});
    CPaintImage img;
    RecordingObserver obs;
    img.AddObserver(&obs);
    const std::string path = Write("a.bmp", "x");
    ASSERT_TRUE(img.LoadFromFile(path));
    EXPECT_EQ(img.m_strPath, path);
    EXPECT_EQ(img.m_nWidth, 4);
    EXPECT_EQ(img.m_nHeight, 3);
    EXPECT_EQ(img.m_bmpDisplay.GetBitsPerPixel(), 24);
    EXPECT_TRUE(img.m_bmpBase == img.m_bmpDisplay);
    EXPECT_EQ(MaskBytes(img), std::vector<BYTE>(12, 0));
    EXPECT_FALSE(img.SelectionOn() || img.SelectionActive() || img.FloatDetached());
    EXPECT_EQ(img.m_nColorMode, 2);
    EXPECT_EQ(img.m_dwColorResFlags, 0x10002u);
    EXPECT_EQ(img.GetHistoryCodes(), std::vector<int>{UNDO_ORIGINAL_IMAGE});
    EXPECT_EQ(img.m_nHistoryIndex, 0);
    EXPECT_EQ(obs.rows, std::vector<int>{1});
    EXPECT_TRUE(sink.entries.empty());
}

// An opened picture costs its display, base and mask: the history's first
// row (never undone) keeps no copy, and later steps still undo to it.
TEST_F(LoadTest, FirstHistoryStepKeepsNoSecondCopy)
{
    InstallFake({24, false, {}});
    CPaintImage img;
    ASSERT_TRUE(img.LoadFromFile(Write("c.bmp", "x")));
    ASSERT_NE(NewestUndoStep(img), nullptr);
    EXPECT_EQ(NewestUndoStep(img)->nBytes, 0u);

    // The recorder must run before the fill, as it saves the pixels that the undo brings back.
    ASSERT_TRUE(SaveUndoRect(&img, 0, 0, 4, 3, UNDO_BRUSH));
    img.m_bmpDisplay.Fill(RGB(9, 9, 9));
    ASSERT_TRUE(UndoLastStep(&img));
    EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(2, 3), RGB(1, 2, 3));
    EXPECT_EQ(img.CheckInvariants(), "");
}

TEST_F(LoadTest, DecoderFailureShowsTheCode)
{
    InstallFake({}, BITMAP_ERROR_FILE_FORMAT);
    CPaintImage img;
    EXPECT_FALSE(img.LoadFromFile(Write("b.png", "x")));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "이미지를 로딩하는 도중 오류가 발생하였습니다.! -> 오류 코드:-9");
    EXPECT_TRUE(img.m_undoList.empty());
}

// A file that cannot be opened is named as the user reads its name, even
// when its bytes are CP949 ("그림") or Latin-1 ("café").
TEST_F(LoadTest, AMissingFileIsNamedReadably)
{
    const struct {
        std::string name;
        const char* shown;
    } rows[] = {{"\xB1\xD7\xB8\xB2.bmp", "그림.bmp"}, {"caf\xE9.bmp", "café.bmp"}};
    for (const auto& row : rows) {
        sink.entries.clear();
        CPaintImage img;
        // Neither file is written, so the open fails. The path goes in with its raw bytes; only
        // the message is expected in readable text.
        EXPECT_FALSE(img.LoadFromFile((dir / row.name).string()));
        ASSERT_EQ(sink.entries.size(), 1u) << row.shown;
        EXPECT_EQ(sink.entries[0].text, (dir / row.shown).string() + " 파일을 열 수 없습니다.");
    }
}

TEST_F(LoadTest, MetafilesAreSizedFromTheirHeader)
{
    InstallFake({24, false, {}});
    // A side in pixels is its extent times the dpi over the units per inch: 2880 * 96 / 1440 =
    // 192. The second row has the same extent, 2780 + 100 = 2880, and gives 240 at 120. Refused
    // are an extent of 0 or below, 0 units per inch, a wrong signature, a file shorter than the
    // header, and a huge size (32767 * 96 = 3145632 pixels a side).
    struct Case {
        const char* name;
        std::string bytes;
        int dpi;
        bool ok;
        int w, h;
    } cases[] = {
        // 2 x 1 inches at 96 and at 120 pixels per inch; upper case extension too.
        {"pic.wmf", PlaceableHeader(0, 0, 2880, 1440, 1440), 96, true, 192, 96},
        {"PIC2.WMF", PlaceableHeader(-100, -50, 2780, 1390, 1440), 120, true, 240, 120},
        {"zero.wmf", PlaceableHeader(0, 0, 0, 1440, 1440), 96, false, 0, 0},
        {"negative.wmf", PlaceableHeader(500, 0, 100, 1440, 1440), 96, false, 0, 0},
        {"noupi.wmf", PlaceableHeader(0, 0, 100, 100, 0), 96, false, 0, 0},
        {"nomagic.wmf", std::string(40, 'z'), 96, false, 0, 0},
        {"short.wmf", "ab", 96, false, 0, 0},
        {"huge.wmf", PlaceableHeader(0, 0, 32767, 32767, 1), 96, false, 0, 0},
        // Not metafiles: a name without a dot, a dot in a folder name only.
        {"wmf", PlaceableHeader(0, 0, 0, 0, 0), 96, true, 4, 3},
        {"x.wmf/plain", PlaceableHeader(0, 0, 0, 0, 0), 96, true, 4, 3},
    };
    for (const Case& c : cases) {
        sink.entries.clear();
        decoded.clear();
        CPaintImage img;
        EXPECT_EQ(img.LoadFromFile(Write(c.name, c.bytes), c.dpi, c.dpi), c.ok ? TRUE : FALSE) << c.name;
        if (c.ok) {
            // The fake hands out 4 x 3, so a metafile's size must come from the loader; the last
            // pixel then shows that the picture fills all of it.
            EXPECT_EQ(img.m_nWidth, c.w) << c.name;
            EXPECT_EQ(img.m_nHeight, c.h) << c.name;
            EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(c.h - 1, c.w - 1), RGB(1, 2, 3)) << c.name;
        } else {
            EXPECT_TRUE(decoded.empty()) << c.name << ": a bad header is not decoded";
            ASSERT_EQ(sink.entries.size(), 1u) << c.name;
            EXPECT_EQ(sink.entries[0].text, "올바른 파일 형식이 아닙니다.");
        }
    }
}

TEST_F(LoadTest, AMissingMetafileSaysTheFileCannotBeOpened)
{
    InstallFake({24, false, {}});
    CPaintImage img;
    // A missing file has no header to judge, so the message must be about opening and not about
    // the format.
    const std::string path = "/nonexistent/folder/gone.wmf";
    EXPECT_FALSE(img.LoadFromFile(path, 96, 96));
    EXPECT_TRUE(decoded.empty());
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, path + " 파일을 열 수 없습니다.");
}

// A bottom-up BMP of width x 1 at bits 1, 8 or 24; indexed depths take the
// palette (B, G, R) and one index per pixel, 24 bits takes B, G, R per pixel.
std::string MakeBmp(int bits, const std::vector<RGBQUAD>& palette, const std::vector<int>& pixels)
{
    const int width = bits == 24 ? int(pixels.size() / 3) : int(pixels.size());
    // Rows are padded to 4 bytes: two 24-bit pixels fill 6 and take (48 + 31) / 32 * 4 = 8.
    const int rowBytes = ((width * bits + 31) / 32) * 4;
    std::string row(rowBytes, '\0');
    if (bits == 24) {
        for (std::size_t i = 0; i < pixels.size(); ++i)
            row[i] = char(pixels[i]);
    } else {
        // At 1 bit the leftmost pixel is the top bit of its byte, so pixel 1 sets 0x40.
        for (int x = 0; x < width; ++x) {
            if (bits == 8)
                row[x] = char(pixels[x]);
            else if (pixels[x])
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
    }
    std::string pal;
    for (const RGBQUAD& q : palette)
        pal += std::string{char(q.rgbBlue), char(q.rgbGreen), char(q.rgbRed), '\0'};
    auto le = [](std::uint32_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += char((v >> (8 * i)) & 0xFF);
        return out;
    };
    // 14 bytes of file header, 40 of info header, then the palette: 54 with none, 54 + 1024 = 1078
    // with 256 colours.
    const std::uint32_t offset = 14 + 40 + std::uint32_t(pal.size());
    std::string info = le(40, 4) + le(width, 4) + le(1, 4) + le(1, 2) + le(bits, 2) + le(0, 4) +
                       le(rowBytes, 4) + le(2835, 4) + le(2835, 4) + le(palette.size(), 4) + le(0, 4);
    return "BM" + le(offset + rowBytes, 4) + le(0, 4) + le(offset, 4) + info + pal + row;
}

// The built-in decoder and the colour-mode rule on files written here, under
// a path far longer than any fixed buffer.
TEST_F(LoadTest, BuiltInDecoderAndColourModes)
{
    // Six folder names of 100 letters with their slashes make 606 characters, while each name by
    // itself stays short enough for common file systems.
    std::string folder;
    for (int i = 0; i < 6; ++i)
        folder += std::string(100, char('a' + i)) + "/";
    std::vector<RGBQUAD> greys(256), colours(256);
    for (int i = 0; i < 256; ++i) {
        greys[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        colours[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    }
    // The palette decides the mode along with the depth: at 1 bit, black and white give 0 and
    // other colours 1; at 8 bits, greys give 3 and colours 2. In palette.bmp pixel 1 has index
    // 100, which is red 50, green 155, blue 100.
    struct Case {
        const char* name;
        std::string bytes;
        int mode;
        BOOL indexed;
        COLORREF second; // pixel 1
    } cases[] = {
        {"rgb.bmp", MakeBmp(24, {}, {0, 0, 255, 255, 0, 0}), 4, FALSE, RGB(0, 0, 255)},
        {"bw.bmp", MakeBmp(1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}}, {0, 1}), 0, FALSE, RGB(255, 255, 255)},
        {"two.bmp", MakeBmp(1, {RGBQUAD{0, 0, 200, 0}, RGBQUAD{0, 150, 0, 0}}, {0, 1}), 1, TRUE, RGB(0, 150, 0)},
        {"grey.bmp", MakeBmp(8, greys, {10, 99}), 3, FALSE, RGB(99, 99, 99)},
        {"palette.bmp", MakeBmp(8, colours, {10, 100}), 2, TRUE, RGB(50, 155, 100)},
    };
    for (const Case& c : cases) {
        const std::string path = Write(folder + "이미지 " + c.name, c.bytes);
        ASSERT_GT(path.size(), 600u);
        CPaintImage img;
        sink.entries.clear();
        ASSERT_TRUE(img.LoadFromFile(path)) << c.name << " " << (sink.entries.empty() ? "" : sink.entries[0].text);
        EXPECT_EQ(img.m_nColorMode, c.mode) << c.name;
        EXPECT_EQ(img.m_bIndexed, c.indexed) << c.name;
        EXPECT_EQ(img.m_nWidth, 2) << c.name;
        EXPECT_EQ(img.m_bmpDisplay.GetBitsPerPixel(), 24) << c.name;
        EXPECT_EQ(img.m_bmpDisplay.GetPixelColor(0, 1), c.second) << c.name;
        if (c.indexed) {
            // Of the two indexed files, two.bmp has green 150 in entry 1 and palette.bmp has 255 -
            // 1 = 254.
            EXPECT_EQ(img.m_pPalette[1].rgbGreen, c.name[0] == 't' ? 150 : 254) << c.name;
        }
    }

    CPaintImage bad;
    EXPECT_FALSE(bad.LoadFromFile(Write("broken.png", "\x89PNG\r\n\x1a\n garbage")));
    EXPECT_FALSE(bad.LoadFromFile((dir / "missing.bmp").string()));
}

} // namespace
