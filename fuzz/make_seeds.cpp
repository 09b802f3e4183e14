// Writes the seed files of every fuzz target into DIR/<target>/: small valid
// pictures made by our own writers, and the hostile shapes the decoders were
// once wrong about.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <Magick++.h>
#include <tiffio.h>

#include "../tests/crafted_files.h"
#include "../tests/platform/jpeg_writer.h"
#include "models/brush_shapes.h"
#include "platform/codecs_internal.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Builds small pictures and hand-laid byte sequences in memory and stores them as files in one
// folder per target. Control runs straight through main, format by format: Picture draws, an
// encoder or a list of literal bytes makes the file, and Seed stores it, while TiffSeed has
// libtiff write its file in place. Seed and TiffSeed both build their paths from g_root, so main
// sets it before the first seed. Picture, Dib and TiffSeed abort when a step they check fails,
// which stops the run at the first picture that cannot be made.
fs::path g_root;

// The folder is made on demand, and create_directories accepts one that is already there. A second
// seed with the same target and name replaces the first, because ofstream truncates, so names have
// to differ within a target unless the bytes are the same.
void Seed(const std::string& target, const std::string& name, const Bytes& b)
{
    const fs::path dir = g_root / target;
    fs::create_directories(dir);
    // Binary mode keeps a 0x0A byte from being widened on platforms that translate line ends. The
    // stream is a temporary, so the file is flushed and closed at the end of this statement.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Draws at 24 bits whatever depth is asked for, then lets ColorRes reduce the result, so the same
// w and h start from the same colours at every depth.
Bitmap Picture(int w, int h, int bits)
{
    Bitmap b;
    if (b.Create(w, h, 24) != BITMAP_SUCCESS)
        std::abort();
    // Red and green are ramps that wrap at 256: x = 7 gives 280 & 255 = 24. Blue flips between 0
    // and 255 from one pixel to the next, so neighbours in a row or a column always differ before
    // any reduction.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.PutPixelColor(y, x, RGB((x * 40) & 255, (y * 70) & 255, (x + y) & 1 ? 255 : 0));
    if (bits != 24 && b.ColorRes(bits, CRF_OPTIMIZEDPALETTE) != BITMAP_SUCCESS)
        std::abort();
    return b;
}

// The bytes serve both as seeds of the dib target and as the payload inside the clipboard file,
// whose entry needs their exact size.
Bytes Dib(const Bitmap& b)
{
    Bytes d;
    if (b.ConvertToDIB(d) != BITMAP_SUCCESS)
        std::abort();
    return d;
}

// A TIFF of a kind our writer does not make, written by libtiff straight
// into the seed folder: w x h samples of a smooth pattern.
struct TiffKind {
    const char* name;
    // spp counts the alpha sample too: the RGB kinds with alpha have 4, the grey one 2.
    std::uint16_t photometric, spp, bps;
    std::uint16_t compression = COMPRESSION_NONE, predictor = PREDICTOR_NONE;
    std::uint16_t alpha = 0; // EXTRASAMPLE_* of a last sample, or 0 for none
    bool tiled = false, planes = false, bigEndian = false;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    // Three rows cut the 11-row picture into strips of 3, 3, 3 and 2, so the last is a short one.
    // JPEG kinds do not use this value.
    std::uint32_t rowsPerStrip = 3;
};

// The tags go in first, because libtiff works out the tile and scanline sizes asked for below from
// them. The samples follow one tile or one row at a time, plane by plane, through a single buffer
// that fill rewrites before each write.
void TiffSeed(const TiffKind& k)
{
    // Neither side is a multiple of 8 or 16, so one-bit rows end inside a byte (19 bits take 3
    // bytes) and tiles hang over the right and bottom edges.
    const std::uint32_t w = 19, h = 11;
    const fs::path dir = g_root / "tiff";
    fs::create_directories(dir);
    // The second letter fixes the byte order of the file, b for big-endian and l for
    // little-endian, so it does not depend on the machine that makes the seeds.
    TIFF* tif = TIFFOpen((dir / (std::string(k.name) + ".tif")).c_str(), k.bigEndian ? "wb" : "wl");
    if (!tif)
        std::abort();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, k.spp);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, k.bps);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, k.format);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, k.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, k.planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, k.compression);
    // The predictor tag belongs to the codec, so libtiff knows it only once the compression above
    // has been set.
    if (k.predictor != PREDICTOR_NONE)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, k.predictor);
    // With this mode libtiff takes RGB samples from fill and converts them to the YCbCr that the
    // photometric tag declares.
    if (k.compression == COMPRESSION_JPEG)
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    if (k.alpha) {
        const std::uint16_t types[] = {k.alpha};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, types);
    }
    // A colour map has one 16-bit entry per possible index, 16 at 4 bits and 256 at 8. Green falls
    // evenly and reaches 65535 - 255 * 257 = 0 at the last of 256 entries, while red and blue wrap
    // around. libtiff copies the three tables, so they may go out of scope after the call.
    if (k.photometric == PHOTOMETRIC_PALETTE) {
        std::vector<std::uint16_t> r(std::size_t(1) << k.bps), g(r.size()), b(r.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            r[i] = std::uint16_t(i * 4099);
            g[i] = std::uint16_t(65535 - i * 257);
            b[i] = std::uint16_t(i * 9001);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 150.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 150.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Separate planes hold one sample per pixel each, and an interleaved picture is a single plane
    // with all of them: three RGB samples give planes = 3 and perPixel = 1, or planes = 1 and
    // perPixel = 3.
    const std::uint32_t planes = k.planes ? k.spp : 1, perPixel = k.planes ? 1 : k.spp;
    // A sample's bytes at (x, y) in plane p, whatever the depth.
    const auto fill = [&](std::uint8_t* d, std::uint32_t x0, std::uint32_t y, std::uint32_t n, std::uint32_t p) {
        const std::size_t bytesPer = k.bps / 8;
        if (k.bps < 8) {
            // The samples below are ORed in, so what the buffer held from the row before has to go
            // first. The size is rounded up to whole bytes: 19 one-bit samples clear 3.
            std::memset(d, 0, (std::size_t(n) * perPixel * k.bps + 7) / 8);
            // Samples are packed from the high bits down, and every third one is all ones. At 4
            // bits x = 1 gives a shift of 8 - 4 - 4 = 0, the low half of byte 0; at 1 bit x = 9
            // lands in byte 1 with a shift of 6. The position ignores perPixel, so these depths
            // work for one sample per pixel only.
            for (std::uint32_t x = 0; x < n; ++x)
                if ((x0 + x + y) % 3 == 0)
                    d[x * k.bps / 8] |= std::uint8_t(((1u << k.bps) - 1) << (8 - k.bps - x * k.bps % 8));
            return;
        }
        for (std::uint32_t x = 0; x < n; ++x)
            for (std::uint32_t s = 0; s < perPixel; ++s) {
                // Either s or p is 0 in both layouts, so s + p is the sample's index in the pixel,
                // and a picture has the same values interleaved or in planes. The unsigned
                // products wrap, which is well defined.
                const std::uint32_t v = ((x0 + x) * 2654435761u ^ (y * 40503u) ^ ((s + p) * 977u)) >> 7;
                std::uint8_t* q = d + (std::size_t(x) * perPixel + s) * bytesPer;
                // The low 16 bits are scaled to 0..1, which keeps infinities and NaNs out. The
                // copy is four bytes, so a float kind has to declare 32 bits per sample.
                if (k.format == SAMPLEFORMAT_IEEEFP) {
                    const float f = float(v & 0xFFFF) / 65535.0f;
                    std::memcpy(q, &f, sizeof f);
                } else {
                    // libtiff swaps wider samples itself when the file's byte order is not the
                    // machine's, so bigEndian plays no part here. It may do so within the buffer
                    // it is given, another reason to fill that afresh each time.
                    for (std::size_t i = 0; i < bytesPer; ++i)
                        q[i] = std::uint8_t(v >> (8 * i));
                }
            }
    };
    bool ok = true;
    if (k.tiled) {
        // TIFF wants tile sides in multiples of 16. A 19 x 11 picture then takes two tiles across
        // and one down, the second with 3 columns of picture and 13 beyond it.
        const std::uint32_t tw = 16, th = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, tw);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, th);
        std::vector<std::uint8_t> tile(std::size_t(TIFFTileSize(tif)));
        const std::size_t rowBytes = std::size_t(TIFFTileRowSize(tif));
        for (std::uint32_t p = 0; p < planes; ++p)
            for (std::uint32_t ty = 0; ty < h; ty += th)
                for (std::uint32_t tx = 0; tx < w; tx += tw) {
                    // All 16 rows and columns are filled, also those outside the picture, since a
                    // tile is stored whole even at the edges.
                    for (std::uint32_t y = 0; y < th; ++y)
                        fill(tile.data() + y * rowBytes, tx, ty + y, tw, p);
                    ok = ok && TIFFWriteTile(tif, tile.data(), tx, ty, 0, std::uint16_t(p)) > 0;
                }
    } else {
        // JPEG strips have to be a multiple of the sampled block height, 16 rows with libtiff's
        // default 2 x 2 chroma sampling, so the 11 rows go into one strip.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, k.compression == COMPRESSION_JPEG ? 16 : k.rowsPerStrip);
        std::vector<std::uint8_t> row(std::size_t(TIFFScanlineSize(tif)));
        for (std::uint32_t p = 0; p < planes; ++p)
            for (std::uint32_t y = 0; y < h; ++y) {
                fill(row.data(), 0, y, w, p);
                // Rows run from the top down within a plane, because a compressed strip cannot be
                // written out of order. After one failure the && skips the remaining writes, and
                // the abort waits until the file is closed.
                ok = ok && TIFFWriteScanline(tif, row.data(), y, std::uint16_t(p)) == 1;
            }
    }
    TIFFClose(tif);
    if (!ok)
        std::abort();
}

