// Packed DIBs to and from Bitmap; malformed headers from other programs are refused.
#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "../crafted_files.h"

namespace {

using crafted::Bytes;
using crafted::P16;
using crafted::P32;


// Converts small bitmaps to packed DIB bytes and back, then feeds hand-built DIB bytes to
// ConvertFromDIB to check what it decodes and what it refuses. Pattern supplies the 13 x 5 source
// picture: black and white up to 8 bits, so that even a 1-bit bitmap can hold it, and varied
// colours above that. Header writes a 40-byte header, to which the tests append a colour table and
// pixel data where a case needs them. The tests share no state.
Bitmap Pattern(int bits)
{
    Bitmap b;
    b.Create(13, 5, bits);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            b.PutPixelColor(y, x, bits <= 8 ? ((x + 2 * y) % 3 ? RGB(255, 255, 255) : RGB(0, 0, 0))
                                            : RGB(x * 19, y * 50, (x * y) % 256));
    return b;
}

TEST(Dib, RoundTripsEveryDepth)
{
    for (int bits : {1, 4, 8, 24}) {
        const Bitmap src = Pattern(bits);
        Bytes dib;
        ASSERT_EQ(src.ConvertToDIB(dib), BITMAP_SUCCESS);
        // Rows are padded to four bytes: at 24 bits, 13 pixels take 312 bits, (312 + 31) / 32 = 10
        // words, so 40 bytes.
        const std::size_t stride = ((13 * bits + 31) / 32) * 4;
        // The colour table has 2^bits entries of four bytes, so 8 bits gives 40 + 1024 + 16 * 5 =
        // 1144 bytes; 24 bits has no table.
        EXPECT_EQ(dib.size(), 40 + (bits <= 8 ? (4u << bits) : 0) + stride * 5) << bits;
        Bitmap back;
        ASSERT_EQ(back.ConvertFromDIB(dib.data(), dib.size()), BITMAP_SUCCESS) << bits;
        EXPECT_TRUE(back == src) << bits;
    }
    // Depths a DIB reader may not know go out as 24 bits with the same colours.
    for (int bits : {16, 32}) {
        const Bitmap src = Pattern(bits);
        Bytes dib;
        ASSERT_EQ(src.ConvertToDIB(dib), BITMAP_SUCCESS);
        Bitmap back;
        ASSERT_EQ(back.ConvertFromDIB(dib.data(), dib.size()), BITMAP_SUCCESS);
        EXPECT_EQ(back.GetBitsPerPixel(), 24);
        // The expected colours are read from src, not computed again, since 16 bits cannot hold
        // every colour Pattern asks for.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x)
                EXPECT_EQ(back.GetPixelColor(y, x), src.GetPixelColor(y, x));
    }
}

TEST(Dib, V5HeaderTakesFourByteColourEntries)
{
    Bytes dib;
    P32(dib, 124);
    P32(dib, 1);
    P32(dib, 1);
    P16(dib, 1);
    P16(dib, 8);
    // The zero fill leaves compression and the colours-used field at 0, which for 8 bits means a
    // full table of 256 entries.
    dib.resize(124, 0);
    P32(dib, 0);            // entry 0: black
    dib.insert(dib.end(), {10, 20, 30, 0}); // entry 1
    dib.resize(124 + 256 * 4, 0);
    // One row: index 1 and three bytes of padding. Entries are stored blue, green, red, so 10, 20,
    // 30 reads back as RGB(30, 20, 10).
    dib.insert(dib.end(), {1, 0, 0, 0});
    Bitmap b;
    ASSERT_EQ(b.ConvertFromDIB(dib.data(), dib.size()), BITMAP_SUCCESS);
    EXPECT_EQ(b.GetPixelColor(0, 0), RGB(30, 20, 10));
}

Bytes Header(std::int32_t w, std::int32_t h, unsigned planes, unsigned bits, std::uint32_t compression,
             std::uint32_t used)
{
    Bytes b;
    P32(b, 40);
    // The cast keeps the two's complement bits, so a negative width or height reaches the reader
    // as such.
    P32(b, std::uint32_t(w));
    P32(b, std::uint32_t(h));
    P16(b, planes);
    P16(b, bits);
    P32(b, compression);
    P32(b, 0);
    P32(b, 0);
    P32(b, 0);
    P32(b, used);
    P32(b, 0);
    return b;
}

TEST(Dib, MalformedHeadersAreRefusedAndLeaveTheBitmap)
{
    struct Case {
        const char* what;
        Bytes data;
    };
    Bytes sizeTooBig = Header(1, 1, 1, 24, 0, 0);
    sizeTooBig[0] = 200; // header claims more than there is
    Bytes shortBits = Header(4, 4, 1, 24, 0, 0);
    shortBits.resize(shortBits.size() + 16 * 3 - 1); // rows padded to 12: 48 needed, 47 given
    Bytes rleTopDown = Header(2, -2, 1, 8, 1, 2);
    rleTopDown.resize(rleTopDown.size() + 8 + 4);
    const Case cases[] = {
        {"shorter than any header", Bytes{12, 0, 0}},
        {"header size past the end", sizeTooBig},
        {"header size below 12", Bytes{8, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0}},
        {"zero width", Header(0, 1, 1, 24, 0, 0)},
        {"negative width", Header(-5, 1, 1, 24, 0, 0)},
        {"zero height", Header(1, 0, 1, 24, 0, 0)},
        {"three bits", Header(1, 1, 1, 3, 0, 0)},
        {"two planes", Header(1, 1, 2, 24, 0, 0)},
        {"colour table past the end", Header(1, 1, 1, 8, 0, 60000)},
        {"pixels past the end", shortBits},
        {"too many pixels", Header(100000, 100000, 1, 1, 0, 0)},
        {"RLE stored top-down", rleTopDown},
        {"RLE8 on 24 bits", Header(1, 1, 1, 24, 1, 0)},
        {"bit fields on 8 bits", Header(1, 1, 1, 8, 3, 0)},
        {"embedded JPEG", Header(1, 1, 1, 24, 4, 0)},
    };
    for (const Case& c : cases) {
        Bitmap b = Pattern(24);
        const Bitmap before = b;
        EXPECT_LT(b.ConvertFromDIB(c.data.data(), c.data.size()), 0) << c.what;
        EXPECT_TRUE(b == before) << c.what;
    }
}

TEST(Dib, RunLengthOutsideThePictureIsClipped)
{
    // 2 x 1 RLE8 whose runs and deltas go past the right and top edges.
    Bytes dib = Header(2, 1, 1, 8, 1, 2);
    dib.insert(dib.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    // A run of 200 in a row of two pixels, a delta of 250 right and 250 up, a run of 9 that lands
    // wholly outside, then the end-of-bitmap mark.
    dib.insert(dib.end(), {200, 1, 0, 2, 250, 250, 9, 1, 0, 1});
    Bitmap b;
    ASSERT_EQ(b.ConvertFromDIB(dib.data(), dib.size()), BITMAP_SUCCESS);
    EXPECT_EQ(b.GetPixelColor(0, 1), RGB(255, 255, 255));
}

} // namespace
