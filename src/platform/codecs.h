// Image files: load any of the formats the Open dialog lists, save in the nine
// formats of Save As. Pure functions over Bitmap; errors are the negative
// BitmapResult codes (text through BitmapErrorText), nothing throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/parallel_rows.h"

class AtomicFile;

// Format codes. The nine save formats keep the codes the document passes.
enum ImageFileFormat : int {
    FILE_UNKNOWN = 0,
    FILE_PCX = 1,
    FILE_TIF = 3,
    FILE_BMP = 6,
    FILE_JPEG = 10,
    FILE_WPG = 54,
    FILE_PCT = 56,
    FILE_PSD = 76,
    FILE_CUT = 108,
    FILE_SGI = 142,
    // read only
    FILE_CLP = 300,
    FILE_DIB = 301,
    FILE_DCX = 302,
    FILE_EPS = 303,
    FILE_GIF = 304,
    FILE_ICO = 305,
    FILE_MAC = 306,   // MacPaint
    FILE_MSP = 307,
    FILE_PCD = 308,   // Photo CD
    FILE_PNG = 309,
    FILE_TGA = 310,
    FILE_WMF = 311,
};

// What a file stores, as found by its header (not what it was converted to).
struct ImageFileInfo {
    int format = FILE_UNKNOWN;
    int width = 0;
    int height = 0;
    // 1, 4, 8, 16, 24 or 32. Greyscale files count as 8 (1 when bilevel) at any
    // sample depth; 2-bit indexed files count as 4; 48/64-bit colour as 24/32.
    int bitsPerPixel = 0;
    bool grayscale = false;
    bool hasPalette = false;   // the file carries its own colour table
    int paletteColors = 0;     // entries of that table
    // The colour table of a picture stored at 1, 4 or 8 bits (its own, or a
    // grey ramp for grey files), as decoded, whatever depth was asked for.
    std::vector<RGBQUAD> palette;
    int xResolution = 0;       // dots per inch, 0 when unknown
    int yResolution = 0;
};

// Sets up the image libraries with the program's own limits (ImageMagick's
// resource policy: the picture size Bitmap takes, not the system's smaller
// one). Call once at start-up, before other threads run; the codecs call it
// themselves when it was not.
void InitImageCodecs();

// Loads path into out. bits 0: the stored depth where it is 1, 4 or 8 bits
// (with the file's palette, or a grey ramp for grey files), else 24 bits BGR.
// bits 24: always the 24-bit working form. bits 1/4/8: reduced with an
// optimised palette and Floyd-Steinberg. info (may be null) gets the probe.
// The format comes from the file's signature, else from its extension.
// A long decode can be stopped: under a CancelScope whose flag is set, the
// load gives up soon (reading the file, between bands of rows, inside the
// PostScript interpreter and ImageMagick) and returns BITMAP_ERROR_CANCELLED,
// keeping nothing of the picture.
int LoadBitmapFile(const std::string& path, Bitmap& out, ImageFileInfo* info = nullptr, int bits = 0);
// The most a preview's decode may take of memory: a picture that would take
// more is refused as too large before anything of it is decoded.
constexpr std::int64_t kPreviewMaxBytes = std::int64_t(512) << 20;
// What LoadBitmapPreview of path takes of memory at its most, told by the
// file's head: the file's bytes, the decoder's own store (a progressive JPEG
// keeps every coefficient of the whole picture at any reduction), the
// picture decoded and its fitted copy. info gets what the head tells. 0 when
// the file cannot be read (the load fails at once).
std::int64_t PreviewDecodeBytes(const std::string& path, std::int64_t maxPixels, ImageFileInfo& info,
                                int boxWidth = 0, int boxHeight = 0);
// For a preview of at most maxPixels: path at 24 bits when its picture holds
// no more, a larger JPEG decoded at a half, a quarter or an eighth a side to
// fit; else BITMAP_ERROR_TOO_LARGE before anything is decoded, with info
// telling the picture's size where its header does. A file too large for
// any such picture (over 256 MB) is not read beyond its header. info's size
// is the whole picture's. Given the box the picture will be fitted into, a
// JPEG is decoded at the smallest of those reductions that still covers the
// fitted size. A picture whose decode would take more than maxBytes of
// memory (PreviewDecodeBytes) is BITMAP_ERROR_TOO_LARGE too, unread beyond
// its head. Cancelled as LoadBitmapFile.
int LoadBitmapPreview(const std::string& path, std::int64_t maxPixels, Bitmap& out, ImageFileInfo& info,
                      int boxWidth = 0, int boxHeight = 0, std::int64_t maxBytes = kPreviewMaxBytes);
// The same from bytes in memory; ext (without dot, any case) helps formats
// without a signature (CUT, TGA, PICT, MacPaint).
int LoadBitmapMemory(const std::uint8_t* data, std::size_t size, const std::string& ext, Bitmap& out,
                     ImageFileInfo* info = nullptr, int bits = 0);
// Reads only the header: fills info without decoding the pixels (cheap probe).
int ProbeBitmapFile(const std::string& path, ImageFileInfo& info);

// Saves bmp in format (one of the nine save codes) at bits (0 = the bitmap's
// own depth) with the quality factor the document passes (JPEG only: 0..255,
// smaller is better, see JpegQualityFromFactor). Bitmaps deeper than bits are
// reduced (optimised palette, Floyd-Steinberg: exact when the image already
// holds no more colours than the depth allows). Depths a format cannot store
// are raised to the nearest it can. The file is written to a temporary file
// beside it and renamed over it, so a failure leaves an existing file intact.
// CUT also writes its palette as NAME.pal beside it (8-bit colour data needs it).
// A picture larger than the format holds (see LargestSaved) is refused with
// BITMAP_ERROR_TOO_LARGE before anything is written.
int SaveBitmapFile(const std::string& path, const Bitmap& bmp, int format, int bits, int quality);
// The same in steps, for a caller that owns the temporary files: writes bmp
// into file (created, not yet committed); CUT's palette goes into palette,
// created here (its target CutPaletteTarget of the picture's).
int WriteBitmapInto(AtomicFile& file, AtomicFile& palette, const Bitmap& bmp, int format, int bits, int quality);
// Puts what WriteBitmapInto wrote in place (the picture first, then any
// palette). False when the picture is empty or a file could not be put in
// place.
bool CommitBitmapFile(AtomicFile& file, AtomicFile& palette);
// "x.cut" → "x.pal".
std::string CutPaletteTarget(const std::string& path);

// The largest picture a save format holds, in pixels a side, for a picture
// of bits saved in it (as SaveBitmapFile stores it): what the fields of its
// file can say. {0, 0} for a format that is not saved.
struct SavedSides {
    int width = 0, height = 0;
};
SavedSides LargestSaved(int format, int bits);

// The format a file name's extension names (case-insensitive), or FILE_UNKNOWN.
int FormatFromExtension(const std::string& path);

// JPEG quality factor (0..255, smaller is better, the scale the document
// passes) to libjpeg's 1..100: 100 - factor / 2, clamped to 5..100. The
// document's factor 30 gives 85, a good-looking photo; 2 gives 99.
int JpegQualityFromFactor(int factor);

// Writes bytes to path through a temporary file in the same folder and a
// rename. Returns BITMAP_SUCCESS or BITMAP_ERROR_FILE_WRITE.
int WriteFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes);
