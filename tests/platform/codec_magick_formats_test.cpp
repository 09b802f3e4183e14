// Our readers of PCX, DCX, GIF and WPG give what ImageMagick's read gave
// (the same pixels, table, depth, resolution and facts about the file) for
// every kind they take, written by the library and by hand; they leave the
// rest to it; and a damaged or cut-off file opens as it did, or fails as
// damaged, never with a picture of another's making.
#include <gtest/gtest.h>

#include <Magick++.h>

#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "codec_test_util.h"

// (A namespace of its own: batched builds compile several test files as one.)
namespace magick_formats {

using crafted::Bytes;

// The outcome of one read: the code it returned, the picture and the facts about the file. When
// the probe of the header fails, the picture and the facts keep their defaults and only the code
// means anything.
struct Read {
    int rc = 0;
    Bitmap bmp;
    ImageFileInfo info;
};

// Ours (the reader itself) or the library's read of bytes, after the probe as a load does.
Read ReadWith(const Bytes& bytes, int format, bool ours)
{
    Read r;
    // The reader under test and the library both start from this probe, so a difference between
    // two results comes from the reading itself. If the probe fails, neither reader runs and both
    // calls return the same code for the same bytes.
    ImageFileInfo probe;
    probe.format = format;
    r.rc = codec::ProbeHeader(bytes.data(), bytes.size(), format, probe);
    if (r.rc != BITMAP_SUCCESS)
        return r;
    // The facts start as the probe's, so one that a reader leaves alone still holds what the probe
    // found.
    r.info = probe;
    if (!ours)
        r.rc = codec::ReadMagick(bytes.data(), bytes.size(), format, probe, r.bmp, r.info);
    else if (format == FILE_GIF)
        r.rc = codec::ReadGif(bytes.data(), bytes.size(), probe, r.bmp, r.info);
    else if (format == FILE_WPG)
        r.rc = codec::ReadWpg(bytes.data(), bytes.size(), probe, r.bmp, r.info);
    else
        r.rc = codec::ReadPcx(bytes.data(), bytes.size(), format, probe, r.bmp, r.info);
    return r;
}

// Compares two reads that both succeeded. Depth and colour table are checked before the bitmap as
// a whole, so a failure shows which part differs. The checks are EXPECTs, so one run reports every
// difference of a case.
void ExpectSame(const Read& a, const Read& b, const std::string& what)
{
    EXPECT_EQ(a.bmp.GetBitsPerPixel(), b.bmp.GetBitsPerPixel()) << what;
    EXPECT_TRUE(a.bmp.GetPalette() == b.bmp.GetPalette()) << what;
    EXPECT_TRUE(a.bmp == b.bmp) << what;
    EXPECT_EQ(a.bmp.GetXResolution(), b.bmp.GetXResolution()) << what;
    EXPECT_EQ(a.bmp.GetYResolution(), b.bmp.GetYResolution()) << what;
    EXPECT_EQ(a.info.width, b.info.width) << what;
    EXPECT_EQ(a.info.height, b.info.height) << what;
    EXPECT_EQ(a.info.bitsPerPixel, b.info.bitsPerPixel) << what;
    EXPECT_EQ(a.info.grayscale, b.info.grayscale) << what;
    EXPECT_EQ(a.info.hasPalette, b.info.hasPalette) << what;
    EXPECT_EQ(a.info.paletteColors, b.info.paletteColors) << what;
    EXPECT_EQ(a.info.xResolution, b.info.xResolution) << what;
    EXPECT_EQ(a.info.yResolution, b.info.yResolution) << what;
}

// Deterministic noise for pixels and colours.
std::uint8_t Noise(unsigned y, unsigned p, unsigned i)
{
    // Unsigned arithmetic wraps by definition, so the same three numbers give the same byte on any
    // machine. The two shifts bring high bits down into the low byte that is returned. Products
    // and XOR alone would leave its low bits depending on just the low bits of the input, and the
    // helpers below keep only such low bits.
    std::uint32_t v = (y * 7919u + p * 104729u + i * 31u) ^ 0x9E3779B9u;
    v ^= v >> 13;
    v *= 0x5BD1E995u;
    v ^= v >> 15;
    return std::uint8_t(v);
}
// Runs of a few bytes (so the files have runs), of any value.
std::uint8_t Patches(unsigned y, unsigned p, unsigned i) { return Noise(y / 3, p, i / 5); }
// Indices from 0 to 15, for pictures that must stay within sixteen colours.
std::uint8_t Nibbles(unsigned y, unsigned p, unsigned i) { return Noise(y, p, i) & 0x0F; }
std::uint8_t Bits1(unsigned y, unsigned p, unsigned i) { return Noise(y, p, i) & 1; }
std::uint8_t Bits2(unsigned y, unsigned p, unsigned i) { return Noise(y, p, i) & 3; }
// Values 0 to 4: one more than a table of four colours holds. The GIF case with transparent index
// 4 uses it, so that its pixels do name the index just past the table.
std::uint8_t Below5(unsigned y, unsigned p, unsigned i) { return Noise(y, p, i) % 5; }
// Grey pixels in three planes.
std::uint8_t GreyPlanes(unsigned y, unsigned p, unsigned i) { return p == 3 ? Noise(y, 9, i) : Noise(y, 0, i); }

// One file to read and who is expected to read it. With ours false, the reader must answer
// BITMAP_ERROR_NOT_SUPPORTED, and the test of damaged files passes over the case.
struct Case {
    std::string what;
    int format;
    Bytes bytes;
    bool ours = true; // false: left to the library
};

// The library's own writing of a picture.
Bytes WrittenByMagick(int format, int bits, int w, int h, bool grey = false)
{
    // The picture is drawn at 24 bits and only then reduced to the depth asked for. Any step that
    // fails gives empty bytes, which the first test refuses before it reads the case.
    Bitmap b;
    if (b.Create(w, h, 24) != BITMAP_SUCCESS)
        return {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Red keeps its value over blocks three pixels wide and four rows high, which gives
            // the encoders runs to find.
            const std::uint8_t v = Noise(unsigned(y / 4), 0, unsigned(x / 3));
            b.PutPixelColor(y, x, grey ? RGB(v, v, v) : RGB(v, Noise(unsigned(y), 1, unsigned(x / 7)), x * 3));
        }
    // The two resolutions differ, so a reader that swapped the axes would be caught.
    b.SetXResolution(240);
    b.SetYResolution(120);
    // A request for 24 bits skips the reduction, so grey pixels at 24 bits stay in a 24-bit
    // picture with no table. Dithering is off because it would break up the flat blocks drawn
    // above.
    if (bits != 24 && (grey ? b.GrayScale(bits) : b.ColorRes(bits, CRF_OPTIMIZEDPALETTE | CRF_NODITHERING)) !=
                          BITMAP_SUCCESS)
        return {};
    Bytes out;
    return codec::WriteMagick(b, format, 0, out) == BITMAP_SUCCESS ? out : Bytes{};
}

// Written through Magick++ with what our writers do not make: transparency, interlace.
Bytes MagickWithAlpha(const char* coder, int w, int h, bool interlaced)
{
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            // Keeping the top three bits leaves eight levels of red.
            p[0] = Noise(unsigned(y / 5), 0, unsigned(x / 4)) & 0xE0;
            p[1] = std::uint8_t(y * 4);
            p[2] = std::uint8_t(x * 2);
            // Blocks of 6 x 6 pixels along every third diagonal are fully transparent: x = 12, y =
            // 6 gives (2 + 1) % 3 = 0. A GIF pixel is either transparent or not, so the others get
            // 255 there; for another coder they take partial values, such as 30 at x = 6, y = 0.
            p[3] = (x / 6 + y / 6) % 3 == 0 ? 0 : std::uint8_t(std::string(coder) == "GIF" ? 255 : (x * 5 + y) & 0xFF);
        }
    Magick::Image img;
    img.read(std::size_t(w), std::size_t(h), "RGBA", Magick::CharPixel, rgba.data());
    if (interlaced)
        img.interlaceType(Magick::LineInterlace);
    // The pixels came in raw, so the format to write has to be named before the image goes to the
    // blob.
    img.magick(coder);
    Magick::Blob blob;
    img.write(&blob);
    // The blob owns this memory and frees it on return, so the bytes are copied out.
    const auto* p = static_cast<const std::uint8_t*>(blob.data());
    return Bytes(p, p + blob.length());
}

