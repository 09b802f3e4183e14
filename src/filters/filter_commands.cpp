#include "filters/filter_commands.h"

#include <algorithm>
#include <vector>

#include "filters/filter_support.h"
#include "image/paint_image.h"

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
            image.m_bmpDisplay.PutRowCol(row.data(), f.top + r, f.left, f.width * 3);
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
    for (int r = 0; r < f.height; ++r)
        source.PutRowCol(image.m_bmpFloat.RowPtr(f.oy + r) + 3 * f.ox, f.top + r, f.left, f.width * 3);
    return true;
}

namespace {

using K = FilterCommandKind;

const FilterCommand kCommands[] = {
    {30002, K::Simple, 50, nullptr, "Blur", "", &CPaintImage::Blur},
    {30029, K::Simple, 84, nullptr, "Desaturate", "", &CPaintImage::Desaturate},
    {30018, K::Simple, 85, nullptr, "Equalize", "", &CPaintImage::Equalize},
    {30019, K::Simple, 86, nullptr, "Invert", "", &CPaintImage::Invert},
    {30102, K::Simple, 87, nullptr, "RemoveScratches", "", &CPaintImage::RemoveScratches},
    {30103, K::Simple, 88, nullptr, "Sobel", "", &CPaintImage::Sobel},
    {30104, K::Simple, 89, nullptr, "Normalize", "", &CPaintImage::Normalize},
    {30003, K::Dialog, 51, "CDlgGaussianBlur", "GaussianBlur", "radius", nullptr},
    {30000, K::Dialog, 52, "CDlgCubism", "Cubism", "tile size", nullptr},
    {30001, K::Dialog, 53, "CDlgMotionBlur", "MotionBlur", "angle, length", nullptr},
    {30004, K::Dialog, 54, "CDlgOldPhoto", "OldPhoto", "colour change", nullptr},
    {30030, K::Dialog, 55, "CDlgColorize", "Colorize",
     "red, green, blue amounts, red, green, blue target levels", nullptr},
    {30031, K::Dialog, 56, "CDlgColorCount", "ReduceColors", "number of colours", nullptr},
    {30032, K::Dialog, 57, "CDlgGlassTile", "GlassTile", "tile width, tile height", nullptr},
    {30033, K::Dialog, 58, "CDlgPaperTile", "PaperTile", "size, space", nullptr},
    {30021, K::Dialog, 59, "CDlgThreshold", "Threshold", "level", nullptr},
    {30020, K::Dialog, 60, "CDlgPosterize", "Posterize", "level", nullptr},
    {30034, K::Dialog, 61, "CDlgGamma", "Gamma", "gamma (double)", nullptr},
    {30027, K::Dialog, 62, "CDlgBrightnessContrast", "BrightnessContrast", "brightness, contrast", nullptr},
    {30028, K::Dialog, 63, "CDlgHueSaturation", "HueSaturation",
     "hue, lightness, saturation arrays of 7 doubles (by address)", nullptr},
    {30037, K::Dialog, 64, "CDlgMedian", "Median", "radius", nullptr},
    {30038, K::Dialog, 65, "CDlgNoise", "AddNoise", "red, green, blue amounts (doubles), independent flag",
     nullptr},
    {30039, K::Dialog, 66, "CDlgSharpen", "Sharpen", "sharpness", nullptr},
    {30040, K::Dialog, 67, "CDlgUnsharpMask", "UnsharpMask", "radius, amount, threshold", nullptr},
    {30042, K::Dialog, 68, "CDlgRGBShift", "ChannelShift", "red x, red y, green x, green y, blue x, blue y",
     nullptr},
    {30043, K::Dialog, 69, "CDlgMaximum", "Maximum", "radius", nullptr},
    {30044, K::Dialog, 70, "CDlgMinimum", "Minimum", "radius", nullptr},
    {30045, K::Dialog, 71, "CDlgUserFilter", "UserFilter", "25 kernel values (by address), scale, offset",
     nullptr},
    {30046, K::Dialog, 72, "CDlgSpread", "Spread", "horizontal amount, vertical amount", nullptr},
    {30047, K::Dialog, 73, "CDlgSolarize", "Solarize", "threshold", nullptr},
    {30078, K::Dialog, 74, "CDlgEmboss", "Emboss", "angle, elevation, depth", nullptr},
    {30079, K::Dialog, 75, "CDlgColorEmboss", "ColorEmboss", "angle (double), elevation (double), depth",
     nullptr},
    {30081, K::Dialog, 76, "CDlgFibers", "Fibers", "depth, detail, mode, gamma (double)", nullptr},
    {30025, K::Dialog, 77, "CDlgLevels", "Levels", "levels tables (by address)", nullptr},
    {30026, K::DialogWrites, 78, "CDlgCurves", nullptr, "", nullptr},
    {30105, K::Dialog, 79, "CDlgShift", "PixelShift", "amount, direction", nullptr},
    {30095, K::DialogWrites, 80, "CDlgColorCorrection", nullptr, "", nullptr},
    {30035, K::DialogWrites, 81, "CDlgColorBalance", nullptr, "", nullptr},
    // The curtain reads the dialog's source bitmap like every other filter.
    {30116, K::Dialog, 82, "CDlgCurtain", "Curtain", "direction", nullptr},
    {30120, K::Dialog, 83, "CDlgDeNoiser", "Despeckle", "amount, maximum", nullptr},
    {30119, K::Camera, 90, "CDlgCameraEnhance", "CameraEnhance",
     "second, first, third, fourth, fifth slider values, speck-removal strength", nullptr},
    {30036, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {30041, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {30048, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {30049, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {30077, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {30106, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {30107, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {30111, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {30113, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {30114, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {30115, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {30117, K::Inert, 0, nullptr, nullptr, "", nullptr},
    {30118, K::Inert, 0, nullptr, nullptr, "", nullptr},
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

bool RunSimpleFilterCommand(CPaintImage& image, UINT nID, const RecordUndoFn& recordUndo)
{
    const FilterCommand* cmd = FindFilterCommand(nID);
    if (cmd == nullptr || (cmd->kind != FilterCommandKind::Simple && cmd->kind != FilterCommandKind::Inert))
        return false;
    if (cmd->kind == FilterCommandKind::Simple) {
        if (recordUndo)
            recordUndo(image, cmd->nHistoryCode);
        (image.*(cmd->pfnSimple))();
    }
    MergeFloatingResult(image);
    return true;
}

} // namespace filters