// A PSD the library writes (its layers after the first picture, RLE rows),
// of the colour space, depth and alpha given.
Bytes MagickPsd(std::size_t layers, Magick::ColorspaceType space, std::size_t depth, bool alpha)
{
    std::vector<Magick::Image> list;
    // Runs once more than the number of layers, as image 0 is the merged picture: layers = 0 still
    // gives one image.
    for (std::size_t i = 0; i <= layers; ++i) {
        Magick::Image img(Magick::Geometry(13 - i, 9 - i), Magick::Color("white"));
        img.quiet(true);
        img.matte(alpha);
        for (std::size_t y = 0; y < img.rows(); ++y)
            for (std::size_t x = 0; x < img.columns(); ++x) {
                Magick::ColorRGB c(double(x) / 13, double(y) / 9, double((x + y + i) % 3) / 2);
                if (alpha)
                    c.alpha(double(x % 4) / 4);
                img.pixelColor(x, y, c);
            }
        // Each layer is one pixel smaller per step and shifted by as much, so it ends exactly at
        // the corner of the first picture: layer 2 is 11 x 7 at (2, 2) and reaches 13 x 9.
        if (i > 0)
            img.page(Magick::Geometry(13 - i, 9 - i, ssize_t(i), ssize_t(i)));
        // Converted only after drawing, because the pixels above are given as RGB. Setting the
        // space first would have them written into an image that is already CMYK or grey.
        if (space != Magick::sRGBColorspace)
            img.colorSpace(space);
        img.depth(depth);
        list.push_back(img);
    }
    Magick::Blob blob;
    for (Magick::Image& img : list)
        img.magick("PSD");
    // The last argument joins the images into one file in the blob instead of writing one file per
    // image.
    Magick::writeImages(list.begin(), list.end(), &blob, true);
    const auto* p = static_cast<const std::uint8_t*>(blob.data());
    // Copied out, because the blob and its memory go away on return.
    return Bytes(p, p + blob.length());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    g_root = argv[1];

    // BMP / DIB at every depth.
    for (int bits : {1, 4, 8, 24}) {
        // The odd width makes row padding matter: 7 pixels are 21 bytes at 24 bits, padded to 24,
        // and a single byte padded to 4 at 1 bit. The same BMP goes to the probe target as well,
        // while the DIB is made from an equal picture.
        Bytes bmp;
        codec::WriteBmp(Picture(7, 5, bits), bmp);
        Seed("bmp", "plain" + std::to_string(bits) + ".bmp", bmp);
        Seed("probe", "plain" + std::to_string(bits) + ".bmp", bmp);
        Seed("dib", "plain" + std::to_string(bits) + ".dib", Dib(Picture(7, 5, bits)));
        Bytes png;
        codec::WritePng(Picture(9, 6, bits), png);
        Seed("png", "plain" + std::to_string(bits) + ".png", png);
    }
    // A short OS/2 header and a 32-bit picture with alpha.
    Bytes os2;
    codec::Put32(os2, 16);
    codec::Put32(os2, 2);
    codec::Put32(os2, 1);
    codec::Put16(os2, 1);
    codec::Put16(os2, 1);
    // After the 16-byte header come two four-byte palette entries in blue, green, red order, which
    // are red and green. The row 0x40 is binary 01 at the top, so pixel 0 is red and pixel 1
    // green, and three more bytes pad it to four.
    os2.insert(os2.end(), {0, 0, 255, 0, 0, 255, 0, 0, 0x40, 0, 0, 0});
    Seed("dib", "os2-16.dib", os2);
    Bytes alpha;
    for (std::uint32_t v : {40u, 2u, 1u})
        codec::Put32(alpha, v);
    codec::Put16(alpha, 1);
    codec::Put16(alpha, 32);
    // Fills the 24 header bytes still open with zeros, which among others says uncompressed. The
    // two pixels that follow are red with alpha 255 and green with alpha 0.
    alpha.resize(40, 0);
    alpha.insert(alpha.end(), {0, 0, 255, 255, 0, 255, 0, 0});
    Seed("dib", "alpha32.dib", alpha);

    // RLE streams (after the target's 3 bytes: kind, width - 1, height - 1):
    // runs past the row, deltas past the row and the picture, many full runs.
    Seed("rle", "runs", {0, 3, 1, 200, 1, 0, 0, 1, 0, 0, 1});
    // Six literal pixels in a row of four. The count is even, so no pad byte follows before the
    // end-of-line code.
    Seed("rle", "absolute", {0, 3, 1, 0, 6, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1});
    // Moves 250 to the right in a row of 4 and draws three pixels there, then, after a new line
    // and two more pixels, moves 200 rows in a picture of 2. The stream stops without an end code.
    Seed("rle", "delta", {0, 3, 1, 0, 2, 250, 0, 3, 1, 0, 0, 2, 1, 0, 2, 0, 200});
    // The run gives the indices 1, 2, 1, 2 and the literal part 3, 4, 5, padded to two bytes. That
    // makes seven pixels in a row of six, with indices beyond the two-colour palette that the
    // target writes.
    Seed("rle", "four", {1, 5, 1, 4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 1});
    // A picture of 3 x 1 pixels, followed by 2000 runs of 255 that ask for 510000 in all, with no
    // end code.
    Bytes many = {0, 2, 0};
    for (int i = 0; i < 2000; ++i)
        many.insert(many.end(), {255, 1});
    Seed("rle", "many-runs", many);

    // Microsoft Paint, both versions.
    Bytes v1 = {'D', 'a', 'n', 'M'};
    // Ten pixels wide and two high, padded to the 32-byte header. Version 1 rows are plain bits,
    // so 10 pixels take two bytes and the four bytes below are both rows.
    codec::Put16(v1, 10);
    codec::Put16(v1, 2);
    v1.resize(32, 0);
    v1.insert(v1.end(), {0xF0, 0x00, 0x0F, 0xC0});
    Seed("msp", "v1.msp", v1);
    Bytes v2 = {'L', 'i', 'n', 'S'};
    codec::Put16(v2, 16);
    codec::Put16(v2, 2);
    v2.resize(32, 0);
    // Version 2 has a table of row lengths after the header: three bytes for the first row and
    // none for the second. Those three are a run marker 0, a count of 2 and the value 0xFF, which
    // fill the 16 pixels.
    codec::Put16(v2, 3);
    codec::Put16(v2, 0);
    v2.insert(v2.end(), {0, 2, 0xFF});
    Seed("msp", "v2.msp", v2);

    // A clipboard file with one DIB entry.
    const Bytes dib = Dib(Picture(5, 3, 8));
    Bytes clp;
    codec::Put16(clp, 0xC350);
    codec::Put16(clp, 1);
    codec::Put16(clp, 8);
    codec::Put32(clp, std::uint32_t(dib.size()));
    // The offset counts from the start of the file: 4 bytes of file header and one entry of 89,
    // made of a 2-byte format, 4-byte length, 4-byte offset and 79-byte name. The resize below
    // fills the name with zeros and has to end at the same 93, or the entry would point beside the
    // DIB.
    codec::Put32(clp, 4 + 89);
    clp.resize(4 + 89, 0);
    clp.insert(clp.end(), dib.begin(), dib.end());
    Seed("clp", "dib.clp", clp);

    // MacPaint: the header, then 720 rows of one repeated byte each.
    Bytes mac(512, 0);
    // 0xB9 is a PackBits repeat of 257 - 185 = 72 bytes, exactly one row of 576 pixels.
    for (int y = 0; y < 720; ++y)
        mac.insert(mac.end(), {std::uint8_t(0xB9), std::uint8_t(y & 1 ? 0xAA : 0x00)});
    Seed("macpaint", "stripes.mac", mac);

    // CUT with and without its palette (two bytes: the palette's size).
    Bytes cut, pal;
    codec::WriteCut(Picture(9, 4, 8), cut, pal);
    // Low byte first. The prefix is needed because WriteCut hands the palette back apart from the
    // picture, and a seed is a single stream.
    Bytes withPal = {std::uint8_t(pal.size() & 0xFF), std::uint8_t(pal.size() >> 8)};
    withPal.insert(withPal.end(), pal.begin(), pal.end());
    withPal.insert(withPal.end(), cut.begin(), cut.end());
    Seed("cut", "with-pal", withPal);
    Bytes noPal = {0, 0};
    noPal.insert(noPal.end(), cut.begin(), cut.end());
    Seed("cut", "no-pal", noPal);

    // WPG at each depth it holds.
    for (int bits : {1, 4, 8}) {
        Bytes wpg;
        codec::WriteWpg(Picture(6, 4, bits), wpg);
        Seed("wpg", "pic" + std::to_string(bits) + ".wpg", wpg);
        Seed("probe", "pic" + std::to_string(bits) + ".wpg", wpg);
    }

    // PICT at both depths it holds, and an icon whose entry is a PNG: the
    // probe walks their opcodes and entries.
    for (int bits : {8, 24}) {
        Bytes pict;
        codec::WritePict(Picture(6, 4, bits), pict);
        Seed("probe", "pic" + std::to_string(bits) + ".pct", pict);
    }
    Bytes entry;
    codec::WritePng(Picture(6, 4, 24), entry);
    // Six bytes of icon header and the first eight of its single entry. The entry's size and
    // offset complete it, and 22 = 6 + 16 is where the PNG starts.
    Bytes ico = {0, 0, 1, 0, 1, 0, 6, 4, 0, 0, 1, 0, 32, 0};
    codec::Put32(ico, std::uint32_t(entry.size()));
    codec::Put32(ico, 22);
    ico.insert(ico.end(), entry.begin(), entry.end());
    Seed("probe", "png-entry.ico", ico);
    Seed("probe", "clipped.pct", crafted::Pict(crafted::PictShape{12, 8, 10, 6, 12, 8, 8}));
    // PCX, DCX and GIF of the kinds our readers take, and a WPG of FF runs and repeated rows.
    const auto noise = [](unsigned y, unsigned p, unsigned i) { return std::uint8_t((y * 7 + p * 5 + i) * 37 >> 2); };
    for (const unsigned planes : {1u, 3u, 4u})
        Seed("pcx", "planes" + std::to_string(planes) + ".pcx",
             crafted::PcxOf(crafted::PcxShape{9, 5, 8, planes}, noise, noise));
    Seed("pcx", "ega.pcx", crafted::PcxOf(crafted::PcxShape{13, 4, 1, 4, 2}, noise, noise));
    Seed("pcx", "two.dcx", crafted::DcxOf({crafted::PcxOf(crafted::PcxShape{5, 3, 2, 1}, noise, noise),
                                           crafted::PcxOf(crafted::PcxShape{4, 2}, noise, noise)}));
    // Indices stay within 0 to 3 and step by one along a row: 0, 1, 2, 3, 0.
    const auto small = [](unsigned y, unsigned, unsigned x) { return std::uint8_t((x + y) & 3); };
    Seed("gif", "plain.gif", crafted::GifOf(crafted::GifShape{9, 6, 2, 0, 2}, small, noise));
    Seed("gif", "interlaced.gif", crafted::GifOf(crafted::GifShape{9, 11, 8, 2, 2, true, 3, true}, small, noise));
    Seed("gif", "lzw.gif", crafted::GifOnePixelFrame(4));
    crafted::WpgShape wpgShape;
    wpgShape.w = 29;
    wpgShape.h = 6;
    Seed("wpg", "runs.wpg", crafted::WpgOf(wpgShape, {0x00, 1, 0x80, 29, 0x83, 5, 0x9A, 7, 0x00, 3}, noise));
    Seed("probe", "level2.wpg", crafted::Wpg2Bitmap(128, 32, 64));
    Seed("wpg", "level2.wpg", crafted::Wpg2Bitmap(128, 32, 64));

    // TGA of each kind and SGI of each shape our readers decode.
    const auto tgaPixel = [](std::uint64_t i, std::uint8_t* p) {
        // Dividing by 3 first gives groups of three equal pixels, which the run-length kinds can
        // pack: pixels 3, 4 and 5 all start with 37, 48. Four bytes are set at any depth, so p
        // needs room for four.
        for (int k = 0; k < 4; ++k)
            p[k] = std::uint8_t(i / 3 * 37 + std::uint64_t(k) * 11);
    };
    const auto tgaEntry = [](unsigned i, std::uint8_t* p) {
        // 29 is odd, so the first byte differs for all of the entries 0 to 255 even though it
        // wraps.
        for (int k = 0; k < 4; ++k)
            p[k] = std::uint8_t(i * 29 + unsigned(k) * 7);
    };
    for (const crafted::TgaShape& s : {crafted::TgaShape{2, 24}, crafted::TgaShape{10, 32, 8},
                                      crafted::TgaShape{10, 16, 1}, crafted::TgaShape{11, 8},
                                      crafted::TgaShape{9, 8, 0, 3, 32, 2, 200, 0}}) {
        // Type and depth alone make the name, so another shape with the same pair would overwrite
        // this seed.
        const std::string name = "type" + std::to_string(s.type) + "-" + std::to_string(s.bits) + ".tga";
        Seed("tga", name, crafted::Tga(s, 9, 5, tgaPixel, tgaEntry));
    }
    for (const bool rle : {false, true})
        for (const unsigned bpc : {1u, 2u})
            for (const unsigned channels : {1u, 3u, 4u}) {
                // x / 2 gives neighbours in pairs the same value, so rows contain short runs. The
                // values go past one byte, 40 * 97 = 3880 at the start of row 1.
                const Bytes sgi = crafted::SgiPicture(crafted::SgiShape{rle, bpc, channels}, 9, 5,
                                                      [](unsigned c, unsigned x, unsigned y) { return (x / 2 + y * 40 + c) * 97; });
                Seed("sgi", std::string(rle ? "rle" : "raw") + std::to_string(bpc) + "x" + std::to_string(channels) + ".sgi", sgi);
            }

    // Probe: a PNG whose text chunk claims 2 GiB, and a DOS EPS whose preview
    // is itself.
    Bytes png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                 0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0, 0x90, 0x77, 0x53, 0xDE,
                 0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't', 'a', 0, 'b'};
    // The length field reads 2147483632, yet only three bytes follow the chunk type.
    Seed("probe", "long-chunk.png", png);
    Bytes eps = {0xC5, 0xD0, 0xD3, 0xC6};
    // Offset and length pairs for the PostScript, the metafile and the TIFF preview. The first and
    // last both say 0 and 32, the whole file: 4 bytes of magic, 24 of pairs and 4 for the checksum
    // field, where 0xFFFF means that none is given.
    for (std::uint32_t v : {0u, 32u, 0u, 0u, 0u, 32u})
        codec::Put32(eps, v);
    codec::Put32(eps, 0xFFFF);
    Seed("probe", "self.eps", eps);

    // Brush sets: a few small tips of each kind.
    Seed("pbr", "round.pbr", SerializeBrushSet({MakeRoundTip(5, 1.0), MakeRoundTip(9, 0.0)}));
    Seed("pbr", "shapes.pbr", SerializeBrushSet({MakeSquareTip(3), MakeStarTip(11), MakeEllipseTip(9, 3, 45, 0.2)}));
    Seed("pbr", "empty.pbr", SerializeBrushSet({}));
    // Progressive JPEGs of each sampling (the thumbnail reader takes their DC
    // scans), one with restart markers, and a baseline one it leaves alone.
    {
        // Collected by name before anything is written, because busy-headers is built from the
        // entry called baseline and the last loop cuts all of them into shorter seeds.
        std::vector<std::pair<std::string, Bytes>> jpegs;
        struct Kind { const char* name; int h, v; J_COLOR_SPACE input; bool progressive, restarts, arithmetic = false; };
        for (const Kind& k : {Kind{"p420", 2, 2, JCS_RGB, true, false}, Kind{"p422", 2, 1, JCS_RGB, true, false},
                              Kind{"p444", 1, 1, JCS_RGB, true, false}, Kind{"p420-restarts", 2, 2, JCS_RGB, true, true},
                              Kind{"pgrey", 1, 1, JCS_GRAYSCALE, true, false}, Kind{"baseline", 2, 2, JCS_RGB, false, false},
                              Kind{"arith", 2, 2, JCS_RGB, false, true, true},
                              Kind{"arith-progressive", 2, 2, JCS_RGB, true, false, true}}) {
            codec_test::JpegShape shape;
            // Not multiples of the block size, so the last blocks are partly padding: with 2 x 2
            // sampling, 37 x 29 takes 3 x 2 units of 16 x 16.
            shape.width = 37;
            shape.height = 29;
            shape.input = k.input;
            shape.hSamp = k.h;
            shape.vSamp = k.v;
            shape.progressive = k.progressive;
            shape.restarts = k.restarts;
            shape.arithmetic = k.arithmetic;
            jpegs.emplace_back(k.name, codec_test::WriteJpeg(shape, [&](int x, int y, std::uint8_t* px) {
                                   px[0] = std::uint8_t(x * 7 + y);
                                   // A grey input has a single sample per pixel, so the other two
                                   // are set for RGB only.
                                   if (k.input == JCS_RGB) {
                                       px[1] = std::uint8_t(y * 9);
                                       px[2] = std::uint8_t((x ^ y) * 5);
                                   }
                               }));
        }
        // Large enough to decode in bands on every core: restart markers
        // after every row of blocks, in colour and grey.
        for (const J_COLOR_SPACE input : {JCS_RGB, JCS_GRAYSCALE}) {
            codec_test::JpegShape shape;
            shape.width = 1024;
            shape.height = 1024;
            shape.input = input;
            shape.restarts = true;
            shape.quality = 50;
            jpegs.emplace_back(input == JCS_RGB ? "banded" : "banded-grey",
                               codec_test::WriteJpeg(shape, [input](int x, int y, std::uint8_t* px) {
                                   // Flat squares of 64 pixels compress well, which keeps a
                                   // picture of a million pixels small. The ramps in the other
                                   // channels end at 1023 / 4 = 255 and so do not wrap.
                                   px[0] = std::uint8_t((x / 64 + y / 64) * 40);
                                   if (input == JCS_RGB) {
                                       px[1] = std::uint8_t(y / 4);
                                       px[2] = std::uint8_t(x / 4);
                                   }
                               }));
        }
        // A file ending in an empty scan header, and DC values summed and
        // shifted past a coefficient's 16 bits (sixteen blocks of +32767 at
        // bit 13, unrefined and refined).
        jpegs.emplace_back("empty-scan-header", crafted::GreyDcJpeg(16, 16, 0, 1, false, {0xFF, 0xDA, 0, 2}));
        // 32 x 32 grey pixels are 4 x 4 blocks. The running sum is 65534 at the second block,
        // already too much for 16 signed bits, and 524272 at the last, before any shift.
        jpegs.emplace_back("dc-past-16-bits", crafted::GreyDcJpeg(32, 32, 13, 32767, false, {0xFF, 0xD9}));
        jpegs.emplace_back("dc-past-16-bits-refined", crafted::GreyDcJpeg(32, 32, 13, 32767, true, {0xFF, 0xD9}));
        // A DC sum past int (libjpeg's error; the thumbnail reader once
        // summed on): the fewest blocks that reach it within the pixel budget.
        jpegs.emplace_back("dc-past-int", crafted::GreyDcJpeg(2049, 2041, 0, 32766, false, {0xFF, 0xD9}));
        // The segments a decoder passes over or reads once: comments,
        // profiles and editors' blocks, a restart marker and a stray byte
        // before the tables, tables given twice (the last counts), a comment
        // too short for its length.
        {
            // A copy and not a reference, as the emplace_back below may move the elements of
            // jpegs. The result is used without a test for end(), so the list of kinds has to keep
            // an entry named baseline.
            const Bytes base = std::find_if(jpegs.begin(), jpegs.end(), [](const auto& j) {
                                   return j.first == "baseline";
                               })->second;
            // The length is stored high byte first and counts its own two bytes but not the
            // marker: a body of 2 gives 4. It has 16 bits, so a body can have at most 65533 bytes.
            const auto segment = [](std::uint8_t marker, const Bytes& body) {
                Bytes b = {0xFF, marker, std::uint8_t((body.size() + 2) >> 8), std::uint8_t((body.size() + 2) & 0xFF)};
                b.insert(b.end(), body.begin(), body.end());
                return b;
            };
            Bytes before;
            // The Huffman segment is four times 17 zeros, a class and number byte and sixteen
            // counts, so each table is DC table 0 without any codes. The quantization body starts
            // with table number 1 and sets its 64 values to 1, and the last segment gives a
            // restart interval of 0, which means none.
            for (const Bytes& b : {segment(0xFE, {'h', 'i'}), segment(0xE1, {'E', 'x', 'i', 'f', 0, 0, 'M', 'M'}),
                                   segment(0xE2, Bytes(40, 7)), segment(0xED, Bytes(12, 0)),
                                   segment(0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 1}),
                                   Bytes{0x00, 0xFF, 0xD0, 0xFF, 0xFE, 0, 0}, segment(0xC4, Bytes(17 * 4, 0)),
                                   segment(0xDB, Bytes(65, 1)), segment(0xDD, {0, 0})})
                before.insert(before.end(), b.begin(), b.end());
            // The start marker has to stay first, so the extra segments go in after its two bytes.
            // The file's own tables then come later and replace the ones inserted here.
            Bytes busy(base.begin(), base.begin() + 2);
            busy.insert(busy.end(), before.begin(), before.end());
            busy.insert(busy.end(), base.begin() + 2, base.end());
            jpegs.emplace_back("busy-headers", busy);
        }
        Seed("jpeg_dc", "start.jpg", {0xFF, 0xD8});
        Seed("jpeg", "start.jpg", {0xFF, 0xD8});
        Seed("jpeg_dc", "start-end.jpg", {0xFF, 0xD8, 0xFF, 0xD9});
        Seed("jpeg", "start-end.jpg", {0xFF, 0xD8, 0xFF, 0xD9});
        // Each whole, and cut short just before each of its markers, just
        // past it and past its length.
        for (const auto& [name, jpeg] : jpegs) {
            Seed("jpeg_dc", name + ".jpg", jpeg);
            Seed("jpeg", name + ".jpg", jpeg);
            for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
                // 0xFF 0x00 is a data byte in the scan and 0xFF 0xFF is fill, so neither counts as
                // a marker. The search goes byte by byte and not by segment lengths, so pairs
                // inside a segment's body give cuts as well.
                if (jpeg[i] != 0xFF || jpeg[i + 1] == 0 || jpeg[i + 1] == 0xFF)
                    continue;
                for (std::size_t keep : {i, i + 2, i + 4}) {
                    // Matters at the end of the file: in one of 1000 bytes the end marker is at
                    // 998, so the cuts are 998 and 1000, and 1002 is left out.
                    if (keep > jpeg.size())
                        continue;
                    const Bytes cut(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(keep));
                    // The length in the name tells the cuts apart. Two markers close together can
                    // reach the same length, but then the bytes are the same too.
                    Seed("jpeg_dc", name + "-to" + std::to_string(keep) + ".jpg", cut);
                    Seed("jpeg", name + "-to" + std::to_string(keep) + ".jpg", cut);
                }
            }
        }
    }

    // TIFF: our writer's files, the crafted shapes the tests hold, and
    // libtiff's for the kinds ours does not write.
    for (int bits : {8, 24}) {
        Bytes tiff;
        codec::WriteTiff(Picture(21, 13, bits), tiff);
        Seed("tiff", "ours" + std::to_string(bits) + ".tif", tiff);
    }
    Seed("tiff", "one-strip-grey.tif", crafted::Tiff(9, 5, 1, 1, 45));
    Seed("tiff", "one-strip-rgb-deflated.tif", crafted::TiffOneDeflatedStrip(9, 5));
    // The values are positional in the order of TiffKind's members, which is why later ones need
    // the defaults before them spelled out. A new member belongs at the end of the struct, or
    // these would shift.
    for (const TiffKind& k : {
             TiffKind{"rgb-plain", PHOTOMETRIC_RGB, 3, 8},
             TiffKind{"rgb-lzw-predictor", PHOTOMETRIC_RGB, 3, 8, COMPRESSION_LZW, PREDICTOR_HORIZONTAL},
             TiffKind{"rgb-zip-predictor", PHOTOMETRIC_RGB, 3, 8, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL},
             TiffKind{"rgb-packbits", PHOTOMETRIC_RGB, 3, 8, COMPRESSION_PACKBITS},
             TiffKind{"grey-lzw", PHOTOMETRIC_MINISBLACK, 1, 8, COMPRESSION_LZW},
             TiffKind{"grey-white-zip", PHOTOMETRIC_MINISWHITE, 1, 8, COMPRESSION_ADOBE_DEFLATE},
             TiffKind{"palette-packbits", PHOTOMETRIC_PALETTE, 1, 8, COMPRESSION_PACKBITS},
             TiffKind{"palette4-lzw", PHOTOMETRIC_PALETTE, 1, 4, COMPRESSION_LZW},
             TiffKind{"bilevel-packbits", PHOTOMETRIC_MINISBLACK, 1, 1, COMPRESSION_PACKBITS},
             TiffKind{"bilevel-g4", PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4},
             TiffKind{"rgb16-zip-predictor", PHOTOMETRIC_RGB, 3, 16, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL},
             TiffKind{"grey16-plain", PHOTOMETRIC_MINISBLACK, 1, 16},
             TiffKind{"cmyk-lzw", PHOTOMETRIC_SEPARATED, 4, 8, COMPRESSION_LZW},
             TiffKind{"cmyk16-packbits", PHOTOMETRIC_SEPARATED, 4, 16, COMPRESSION_PACKBITS},
             TiffKind{"rgba-zip", PHOTOMETRIC_RGB, 4, 8, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL,
                      EXTRASAMPLE_ASSOCALPHA},
             TiffKind{"rgba16-lzw", PHOTOMETRIC_RGB, 4, 16, COMPRESSION_LZW, PREDICTOR_NONE, EXTRASAMPLE_UNASSALPHA},
             TiffKind{"grey-alpha", PHOTOMETRIC_MINISBLACK, 2, 8, COMPRESSION_NONE, PREDICTOR_NONE,
                      EXTRASAMPLE_UNASSALPHA},
             TiffKind{"rgb-tiles-lzw", PHOTOMETRIC_RGB, 3, 8, COMPRESSION_LZW, PREDICTOR_HORIZONTAL, 0, true},
             TiffKind{"grey16-tiles-zip", PHOTOMETRIC_MINISBLACK, 1, 16, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_NONE, 0,
                      true},
             TiffKind{"rgb-planes-lzw", PHOTOMETRIC_RGB, 3, 8, COMPRESSION_LZW, PREDICTOR_NONE, 0, false, true},
             TiffKind{"rgb-tiles-planes", PHOTOMETRIC_RGB, 3, 8, COMPRESSION_PACKBITS, PREDICTOR_NONE, 0, true, true},
             TiffKind{"rgb-big-endian-lzw", PHOTOMETRIC_RGB, 3, 8, COMPRESSION_LZW, PREDICTOR_HORIZONTAL, 0, false,
                      false, true},
             TiffKind{"rgb16-big-endian", PHOTOMETRIC_RGB, 3, 16, COMPRESSION_NONE, PREDICTOR_NONE, 0, false, false,
                      true},
             TiffKind{"grey-float-predictor", PHOTOMETRIC_MINISBLACK, 1, 32, COMPRESSION_ADOBE_DEFLATE,
                      PREDICTOR_FLOATINGPOINT, 0, false, false, false, SAMPLEFORMAT_IEEEFP},
             TiffKind{"rgb-jpeg", PHOTOMETRIC_YCBCR, 3, 8, COMPRESSION_JPEG},
             TiffKind{"rgb-one-row-strips", PHOTOMETRIC_RGB, 3, 8, COMPRESSION_LZW, PREDICTOR_NONE, 0, false, false,
                      false, SAMPLEFORMAT_UINT, 1},
         })
        TiffSeed(k);

    // PSD: our writer's files, crafted composites and layers (RLE and raw,
    // a layer mask, a channel whose record claims more than it holds), and
    // the library's own with layers, 16 bits, CMYK, grey and alpha.
    for (int bits : {8, 24}) {
        Bytes psd;
        if (codec::WriteMagick(Picture(13, 9, bits), FILE_PSD, 0, psd) != BITMAP_SUCCESS)
            std::abort();
        Seed("psd", "ours" + std::to_string(bits) + ".psd", psd);
    }
    Seed("psd", "rle.psd", crafted::PsdRle(11, 7));
    Seed("psd", "raw.psd", crafted::PsdRaw(11, 7));
    {
        crafted::PsdLayer masked = crafted::PsdRgbLayer(6, 4);
        masked.mask = true;
        masked.maskBottom = 3;
        masked.maskRight = 5;
        // Channel -2 is the layer mask in a PSD. Its rows follow the mask's rectangle, 5 wide and
        // 3 high, and not the 6 x 4 of the layer.
        masked.channels.push_back({-2, crafted::PsdZeroRows(5, 3)});
        crafted::PsdLayer alphaLayer = crafted::PsdRgbLayer(5, 5);
        // The four sides move the layer but keep its 5 x 5 size, 7 - 2 by 8 - 3, to match the
        // channels already made. Channel -1 is its transparency.
        alphaLayer.top = 2;
        alphaLayer.left = 3;
        alphaLayer.bottom = 7;
        alphaLayer.right = 8;
        alphaLayer.channels.push_back({-1, crafted::PsdZeroRows(5, 5)});
        crafted::PsdLayer claims = crafted::PsdRgbLayer(4, 4);
        claims.channels[0].claimed = 4000;
        Seed("psd", "layers.psd", crafted::PsdLayered(11, 7, {crafted::PsdRgbLayer(11, 7), masked, alphaLayer}));
        Seed("psd", "layers-merged.psd", crafted::PsdLayered(11, 7, {masked, alphaLayer}, true));
        Seed("psd", "layer-claims-more.psd", crafted::PsdLayered(11, 7, {claims}));
    }
    Magick::InitializeMagick(nullptr);
    struct PsdKind { const char* name; std::size_t layers; Magick::ColorspaceType space; std::size_t depth; bool alpha; };
    // The layer count leaves out the merged picture: 2 writes three images and 0 just one.
    for (const PsdKind& k : {PsdKind{"magick-layers", 2, Magick::sRGBColorspace, 8, false},
                             PsdKind{"magick-layers-alpha", 2, Magick::sRGBColorspace, 8, true},
                             PsdKind{"magick-16", 0, Magick::sRGBColorspace, 16, false},
                             PsdKind{"magick-16-layers", 1, Magick::sRGBColorspace, 16, true},
                             PsdKind{"magick-cmyk", 1, Magick::CMYKColorspace, 8, false},
                             PsdKind{"magick-grey", 1, Magick::GRAYColorspace, 8, false},
                             PsdKind{"magick-grey16-alpha", 0, Magick::GRAYColorspace, 16, true}})
        Seed("psd", std::string(k.name) + ".psd", MagickPsd(k.layers, k.space, k.depth, k.alpha));
    return 0;
}