// All rows go to the encoder as one stretch, so nothing tells it where a row ends and a run may
// cross from one row into the next.
Bytes Runs(const Bytes& rows)
{
    Bytes out;
    codec::EncodeByteRuns(rows.data(), int(rows.size()), out);
    return out;
}

// Each value is held for three bytes and each row is given twice: of seven rows, 0 and 1 are
// alike, then 2 and 3, then 4 and 5, and row 6 stands alone.
Bytes NoiseRows(unsigned rowBytes, unsigned h, crafted::ByteAt byte)
{
    Bytes rows;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned i = 0; i < rowBytes; ++i)
            rows.push_back(byte(y / 2, 0, i / 3));
    return rows;
}

std::vector<Case> Cases()
{
    // This comes before the first picture is written through the library. Both tests build the
    // list, so it runs once for each of them.
    InitImageCodecs();
    std::vector<Case> c;
    // PCX and DCX as the library writes them.
    for (const int format : {FILE_PCX, FILE_DCX})
        for (const int bits : {1, 4, 8, 24}) {
            // The depth is added to the width, giving 38, 41, 45 and 61 pixels. At 1 bit the 38
            // pixels end six bits into a byte, and at 4 bits the 41 pixels end halfway through
            // one, so the unused end of a row is tried too.
            const std::string name = format == FILE_PCX ? "PCX" : "DCX";
            c.push_back({name + " written by the library, " + std::to_string(bits) + " bits", format,
                         WrittenByMagick(format, bits, 37 + bits, 23)});
        }
    c.push_back({"PCX of greys written by the library", FILE_PCX, WrittenByMagick(FILE_PCX, 8, 30, 11, true)});
    c.push_back({"PCX of grey pixels at 24 bits", FILE_PCX, WrittenByMagick(FILE_PCX, 24, 30, 11, true)});
    c.push_back({"PCX with alpha, written by the library", FILE_PCX, MagickWithAlpha("PCX", 45, 19, false)});
    // PCX by hand: every depth and plane count we take, the palettes, raw rows, padded rows.
    using S = crafted::PcxShape;
    // A shape gives width, height, bits, planes and version, then the bytes of a padded row (40
    // for 33 pixels) and false for raw rows. The pixel function can decide who reads the file: the
    // 8-bit shape of version 0 is ours with Nibbles, whose indices stay under sixteen, and the
    // library's with Noise.
    const struct {
        const char* what;
        S shape;
        crafted::ByteAt byte;
        bool ours;
    } pcx[] = {
        {"1 bit", S{61, 9, 1, 1, 5}, Noise, true},
        {"1 bit, version 0", S{8, 3, 1, 1, 0}, Noise, true},
        {"2 bits, version 5", S{13, 7, 2, 1, 5}, Noise, true},
        {"2 bits, version 2: sixteen colours", S{14, 7, 2, 1, 2}, Noise, true},
        {"4 bits in one plane", S{15, 6, 4, 1, 5}, Noise, true},
        {"4 bits in one plane, raw", S{15, 6, 4, 1, 5, 0, false}, Noise, true},
        {"EGA, 1 bit in 4 planes", S{29, 8, 1, 4, 2}, Noise, true},
        {"1 bit in 2 planes, version 3", S{17, 5, 1, 2, 3}, Noise, true},
        {"1 bit in 3 planes", S{17, 5, 1, 3, 5}, Noise, true},
        {"8 bits, palette at the end", S{33, 12, 8, 1, 5}, Patches, true},
        {"8 bits, padded rows", S{33, 12, 8, 1, 5, 40}, Patches, true},
        {"8 bits, version 3: 256 colours, sixteen of them given", S{9, 4, 8, 1, 3}, Noise, true},
        {"8 bits, version 0 of indices under sixteen", S{9, 4, 8, 1, 0}, Nibbles, true},
        {"8 bits, version 0 past sixteen colours", S{9, 4, 8, 1, 0}, Noise, false},
        {"24 bits in three planes", S{31, 10, 8, 3, 5}, Patches, true},
        {"24 bits of greys", S{31, 10, 8, 3, 5}, GreyPlanes, true},
        {"24 bits, raw", S{31, 10, 8, 3, 5, 0, false}, Noise, true},
        {"32 bits in four planes", S{21, 6, 8, 4, 5}, Noise, true},
        {"8 bits in two planes", S{10, 4, 8, 2, 5}, Noise, false},
        {"4 bits in two planes", S{10, 4, 4, 2, 5}, Noise, false},
    };
    for (const auto& p : pcx)
        c.push_back({std::string("PCX by hand, ") + p.what, FILE_PCX, crafted::PcxOf(p.shape, p.byte, Noise),
                     p.ours});
    // The 256 colours are where the rows end, not where the file does.
    Bytes gap = crafted::PcxOf(S{19, 7, 8, 1, 5}, Patches, Noise);
    // The colours take the last 769 bytes of the file: a marker byte and 256 entries of 3 bytes.
    // Inserting 40 bytes just before them moves the colours away from the end of the rows but
    // keeps them at the end of the file.
    gap.insert(gap.end() - 769, 40, 0x77);
    c.push_back({"PCX by hand, bytes between the rows and the colours", FILE_PCX, gap});
    // The pages differ in size and depth, so a reader that took the second one could not pass.
    c.push_back({"DCX of two pages, the first", FILE_DCX,
                 crafted::DcxOf({crafted::PcxOf(S{19, 7, 8, 1, 5}, Patches, Noise),
                                 crafted::PcxOf(S{5, 5, 8, 3, 5}, Noise, Noise)})});

    // GIF as the library writes it (true LZW, its tables), with transparency, interlaced.
    for (const int bits : {1, 4, 8, 24})
        c.push_back({"GIF written by the library, " + std::to_string(bits) + " bits", FILE_GIF,
                     WrittenByMagick(FILE_GIF, bits, 70 + bits, 41)});
    c.push_back({"GIF of greys written by the library", FILE_GIF, WrittenByMagick(FILE_GIF, 8, 64, 33, true)});
    c.push_back({"GIF with a transparent colour", FILE_GIF, MagickWithAlpha("GIF", 57, 31, false)});
    // The same pixels as the case before, so only the order of the rows differs.
    c.push_back({"GIF with a transparent colour, interlaced", FILE_GIF, MagickWithAlpha("GIF", 57, 31, true)});
    using G = crafted::GifShape;
    // A shape gives width, height, bits of the global and of the local table, code size,
    // interlacing, transparent index and whether a second frame follows. Interlaced rows come in
    // four passes. Eleven rows use them all (0 and 8; 4; 2, 6, 10; the odd rows), three rows leave
    // the second pass empty, and one row leaves all but the first empty. An index past the table
    // stays ours only where it is the transparent one.
    const struct {
        const char* what;
        G shape;
        crafted::ByteAt byte;
        bool ours;
    } gif[] = {
        {"global table", G{23, 9}, Noise, true},
        {"local table over a global one", G{23, 9, 8, 4}, Nibbles, true},
        {"local table only", G{23, 9, 0, 2, 2}, Bits2, true},
        {"two colours, code size 2", G{19, 5, 1, 0, 2}, Bits1, true},
        {"interlaced, 11 rows", G{7, 11, 8, 0, 8, true}, Noise, true},
        {"interlaced, 1 row", G{7, 1, 8, 0, 8, true}, Noise, true},
        {"interlaced, 3 rows", G{7, 3, 8, 0, 8, true}, Noise, true},
        {"transparent index in the table", G{12, 6, 2, 0, 2, false, 1}, Bits2, true},
        {"transparent index just past the table", G{12, 6, 2, 0, 3, false, 4}, Below5, true},
        {"transparent index far past the table", G{12, 6, 2, 0, 3, false, 6}, Bits2, true},
        {"no table at all", G{12, 6, 0, 0, 2}, Bits1, false},
        {"two frames, the first", G{12, 6, 4, 0, 4, false, -1, true}, Nibbles, true},
        {"an index past the table", G{12, 6, 1, 0, 2}, Bits2, false},
    };
    for (const auto& g : gif)
        c.push_back({std::string("GIF by hand, ") + g.what, FILE_GIF, crafted::GifOf(g.shape, g.byte, Noise),
                     g.ours});

    // WPG as we write it, and by hand.
    for (const int bits : {1, 4, 8}) {
        Bitmap b;
        // One entry for each index the depth can hold: 2, 16 or 256.
        std::vector<RGBQUAD> pal(std::size_t(1) << bits);
        for (std::size_t i = 0; i < pal.size(); ++i)
            pal[i] = RGBQUAD{Noise(0, 0, unsigned(i)), Noise(0, 1, unsigned(i)), Noise(0, 2, unsigned(i)), 0};
        // The ASSERT macros need a function that returns nothing, so failures while building the
        // list are recorded with EXPECT and the building goes on.
        EXPECT_EQ(b.Create(53, 17, bits, pal.data(), int(pal.size())), BITMAP_SUCCESS);
        // The mask keeps each index inside the table, at most 15 for 4 bits. A width of 53 ends
        // inside a byte at 1 bit (6 bytes and 5 bits) and at 4 bits (26 and a half bytes).
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 53; ++x)
                b.SetIndex(y, x, Noise(unsigned(y / 3), 0, unsigned(x / 4)) & ((1 << bits) - 1));
        b.SetXResolution(200);
        b.SetYResolution(100);
        Bytes bytes;
        EXPECT_EQ(codec::WriteWpg(b, bytes), BITMAP_SUCCESS);
        c.push_back({"WPG as we write it, " + std::to_string(bits) + " bits", FILE_WPG, bytes});
    }
    using W = crafted::WpgShape;
    // The row lengths are 29 pixels rounded up to whole bytes: 29 at 8 bits, 15 at 4 bits, 4 at 1
    // bit, and 87 for the 24-bit rows below.
    const Bytes rows8 = NoiseRows(29, 7, Noise), rows4 = NoiseRows(15, 7, Noise), rows1 = NoiseRows(4, 7, Noise);
    const Bytes rows24 = NoiseRows(29 * 3, 7, Noise);
    // Runs of FF, and rows repeated (the first of them before any row: zeros).
    const Bytes special = {0x00, 1, 0x80, 29, 0x83, 5, 0x9A, 7, 0x00, 3, 0x81, 1, 0x80, 28, 0x00, 2};
    // A shape gives width, height, bits, first colour and number of colours, then the record type
    // (0x14 for a type 2 bitmap), the two resolutions and the turn. The runs must unpack to rows
    // of the shape's own width and depth, so the two are changed together.
    const struct {
        const char* what;
        W shape;
        Bytes runs;
        bool ours;
    } wpg[] = {
        {"type 2 bitmap", W{29, 7, 8, 0, 256, 0x14}, Runs(rows8), true},
        {"type 2 bitmap, turned", W{29, 7, 8, 0, 256, 0x14, 300, 300, 90}, Runs(rows8), false},
        {"24 bits", W{29, 7, 24, 0, 0}, Runs(rows24), true},
        {"24 bits after a colour map", W{29, 7, 24}, Runs(rows24), false},
        {"colours from 5 of 9, 4 bits", W{29, 7, 4, 5, 9}, Runs(rows4), true},
        {"4 bits with 256 colours", W{29, 7, 4, 0, 256}, Runs(rows4), true},
        {"1 bit with a colour map", W{29, 7, 1, 0, 2}, Runs(rows1), true},
        {"1 bit without a colour map", W{29, 7, 1, 0, 0}, Runs(rows1), false},
        {"type 2, 1 bit with four colours", W{29, 7, 1, 0, 4, 0x14}, Runs(rows1), true},
        {"8 bits without a colour map: the format's own colours", W{29, 7, 8, 0, 0}, Runs(rows8), false},
        {"2 bits", W{29, 7, 2, 0, 4}, Runs(NoiseRows(8, 7, Noise)), false},
        {"runs of FF and repeated rows", W{29, 6, 8}, special, true},
        {"resolution of 1", W{29, 7, 8, 0, 256, 0x0B, 1, 4000}, Runs(rows8), true},
        {"no resolution", W{29, 7, 8, 0, 256, 0x0B, 0, 0}, Runs(rows8), true},
    };
    for (const auto& w : wpg)
        c.push_back({std::string("WPG by hand, ") + w.what, FILE_WPG, crafted::WpgOf(w.shape, w.runs, Noise), w.ours});
    // The bitmap itself is one our reader takes; the record after it is what leaves the file to
    // the library.
    Bytes postscript;
    crafted::WpgRecord(postscript, 0x11, Bytes(20, 0));
    c.push_back({"WPG with PostScript after its bitmap", FILE_WPG,
                 crafted::WpgOf(W{29, 7, 8}, Runs(rows8), Noise, postscript), false});
    return c;
}


