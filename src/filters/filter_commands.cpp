#include "filters/filter_commands.h"

#include <cstring>
#include <algorithm>
#include <vector>

#include "filters/filter_support.h"
#include "image/paint_image.h"
#include "res/menus/command_ids.h"

namespace filters {

namespace {

// The part of the floating selection that lies on the image: at (left, top)
// on the image, (ox, oy) inside the floating bitmap and its mask. Every access
// stays inside the displayed, base and floating bitmaps and the mask,
// whatever the rectangle says.
struct FloatOnImage {
    int left = 0, top = 0, ox = 0, oy = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

FloatOnImage ClipFloatToImage(const CPaintImage& image)
{
    const CRect& rc = image.m_rcFloat;
    FloatOnImage f;
    f.ox = image.m_nFloatX < 0 ? -image.m_nFloatX : 0;
    f.oy = image.m_nFloatY < 0 ? -image.m_nFloatY : 0;
    f.left = std::max(0, static_cast<int>(rc.left));
    f.top = std::max(0, static_cast<int>(rc.top));
    f.width = std::min<int>(rc.right, std::min(image.m_bmpDisplay.GetWidth(), image.m_bmpBase.GetWidth())) - f.left;
    f.height =
        std::min<int>(rc.bottom, std::min(image.m_bmpDisplay.GetHeight(), image.m_bmpBase.GetHeight())) - f.top;
    f.width = std::min({f.width, image.m_bmpFloat.GetWidth() - f.ox, image.m_nFloatWidth - f.ox});
    f.height = std::min({f.height, image.m_bmpFloat.GetHeight() - f.oy, image.m_nFloatHeight - f.oy});
    return f;
}

} // namespace

void MergeFloatingResult(CPaintImage& image)
{
    if (image.m_pFloatMask == nullptr) {
        // The operation wrote the whole displayed image.
        if (image.m_bmpBase.Copy(image.m_bmpDisplay) == BITMAP_SUCCESS) {
            image.m_rcDisplayDiffers = CRect();
            image.m_bDiffersKnown = TRUE;
        }
        return;
    }
    const FloatOnImage f = ClipFloatToImage(image);
    if (f.Empty())
        return;
    const int fw = image.m_nFloatWidth;
    ParallelRows(f.height, static_cast<std::int64_t>(f.width) * 3, [&](int r0, int r1) {
        std::vector<BYTE> row(static_cast<std::size_t>(f.width) * 3);
        for (int r = r0; r < r1; ++r) {
            const BYTE* base = image.m_bmpBase.RowPtr(f.top + r) + 3 * f.left;
            const BYTE* flt = image.m_bmpFloat.RowPtr(f.oy + r) + 3 * f.ox;
            const BYTE* mask = image.m_pFloatMask + static_cast<std::size_t>(f.oy + r) * fw + f.ox;
            for (int c = 0; c < f.width; ++c) {
                const int t = mask[c] * 255 + 128;
                const int a = ((t >> 8) + t) >> 8;
                for (int k = 3 * c; k < 3 * c + 3; ++k)
                    row[k] = static_cast<BYTE>(BlendChannel(base[k], flt[k], a));
            }
            std::memcpy(image.m_bmpDisplay.RowPtr(f.top + r) + 3 * f.left, row.data(), std::size_t(f.width) * 3);
        }
    });
    image.NoteDisplayDiffers(CRect(f.left, f.top, f.left + f.width, f.top + f.height));
}

bool BuildFilterSource(const CPaintImage& image, Bitmap& source)
{
    if (!image.m_bmpDisplay.IsAllocated() || source.Copy(image.m_bmpDisplay) != BITMAP_SUCCESS)
        return false;
    if (image.m_pFloatMask == nullptr)
        return true;
    const FloatOnImage f = ClipFloatToImage(image);
    if (f.Empty())
        return true;
    for (int r = 0; r < f.height; ++r)
        std::memcpy(source.RowPtr(f.top + r) + 3 * f.left, image.m_bmpFloat.RowPtr(f.oy + r) + 3 * f.ox,
                    std::size_t(f.width) * 3);
    return true;
}

namespace {

using K = FilterCommandKind;

const FilterCommand kCommands[] = {
    {ID_FILTER_BLUR, K::Simple, 50, nullptr, "Blur", "", &CPaintImage::Blur},
    {ID_COLOR_DESATURATE, K::Simple, 84, nullptr, "Desaturate", "", &CPaintImage::Desaturate},
    {ID_COLOR_EQUALIZE, K::Simple, 85, nullptr, "Equalize", "", &CPaintImage::Equalize},
    {ID_COLOR_INVERT, K::Simple, 86, nullptr, "Invert", "", &CPaintImage::Invert},
    {ID_FILTER_REMOVE_SCRATCHES, K::Simple, 87, nullptr, "RemoveScratches", "", &CPaintImage::RemoveScratches},
    {ID_FILTER_SOBEL, K::Simple, 88, nullptr, "Sobel", "", &CPaintImage::Sobel},
    {ID_COLOR_NORMALIZE, K::Simple, 89, nullptr, "Normalize", "", &CPaintImage::Normalize},
    {ID_FILTER_GAUSSIAN_BLUR, K::Dialog, 51, "CDlgGaussianBlur", "GaussianBlur", "radius", nullptr},
    {ID_FILTER_CUBISM, K::Dialog, 52, "CDlgCubism", "Cubism", "tile size", nullptr},
    {ID_FILTER_MOTION_BLUR, K::Dialog, 53, "CDlgMotionBlur", "MotionBlur", "angle, length", nullptr},
    {ID_FILTER_OLD_PHOTO, K::Dialog, 54, "CDlgOldPhoto", "OldPhoto", "colour change", nullptr},
    {ID_FILTER_COLORIZE, K::Dialog, 55, "CDlgColorize", "Colorize",
     "red, green, blue amounts, red, green, blue target levels", nullptr},
    {ID_COLOR_REDUCE, K::Dialog, 56, "CDlgColorCount", "ReduceColors", "number of colours", nullptr},
    {ID_FILTER_GLASS_TILE, K::Dialog, 57, "CDlgGlassTile", "GlassTile", "tile width, tile height", nullptr},
    {ID_FILTER_PAPER_TILE, K::Dialog, 58, "CDlgPaperTile", "PaperTile", "size, space", nullptr},
    {ID_COLOR_THRESHOLD, K::Dialog, 59, "CDlgThreshold", "Threshold", "level", nullptr},
    {ID_COLOR_POSTERIZE, K::Dialog, 60, "CDlgPosterize", "Posterize", "level", nullptr},
    {ID_COLOR_GAMMA, K::Dialog, 61, "CDlgGamma", "Gamma", "gamma (double)", nullptr},
    {ID_COLOR_BRIGHTNESS_CONTRAST, K::Dialog, 62, "CDlgBrightnessContrast", "BrightnessContrast",
     "brightness, contrast", nullptr},
    {ID_COLOR_HUE_SATURATION, K::Dialog, 63, "CDlgHueSaturation", "HueSaturation",
     "hue, lightness, saturation arrays of 7 doubles (by address)", nullptr},
    {ID_FILTER_MEDIAN, K::Dialog, 64, "CDlgMedian", "Median", "radius", nullptr},
    {ID_FILTER_ADD_NOISE, K::Dialog, 65, "CDlgNoise", "AddNoise",
     "red, green, blue amounts (doubles), independent flag", nullptr},
    {ID_FILTER_SHARPEN, K::Dialog, 66, "CDlgSharpen", "Sharpen", "sharpness", nullptr},
    {ID_FILTER_UNSHARP_MASK, K::Dialog, 67, "CDlgUnsharpMask", "UnsharpMask",
     "radius, amount, threshold", nullptr},
    {ID_FILTER_CHANNEL_SHIFT, K::Dialog, 68, "CDlgRGBShift", "ChannelShift",
     "red x, red y, green x, green y, blue x, blue y", nullptr},
    {ID_FILTER_MAXIMUM, K::Dialog, 69, "CDlgMaximum", "Maximum", "radius", nullptr},
    {ID_FILTER_MINIMUM, K::Dialog, 70, "CDlgMinimum", "Minimum", "radius", nullptr},
    {ID_FILTER_USER, K::Dialog, 71, "CDlgUserFilter", "UserFilter",
     "25 kernel values (by address), scale, offset", nullptr},
    {ID_FILTER_SPREAD, K::Dialog, 72, "CDlgSpread", "Spread", "horizontal amount, vertical amount", nullptr},
    {ID_FILTER_SOLARIZE, K::Dialog, 73, "CDlgSolarize", "Solarize", "threshold", nullptr},
    {ID_FILTER_EMBOSS, K::Dialog, 74, "CDlgEmboss", "Emboss", "angle, elevation, depth", nullptr},
    {ID_FILTER_COLOR_EMBOSS, K::Dialog, 75, "CDlgColorEmboss", "ColorEmboss",
     "angle (double), elevation (double), depth", nullptr},
    {ID_FILTER_FIBERS, K::Dialog, 76, "CDlgFibers", "Fibers", "depth, detail, mode, gamma (double)", nullptr},
    {ID_COLOR_LEVELS, K::Dialog, 77, "CDlgLevels", "Levels", "levels tables (by address)", nullptr},
    {ID_COLOR_CURVES, K::DialogWrites, 78, "CDlgCurves", nullptr, "", nullptr},
    {ID_FILTER_PIXEL_SHIFT, K::Dialog, 79, "CDlgShift", "PixelShift", "amount, direction", nullptr},
    {ID_COLOR_CORRECTION, K::DialogWrites, 80, "CDlgColorCorrection", nullptr, "", nullptr},
    {ID_COLOR_BALANCE, K::DialogWrites, 81, "CDlgColorBalance", nullptr, "", nullptr},
    // The curtain reads the dialog's source bitmap like every other filter.
    {ID_FILTER_CURTAIN, K::Dialog, 82, "CDlgCurtain", "Curtain", "direction", nullptr},
    {ID_FILTER_DESPECKLE, K::Dialog, 83, "CDlgDeNoiser", "Despeckle", "amount, maximum", nullptr},
    {ID_COLOR_CAMERA_ENHANCE, K::Camera, 90, "CDlgCameraEnhance", "CameraEnhance",
     "second, first, third, fourth, fifth slider values, speck-removal strength", nullptr},
    {ID_FILTER_INERT_30036, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {ID_FILTER_INERT_30041, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {ID_FILTER_INERT_30048, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {ID_FILTER_INERT_30049, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {ID_FILTER_INERT_30077, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {ID_FILTER_INERT_30106, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {ID_FILTER_INERT_30107, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {ID_FILTER_INERT_30111, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {ID_FILTER_INERT_30113, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {ID_FILTER_INERT_30114, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {ID_FILTER_INERT_30115, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {ID_FILTER_INERT_30117, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {ID_FILTER_INERT_30118, K::Inert, 0, nullptr, nullptr, "", nullptr},
};

} // namespace

std::span<const FilterCommand> FilterCommandTable() { return kCommands; }

const FilterCommand* FindFilterCommand(UINT nID)
{
    for (const FilterCommand& cmd : kCommands)
        if (cmd.nID == nID)
            return &cmd;
    return nullptr;
}

bool RunSimpleFilterCommand(CPaintImage& image, UINT nID, const RecordUndoFn& recordUndo, bool* outOfMemory)
{
    if (outOfMemory)
        *outOfMemory = false;
    const FilterCommand* cmd = FindFilterCommand(nID);
    if (cmd == nullptr || (cmd->kind != FilterCommandKind::Simple && cmd->kind != FilterCommandKind::Inert))
        return false;
    const bool done = RunRecorded(
        image,
        [&] {
            if (recordUndo && cmd->kind == FilterCommandKind::Simple)
                recordUndo(image, cmd->nHistoryCode);
        },
        [&] {
            if (cmd->kind == FilterCommandKind::Simple)
                (image.*(cmd->pfnSimple))();
            MergeFloatingResult(image);
        });
    if (!done && outOfMemory)
        *outOfMemory = true;
    return true;
}

} // namespace filters
