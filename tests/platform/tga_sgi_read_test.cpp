// Our own TGA and SGI readers against the library's readers they replace:
// every kind gives the same picture, palette and info byte for byte, kinds
// left to the library say so, and cut or damaged files fail without a crash.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codecs_internal.h"
#include "codec_test_util.h"

// (A namespace of its own: batched builds compile several test files as one.)
namespace tga_sgi_read {

using crafted::Bytes;

// Noise with runs: about half the values repeat the one before, so that
// run-length files hold packets of both kinds.
struct Noise {
    // Must not start at zero: shifts and exclusive-ors of zero stay zero, and every value drawn
    // would be 0.
    std::uint32_t state;
    // Steps the state (xorshift) and reduces it to 0 up to below - 1, so below must not be zero.
    // One seed gives one sequence, which keeps a failing case repeatable.
    unsigned Next(unsigned below)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % below;
    }
};

struct Read {
    int rc = 0;
    Bitmap bmp;
    ImageFileInfo info;
};

// Reads b with our reader or the library's, both given the same probed info to start from. The
// probe's return code is not looked at, so a cut or damaged header still reaches the reader
// itself. With own set, a format other than FILE_TGA goes to the SGI reader.
Read ReadWith(const Bytes& b, int format, bool own)
{
    Read r;
    ImageFileInfo probe;
    probe.format = format;
    codec::ProbeHeader(b.data(), b.size(), format, probe);
    r.info = probe;
    r.rc = !own ? codec::ReadMagick(b.data(), b.size(), format, probe, r.bmp, r.info)
           : format == FILE_TGA ? codec::ReadTga(b.data(), b.size(), probe, r.bmp, r.info)
                                : codec::ReadSgi(b.data(), b.size(), probe, r.bmp, r.info);
    return r;
}

// Compares two reads, stopping at the first difference in code, shape, palette or pixels. The
// library's result is checked first: without a good picture from it there is nothing to compare
// with. A failed ASSERT leaves this function only, so the caller goes on to its next check.
void ExpectSame(const Read& ours, const Read& lib)
{
    ASSERT_EQ(lib.rc, BITMAP_SUCCESS);
    ASSERT_EQ(ours.rc, BITMAP_SUCCESS);
    ASSERT_EQ(ours.bmp.GetBitsPerPixel(), lib.bmp.GetBitsPerPixel());
    ASSERT_EQ(ours.bmp.GetWidth(), lib.bmp.GetWidth());
    ASSERT_EQ(ours.bmp.GetHeight(), lib.bmp.GetHeight());
    const auto& pa = ours.bmp.GetPalette();
    const auto& pb = lib.bmp.GetPalette();
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t i = 0; i < pa.size(); ++i)
        ASSERT_TRUE(pa[i].rgbRed == pb[i].rgbRed && pa[i].rgbGreen == pb[i].rgbGreen && pa[i].rgbBlue == pb[i].rgbBlue)
            << "palette entry " << i;
    // Only the bytes that hold pixels count, not any padding after them: 37 pixels of 24 bits are
    // 111 bytes.
    const std::size_t rowBytes = std::size_t(lib.bmp.GetWidth()) * std::size_t(lib.bmp.GetBitsPerPixel()) / 8;
    for (int y = 0; y < lib.bmp.GetHeight(); ++y)
        for (std::size_t x = 0; x < rowBytes; ++x)
            ASSERT_EQ(ours.bmp.RowPtr(y)[x], lib.bmp.RowPtr(y)[x]) << "row " << y << " byte " << x;
    EXPECT_EQ(ours.info.width, lib.info.width);
    EXPECT_EQ(ours.info.height, lib.info.height);
    EXPECT_EQ(ours.info.bitsPerPixel, lib.info.bitsPerPixel);
    EXPECT_EQ(ours.info.grayscale, lib.info.grayscale);
    EXPECT_EQ(ours.info.hasPalette, lib.info.hasPalette);
    EXPECT_EQ(ours.info.paletteColors, lib.info.paletteColors);
    EXPECT_EQ(ours.info.xResolution, lib.info.xResolution);
    EXPECT_EQ(ours.bmp.GetXResolution(), lib.bmp.GetXResolution());
}