TEST(MagickFormats, OurReadersGiveWhatTheLibrarysReadGave)
{
    // Counts the cases compared, so that the test cannot pass by leaving nearly everything to the
    // library.
    int ours = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        const Read magick = ReadWith(c.bytes, c.format, false);
        const Read own = ReadWith(c.bytes, c.format, true);
        if (!c.ours) {
            EXPECT_EQ(own.rc, BITMAP_ERROR_NOT_SUPPORTED) << "left to the library";
            continue;
        }
        // These two stop the test, because comparing pictures means nothing unless both reads
        // succeeded.
        ASSERT_EQ(magick.rc, BITMAP_SUCCESS);
        ASSERT_EQ(own.rc, BITMAP_SUCCESS);
        ++ours;
        ExpectSame(own, magick, c.what);
        // And through the load, as a user opens it.
        Read loaded;
        // The load is told the format by extension. A format that is not PCX, DCX or GIF falls to
        // the last entry, so a new format in the list needs a branch of its own here.
        static const char* kExt[] = {"", "pcx", "dcx", "gif", "wpg"};
        const std::string ext = kExt[c.format == FILE_PCX ? 1 : c.format == FILE_DCX ? 2 : c.format == FILE_GIF ? 3 : 4];
        loaded.rc = LoadBitmapMemory(c.bytes.data(), c.bytes.size(), ext, loaded.bmp, &loaded.info, 0);
        ASSERT_EQ(loaded.rc, BITMAP_SUCCESS);
        EXPECT_TRUE(loaded.bmp == magick.bmp);
    }
    // The list marks sixty cases as ours. A failed ASSERT ends the test earlier, so this fails
    // only when cases are dropped or handed to the library.
    EXPECT_GE(ours, 40);
}