// Cut short anywhere, through the Open path or straight into our reader
// (its own bounds, without the probe before it): an error, or the whole
// file's picture where only trailing data was cut.
void ExpectCutsFail(const Bytes& b, const char* ext, int format)
{
    Bitmap full;
    ASSERT_EQ(codec_test::Load(b, ext, full), BITMAP_SUCCESS);
    for (const double part : {0.01, 0.3, 0.6, 0.9, 0.999}) {
        // The product is truncated, and at least one byte is kept. A file of 2571 bytes is cut to
        // 25, 771, 1542, 2313 and 2568 bytes, so the cuts fall from near the start to just before
        // the end.
        const Bytes cut(b.begin(), b.begin() + std::ptrdiff_t(std::max<double>(1, double(b.size()) * part)));
        Bitmap opened;
        const int rc = codec_test::Load(cut, ext, opened);
        if (rc == BITMAP_SUCCESS)
            EXPECT_TRUE(codec_test::SamePixels(full, opened)) << "cut to " << cut.size();
        else
            EXPECT_FALSE(BitmapErrorText(rc).empty()) << rc;
        // A refusal here is accepted with whatever code it has; what must not happen is success
        // with a picture that differs from the whole file's.
        const Read own = ReadWith(cut, format, true);
        if (own.rc == BITMAP_SUCCESS) {
            EXPECT_TRUE(codec_test::SamePixels(full, own.bmp)) << "cut to " << cut.size() << ", straight";
        }
    }
}

constexpr unsigned kW = 37, kH = 23; // odd sides; run-length packets cross rows

// The cases are filled by position, so a new field belongs at the end, with a default that leaves
// the existing cases as they are.
struct TgaCase {
    const char* what;
    crafted::TgaShape shape;
    bool greyPixels = false; // colour pixels whose three channels are equal
    bool own = true;         // false: left to the library
    unsigned indexRange = 0; // colour-mapped: indices below this (default: the map's end)
};

// Builds a file of the case's shape from noise. The pixels are all made beforehand, so the
// writer's callback gives the same answer for an index however often it is asked. The same case
// and seed give the same file.
Bytes MakeTga(const TgaCase& c, std::uint32_t seed)
{
    const crafted::TgaShape& s = c.shape;
    // Rounded up to whole bytes: 15 bits take (15 + 7) / 8 = 2.
    const unsigned bytes = (s.bits + 7) / 8, n = kW * kH;
    // Counted from index 0, not from mapFirst: a map of 100 entries starting at 5 gets indices 0
    // to 104, so those below the first entry are tried too.
    const unsigned indices = c.indexRange ? c.indexRange : s.mapFirst + s.mapLength;
    Noise noise{seed};
    std::vector<std::array<std::uint8_t, 4>> pixels(n);
    for (unsigned i = 0; i < n; ++i) {
        // The first pixel has none before it to repeat. A repeat copies the whole pixel, already
        // made grey where the case asks for it, so nothing below need run again.
        if (i > 0 && noise.Next(2) == 0) {
            pixels[i] = pixels[i - 1];
            continue;
        }
        auto& p = pixels[i];
        for (unsigned k = 0; k < bytes; ++k)
            p[k] = std::uint8_t(noise.Next(256));
        // The low three bits are 1 for both colour-mapped types, 1 and 9 (run-length). The index
        // replaces the random byte, to keep it within the chosen range.
        if ((s.type & 7) == 1)
            p[0] = std::uint8_t(noise.Next(indices));
        if (c.greyPixels && bytes >= 3)
            p[1] = p[2] = p[0];
        // Sets all three five-bit fields to v and keeps the top bit random. For v = 0x15 the bytes
        // are 0xB5 and, with the top bit clear, 0x56: the word 0x56B5 holds 0x15 in each field.
        if (c.greyPixels && bytes == 2) { // the same five bits each
            const unsigned v = p[0] & 0x1F;
            p[0] = std::uint8_t(v | (v << 5));
            p[1] = std::uint8_t((p[1] & 0x80) | (v << 2) | (v >> 3));
        }
    }
    // A sequence apart from the pixels' one. It advances with each call, so the entries depend on
    // the order in which the writer asks for them.
    Noise mapNoise{seed * 7 + 1};
    return crafted::Tga(
        s, kW, kH, [&](std::uint64_t i, std::uint8_t* p) { std::memcpy(p, pixels[i].data(), bytes); },
        [&](unsigned, std::uint8_t* p) {
            // Four bytes are written whatever the entry size, so p must have room for them.
            for (int k = 0; k < 4; ++k)
                p[k] = std::uint8_t(mapNoise.Next(256));
            if (c.greyPixels)
                p[1] = p[2] = p[0];
        });
}

TEST(OwnTgaReader, EveryKindGivesTheLibrarysPictureAndInfo)
{
    using S = crafted::TgaShape;
    // The shape's values are, in order: type, bits, attributes, identification length, map entry
    // bits, first entry, map length, and what the extension area says of alpha.
    const TgaCase cases[] = {
        {"true colour", S{2, 24}},
        {"true colour, run-length", S{10, 24}},
        {"true colour with alpha", S{2, 32, 8}},
        {"true colour with alpha, run-length", S{10, 32, 8}},
        {"32 bits without alpha bits in the attributes", S{2, 32, 0}},
        {"alpha kept whatever an extension area says", S{2, 32, 8, 0, 0, 0, 0, 0}},
        {"an extension area saying straight alpha", S{2, 32, 8, 0, 0, 0, 0, 3}},
        {"16 bits", S{2, 16}},
        {"16 bits with an alpha bit", S{2, 16, 1}},
        {"16 bits with an alpha bit, run-length", S{10, 16, 1}},
        {"15 bits", S{2, 15}},
        {"15 bits, run-length", S{10, 15}},
        {"grey", S{3, 8}},
        {"grey, run-length", S{11, 8}},
        {"grey alpha bits are not alpha", S{3, 8, 8}},
        {"true colour of grey pixels", S{2, 24}, true},
        {"16 bits of grey pixels", S{10, 16, 1}, true},
        {"top-left origin: rows kept as stored", S{2, 24, 0x20}},
        {"right-to-left origin: pixels kept as stored", S{10, 32, 0x18}},
        {"with an identification field", S{10, 24, 0, 17}},
        {"map of 24-bit entries", S{1, 8, 0, 0, 24, 0, 200}},
        {"map of 24-bit entries, run-length", S{9, 8, 0, 0, 24, 0, 256}},
        {"map of 32-bit entries over white, first entry 5", S{1, 8, 0, 0, 32, 5, 100}},
        {"map of 16-bit entries, run-length", S{9, 8, 0, 0, 16, 0, 64}},
        {"map of 15-bit entries with alpha bits", S{1, 8, 1, 0, 15, 0, 16}},
        {"map of two entries", S{1, 8, 0, 0, 24, 0, 2}},
        {"map of grey entries", S{9, 8, 0, 0, 24, 0, 50}, true},
        // Left to the library, which reads these in ways of its own.
        {"interleaved rows", S{2, 24, 0x80}, false, false},
        {"map of more than 256 entries", S{1, 8, 0, 0, 24, 0, 300}, false, false, 256},
        {"indices past the map", S{1, 8, 0, 0, 24, 0, 10}, false, false, 40},
        {"true colour with a map", S{2, 24, 0, 0, 24, 0, 4}, false, false},
        {"8-bit true colour", S{2, 8}, false, false},
    };
    std::uint32_t seed = 1;
    for (const TgaCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The odd multiplier spreads neighbouring seeds over all 32 bits and cannot turn these
        // small ones into zero. The first case uses 2 * 2654435761, which wraps to 1013904226.
        const Bytes b = MakeTga(c, ++seed * 2654435761u);
        const Read ours = ReadWith(b, FILE_TGA, true);
        if (!c.own) {
            // Our reader must say it does not support the kind, not return a picture of its own;
            // there is then nothing to compare or cut.
            EXPECT_EQ(ours.rc, BITMAP_ERROR_NOT_SUPPORTED);
            continue;
        }
        ExpectSame(ours, ReadWith(b, FILE_TGA, false));
        ExpectCutsFail(b, "tga", FILE_TGA);
    }
}