// Cut short anywhere or with a byte changed, a file opens with what the
// library made of it, or fails where it failed: as damaged (or, where the
// library refuses, through it).
TEST(MagickFormats, DamagedFilesOpenAsBeforeOrFailAsDamaged)
{
    // Counts the variants our reader refused as damaged.
    int damaged = 0;
    for (const Case& c : Cases()) {
        if (!c.ours)
            continue;
        std::vector<Bytes> variants;
        // For a file of 800 bytes the cuts keep 100, 266, 400, 700 and 799, from little more than
        // the header to all but the last byte.
        for (const std::size_t keep : {c.bytes.size() / 8, c.bytes.size() / 3, c.bytes.size() / 2,
                                       c.bytes.size() * 7 / 8, c.bytes.size() - 1})
            variants.emplace_back(c.bytes.begin(), c.bytes.begin() + std::ptrdiff_t(keep));
        // XOR with a value other than zero always changes the byte. Offset 30 falls inside the
        // 128-byte header of a PCX; a file too short to reach it stays as it was and must simply
        // open the same.
        for (const std::size_t at : {std::size_t(30), c.bytes.size() / 2, c.bytes.size() * 3 / 4}) {
            Bytes b = c.bytes;
            if (at < b.size())
                b[at] ^= 0x5A;
            variants.push_back(b);
        }
        // In a failure message, variants 0 to 4 are the cuts and 5 to 7 the changed bytes, in the
        // order given above.
        for (std::size_t v = 0; v < variants.size(); ++v) {
            SCOPED_TRACE(c.what + ", variant " + std::to_string(v));
            const Read magick = ReadWith(variants[v], c.format, false);
            const Read own = ReadWith(variants[v], c.format, true);
            if (own.rc == BITMAP_ERROR_NOT_SUPPORTED)
                continue; // the library reads it, as before
            // A damaged file may still open, but only if the library opens it too and gives the
            // same picture and facts.
            if (own.rc == BITMAP_SUCCESS) {
                ASSERT_EQ(magick.rc, BITMAP_SUCCESS);
                ExpectSame(own, magick, c.what);
                continue;
            }
            // Files whose header already fails the probe are counted here as well. Both results
            // then carry the probe's code, so that code must also be one of the two accepted
            // below.
            ++damaged;
            EXPECT_TRUE(own.rc == BITMAP_ERROR_BAD_DATA || own.rc == BITMAP_ERROR_TRUNCATED) << own.rc;
            EXPECT_NE(magick.rc, BITMAP_SUCCESS) << "the library opened it";
        }
    }
    // Without a floor, the test would pass even if no variant were ever refused.
    EXPECT_GT(damaged, 20);
}

} // namespace magick_formats