TEST(OwnSgiReader, EveryKindGivesTheLibrarysPictureAndInfo)
{
    for (const bool rle : {false, true})
        for (const unsigned bpc : {1u, 2u})
            for (const unsigned channels : {1u, 2u, 3u, 4u})
                for (const int variant : {0, 1, 2}) { // noise, grey pixels, rows ending early
                    // Only packets can end a row early, so verbatim files have two variants and
                    // run-length ones three: 40 files in all.
                    if (variant == 2 && !rle)
                        continue;
                    SCOPED_TRACE((rle ? "run-length, " : "verbatim, ") + std::to_string(bpc * 8) + " bits, " +
                                 std::to_string(channels) + " channels, variant " + std::to_string(variant));
                    // Made from the loop values, so each file can be made again; the smallest seed
                    // is 977 + 131 = 1108, never zero.
                    Noise noise{bpc * 977 + channels * 131 + unsigned(variant) * 7 + (rle ? 3 : 0)};
                    const unsigned top = bpc == 2 ? 65536 : 256;
                    // Four planes, one a channel, of 23 rows of 37 values, whether or not the file
                    // uses them all.
                    std::vector<unsigned> values(std::size_t(4) * kW * kH);
                    for (std::size_t i = 0; i < values.size(); ++i)
                        values[i] = i > 0 && noise.Next(2) == 0 ? values[i - 1] : noise.Next(top);
                    // The largest level, white (but for 16-bit grey, which the library refused with it).
                    values[0] = bpc == 2 && channels < 3 ? top - 2 : top - 1;
                    crafted::SgiShape s;
                    s.rle = rle;
                    s.bpc = bpc;
                    s.channels = channels;
                    if (variant == 2)
                        s.stopAt = 20;
                    // In variant 1 channels 0 to 2 all read plane 0, which makes the colours
                    // equal, while the fourth keeps its own. Channel 2 at x 5, y 1 is value (2 *
                    // 23 + 1) * 37 + 5 = 1744, or 42 in variant 1.
                    const Bytes b = crafted::SgiPicture(s, kW, kH, [&](unsigned c, unsigned x, unsigned y) {
                        return values[(std::size_t(variant == 1 && c < 3 ? 0 : c) * kH + y) * kW + x];
                    });
                    ExpectSame(ReadWith(b, FILE_SGI, true), ReadWith(b, FILE_SGI, false));
                    ExpectCutsFail(b, "sgi", FILE_SGI);
                }
}

// White, the largest level of a 16-bit grey picture, was an index past the
// library's grey levels: the file was refused as cut off. It opens white.
TEST(OwnSgiReader, SixteenBitGreyHoldingWhiteOpens)
{
    for (const unsigned channels : {1u, 2u}) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        crafted::SgiShape s;
        s.bpc = 2;
        s.channels = channels;
        // Three white columns, then a ramp that ends at 36000, within 16 bits. With two channels
        // the second holds the same values.
        const Bytes b = crafted::SgiPicture(s, kW, kH, [](unsigned, unsigned x, unsigned) { return x < 3 ? 65535u : x * 1000; });
        Bitmap out;
        ASSERT_EQ(codec_test::Load(b, "sgi", out), BITMAP_SUCCESS);
        for (int y : {0, int(kH) - 1})
            for (int x : {0, 2, 3, 36}) {
                // Columns 2 and 3 lie on either side of the step from white to the ramp. The
                // expected colour is the grey level alone, also where a second channel is present.
                const std::uint8_t level = x < 3 ? 255 : codec::QuantumByte(unsigned(x) * 1000);
                EXPECT_EQ(out.GetPixelColor(y, x), RGB(level, level, level)) << x;
            }
    }
}

// Run-length data that cannot be what it says: refused as damaged, never read past.
TEST(OwnSgiReader, DamagedRunsAreRefused)
{
    crafted::SgiShape s;
    s.rle = true;
    s.channels = 1;
    const auto value = [](unsigned, unsigned x, unsigned) { return x / 4; };
    const Bytes good = crafted::SgiPicture(s, kW, kH, value);
    const codec::Reader r{good.data(), good.size()};
    // After the 512-byte header come 23 four-byte row offsets, then the row lengths, which start
    // at 512 + 92 = 604 with one channel. Byte 3 of a length is its lowest, enough to change these
    // short ones.
    const std::size_t firstRow = r.B32(512), firstLength = 512 + 4 * kH;
    struct Damage {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    } damages[] = {
        {"a run longer than the row", firstRow, 0x7F},
        {"literal values longer than the row", firstRow, 0xFF},
        {"the row's packets end before it is full", firstLength + 3, 1},
        {"a row's packets said longer than any row", firstLength + 3, 4 * kW + 11},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // A fresh copy each time, so that one damage cannot hide another. A first packet byte of
        // 0x7F asks for a run of 127 values and 0xFF for 127 literal ones, both past a row of 37.
        Bytes b = good;
        b[d.at] = d.value;
        Bitmap out;
        EXPECT_EQ(codec_test::Load(b, "sgi", out), BITMAP_ERROR_BAD_DATA);
        EXPECT_EQ(ReadWith(b, FILE_SGI, true).rc, BITMAP_ERROR_BAD_DATA);
    }
}

} // namespace tga_sgi_read
