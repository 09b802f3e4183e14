#include "filters/filter_descriptors.h"
#include "filters/effect_descriptors.h"

#include <cmath>

#include "filters/filter_support.h"
#include "filters/levels_model.h"
#include "image/paint_image.h"
#include "platform/profile.h"
#include "res/menus/command_ids.h"

namespace filters {

namespace {

using P = ParamType;

int I(const double* v, int i) { return static_cast<int>(v[i]); }

std::vector<FilterDescriptor> Joined(const std::vector<FilterDescriptor>& a, std::span<const FilterDescriptor> b)
{
    std::vector<FilterDescriptor> all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

// A stored parameter with a string label.
FilterParam Int(const char* name, double lo, double hi, double def, UINT label, const char* key, int scale = 1)
{
    return {name, P::Int, lo, hi, def, label, nullptr, key, scale, false};
}
FilterParam Dbl(const char* name, double lo, double hi, double def, UINT label, const char* key, int scale = 1)
{
    return {name, P::Double, lo, hi, def, label, nullptr, key, scale, false};
}
FilterParam Hidden(const char* name, double lo, double hi, double def)
{
    return {name, P::Int, lo, hi, def, 0, nullptr, nullptr, 1, true};
}

// A value the dialog sets itself (whole-number type unless said).
FilterParam HiddenDbl(const char* name, double lo, double hi, double def)
{
    return {name, P::Double, lo, hi, def, 0, nullptr, nullptr, 1, true};
}

// The levels: five per channel (master, red, green, blue), built into the
// filter's three tables by the call. Output levels are unbounded.
std::vector<FilterParam> LevelsParams()
{
    std::vector<FilterParam> params;
    const double big = 1e300;
    for (int c = 0; c < 4; ++c) {
        params.push_back(HiddenDbl("input black", 0, 255, 0));
        params.push_back(HiddenDbl("gamma", 0.1, 10, 1));
        params.push_back(HiddenDbl("input white", 0, 255, 255));
        params.push_back(HiddenDbl("output black", -big, big, 0));
        params.push_back(HiddenDbl("output white", -big, big, 255));
    }
    return params;
}

void CallLevels(CPaintImage& im, Bitmap* d, Bitmap* s, int x, int y, int w, int h, const double* v, BOOL a)
{
    LevelsTableSet tables = BuildLevelsTables(LevelsFromValues(v));
    LevelsTables ptrs;
    for (int t = 0; t < 3; ++t)
        ptrs.pTable[t] = tables[static_cast<std::size_t>(t)].data();
    im.Levels(d, s, x, y, w, h, &ptrs, a);
}

// Hue, lightness, saturation: seven each (all colours, then red, yellow,
// green, cyan, blue, magenta), in the filter's order. The first of each has
// the row's label; the dialog moves its rows between ranges.
std::vector<FilterParam> HueSaturationParams()
{
    std::vector<FilterParam> params;
    const struct {
        const char* name;
        double range;
        UINT label;
    } kinds[] = {{"hue", 180, 10219}, {"lightness", 100, 10221}, {"saturation", 100, 10220}};
    for (const auto& k : kinds)
        for (int r = 0; r < 7; ++r)
            params.push_back({k.name, P::Int, -k.range, k.range, 0, r == 0 ? k.label : 0u, nullptr, nullptr, 1, r != 0});
    return params;
}

// The dialogs that write the image themselves: the call does nothing.
void NoFilterCall(CPaintImage&, Bitmap*, Bitmap*, int, int, int, int, const double*, BOOL) {}

#define FILTER_CALL(body)                                                                                            \
    [](CPaintImage& im, Bitmap* d, Bitmap* s, int x, int y, int w, int h, const double* v, BOOL a) { body; }

const std::vector<FilterDescriptor>& Registry()
{
    static const std::vector<FilterDescriptor> descriptors = {
        {ID_FILTER_GAUSSIAN_BLUR, 51, "CDlgGaussianBlur", 10021, "Gaussian Blur",
         {Int("radius", 1, 250, 5, 10022, "Value")},
         FILTER_CALL(im.GaussianBlur(d, s, x, y, w, h, I(v, 0), a))},
        {ID_FILTER_UNSHARP_MASK, 67, "CDlgUnsharpMask", 10042, "Unsharp Mask",
         {Int("radius", 0, 250, 1, 10022, "Radius", 100), Int("amount", 1, 500, 5, 10035, "Amount"),
          Int("threshold", 0, 255, 0, 10061, "Threshold")},
         FILTER_CALL(im.UnsharpMask(d, s, x, y, w, h, I(v, 0), I(v, 1), I(v, 2), a))},
        {ID_COLOR_THRESHOLD, 59, "CDlgThreshold", 10032, "Threshold",
         {Int("level", 0, 255, 128, 10035, "Amount")},
         FILTER_CALL(im.Threshold(d, s, x, y, w, h, I(v, 0), a))},
        {ID_COLOR_BRIGHTNESS_CONTRAST, 62, "CDlgBrightnessContrast", 10036, nullptr,
         {Int("brightness", -100, 100, 0, 10106, nullptr), Int("contrast", -100, 100, 0, 10107, nullptr)},
         FILTER_CALL(im.BrightnessContrast(d, s, x, y, w, h, I(v, 0), I(v, 1), a))},
        {ID_COLOR_GAMMA, 61, "CDlgGamma", 10034, nullptr,
         {Dbl("gamma", 0.0, 3.0, 1.0, 10035, nullptr)},
         FILTER_CALL(im.Gamma(d, s, x, y, w, h, v[0], a))},
        // The three target levels have no control: the dialog takes them from
        // the foreground colour, so preview and apply tint alike.
        {ID_FILTER_COLORIZE, 55, "CDlgColorize", 10028, nullptr,
         {Int("red", 0, 100, 0, 10117, nullptr), Int("green", 0, 100, 50, 10118, nullptr),
          Int("blue", 0, 100, 50, 10119, nullptr), Hidden("target red", 0, 255, 0),
          Hidden("target green", 0, 255, 0), Hidden("target blue", 0, 255, 0)},
         FILTER_CALL(im.Colorize(d, s, x, y, w, h, I(v, 0), I(v, 1), I(v, 2), I(v, 3), I(v, 4), I(v, 5), a))},
        {ID_FILTER_CUBISM, 52, "CDlgCubism", 10189, "Cubism",
         {Int("tile size", 1, 100, 10, 10023, "Size")},
         FILTER_CALL(im.Cubism(d, s, x, y, w, h, I(v, 0), a))},
        {ID_FILTER_GLASS_TILE, 57, "CDlgGlassTile", 10030, "Glass Tile",
         {Int("tile width", 1, 100, 10, 10120, "X"), Int("tile height", 1, 100, 10, 10121, "Y")},
         FILTER_CALL(im.GlassTile(d, s, x, y, w, h, I(v, 0), I(v, 1), a))},
        {ID_FILTER_CURTAIN, 82, "CDlgCurtain", 10139, nullptr,
         {{"direction", P::Choice, 0, 1, 0, 10104, nullptr, nullptr, 1, false}},
         FILTER_CALL(im.Curtain(d, s, x, y, w, h, I(v, 0), a))},
        {ID_FILTER_EMBOSS, 74, "CDlgEmboss", 10082, "Emboss",
         {Int("angle", 0, 360, 0, 10025, "Angle"), Int("elevation", 0, 180, 90, 10110, "Elevation"),
          Int("depth", 1, 100, 50, 10109, "Depth")},
         FILTER_CALL(im.Emboss(d, s, x, y, w, h, I(v, 0), I(v, 1), I(v, 2), a))},
        {ID_FILTER_COLOR_EMBOSS, 75, "CDlgColorEmboss", 10083, "Color Emboss",
         {Dbl("angle", 0, 360, 0, 10025, "Angle", 100), Dbl("elevation", 1, 180, 40, 10110, "Elevation", 100),
          Int("depth", 1, 100, 20, 10109, "Depth")},
         FILTER_CALL(im.ColorEmboss(d, s, x, y, w, h, v[0], v[1], I(v, 2), a))},
        {ID_FILTER_DESPECKLE, 83, "CDlgDeNoiser", 10147, "DeNoiser",
         {{"amount", P::Int, 0, 50, 5, 0, "&Amount:", "Amount", 1, false},
          {"maximum", P::Int, 0, 100, 50, 0, "&Max. Value:", "Max", 1, false}},
         FILTER_CALL(im.Despeckle(d, s, x, y, w, h, I(v, 0), I(v, 1), a))},
        // An emptied field reaches the rank filters as 0; typing and the slider keep to 1..10.
        {ID_FILTER_MAXIMUM, 69, "CDlgMaximum", 10055, "Maximum",
         {Int("radius", 0, 10, 3, 10022, "Value")},
         FILTER_CALL(im.Maximum(d, s, x, y, w, h, I(v, 0), a))},
        {ID_FILTER_MEDIAN, 64, "CDlgMedian", 10039, "Median",
         {Int("amount", 1, 10, 3, 10035, "Value")},
         FILTER_CALL(im.Median(d, s, x, y, w, h, I(v, 0), a))},
        {ID_FILTER_MINIMUM, 70, "CDlgMinimum", 10057, nullptr,
         {Int("radius", 0, 10, 3, 10022, nullptr)},
         FILTER_CALL(im.Minimum(d, s, x, y, w, h, I(v, 0), a))},
        {ID_COLOR_POSTERIZE, 60, "CDlgPosterize", 10033, "Posterize",
         {Int("level", 1, 255, 3, 10222, "Level")},
         FILTER_CALL(im.Posterize(d, s, x, y, w, h, I(v, 0), a))},
        {ID_FILTER_SOLARIZE, 73, "CDlgSolarize", 10060, "Solarize",
         {Int("threshold", 0, 127, 127, 10061, "Threshold")},
         FILTER_CALL(im.Solarize(d, s, x, y, w, h, I(v, 0), a))},
        {ID_COLOR_REDUCE, 56, "CDlgColorCount", 10029, nullptr,
         {Int("colours", 1, 256, 256, 10224, nullptr)},
         FILTER_CALL(im.ReduceColors(d, s, x, y, w, h, I(v, 0), a))},
        {ID_FILTER_OLD_PHOTO, 54, "CDlgOldPhoto", 10027, nullptr,
         {Int("intensity", 0, 100, 70, 10223, nullptr)},
         FILTER_CALL(im.OldPhoto(d, s, x, y, w, h, I(v, 0), a))},
        {ID_FILTER_SHARPEN, 66, "CDlgSharpen", 10041, "Sharpen",
         {Int("sharpness", 1, 100, 10, 10035, "Sharpness")},
         FILTER_CALL(im.Sharpen(d, s, x, y, w, h, I(v, 0), a))},
        {ID_COLOR_LEVELS, 77, "CDlgLevels", 10210, nullptr, LevelsParams(), CallLevels},
        {ID_COLOR_HUE_SATURATION, 63, "CDlgHueSaturation", 10037, nullptr, HueSaturationParams(),
         FILTER_CALL(im.HueSaturation(d, s, x, y, w, h, v, v + 7, v + 14, a))},
        // Slider order on screen is quality first; the call takes brightness
        // first. The strength follows the radio buttons (10, 40, 90).
        {ID_COLOR_CAMERA_ENHANCE, 90, "CDlgCameraEnhance", 10142, nullptr,
         {Int("brightness", 0, 20, 7, 0, nullptr), Int("quality", 0, 50, 25, 0, nullptr),
          Int("saturation", -255, 255, 0, 0, nullptr), Int("sharpness", 1, 60, 1, 0, nullptr),
          Int("speck removal", 0, 50, 10, 0, nullptr), Hidden("strength", 10, 90, 40)},
         FILTER_CALL(im.CameraEnhance(d, s, x, y, w, h, I(v, 0), I(v, 1), I(v, 2), I(v, 3), I(v, 4), I(v, 5), a))},
        {ID_COLOR_CURVES, 78, "CDlgCurves", 10213, nullptr, {}, NoFilterCall},
        {ID_COLOR_BALANCE, 81, "CDlgColorBalance", 10038, nullptr, {}, NoFilterCall},
        {ID_COLOR_CORRECTION, 80, "CDlgColorCorrection", 10161, nullptr, {}, NoFilterCall},
    };
    // The effect dialogs describe themselves in their own table.
    static const std::vector<FilterDescriptor> all = Joined(descriptors, EffectFilterDescriptors());
    return all;
}

} // namespace

std::span<const FilterDescriptor> FilterDescriptors() { return Registry(); }

const FilterDescriptor& ColorShadeDescriptor()
{
    static const FilterDescriptor desc = {
        0, 0, "CDlgColorShade", 10063, "Color Shade",
        {Int("azimuth", 0, 100, 20, 10025, "Azimuth"), Int("elevation", 0, 100, 30, 10110, "Elevation")},
        FILTER_CALL(im.Shade(d, s, x, y, w, h, I(v, 0), I(v, 1), 1, a))};
    return desc;
}

#undef FILTER_CALL

const FilterDescriptor* FindFilterDescriptor(UINT nID)
{
    for (const FilterDescriptor& desc : Registry())
        if (desc.nID == nID)
            return &desc;
    return nullptr;
}

double ClampParam(const FilterParam& param, double value)
{
    if (std::isnan(value))
        return param.dMin;
    if (value < param.dMin)
        value = param.dMin;
    if (value > param.dMax)
        value = param.dMax;
    return param.type == ParamType::Double ? value : std::trunc(value);
}

FilterValues DefaultValues(const FilterDescriptor& desc)
{
    FilterValues values;
    for (const FilterParam& p : desc.params)
        values.push_back(p.dDefault);
    return values;
}

FilterValues ReadFilterValues(const FilterDescriptor& desc, Profile& profile)
{
    FilterValues values = DefaultValues(desc);
    if (desc.pszSection == nullptr)
        return values;
    for (std::size_t i = 0; i < desc.params.size(); ++i) {
        const FilterParam& p = desc.params[i];
        if (p.pszProfileKey == nullptr)
            continue;
        const int scale = p.nProfileScale > 0 ? p.nProfileScale : 1;
        const int stored =
            profile.GetProfileInt(desc.pszSection, p.pszProfileKey, static_cast<int>(p.dDefault * scale));
        // Whole-number values read back truncated (a stored radius 150 is 1).
        const double value = p.type == ParamType::Double ? static_cast<double>(stored) / scale : stored / scale;
        values[i] = ClampParam(p, value);
    }
    return values;
}

void WriteFilterValues(const FilterDescriptor& desc, const FilterValues& values, Profile& profile)
{
    if (desc.pszSection == nullptr)
        return;
    for (std::size_t i = 0; i < desc.params.size() && i < values.size(); ++i) {
        const FilterParam& p = desc.params[i];
        if (p.pszProfileKey == nullptr)
            continue;
        const int scale = p.nProfileScale > 0 ? p.nProfileScale : 1;
        profile.WriteProfileInt(desc.pszSection, p.pszProfileKey, static_cast<int>(values[i] * scale));
    }
}

void CallFilter(const FilterDescriptor& desc, CPaintImage& image, Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY,
                int nWidth, int nHeight, const FilterValues& values, BOOL bApply, const FilterFunction& call)
{
    // Never hand a filter a value outside what its dialog can set.
    FilterValues v(desc.params.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = ClampParam(desc.params[i], i < values.size() ? values[i] : desc.params[i].dDefault);
    if (call)
        call(image, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, v.data(), bApply);
    else
        desc.call(image, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, v.data(), bApply);
}

void ApplyDialogFilter(CPaintImage& image, const FilterDescriptor& desc, const FilterValues& values,
                       Bitmap& preview, Bitmap& source, const RecordUndoFn& recordUndo, const FilterFunction& call)
{
    if (recordUndo)
        recordUndo(image, desc.nHistoryCode);
    CallFilter(desc, image, &preview, &source, 0, 0, preview.GetWidth(), preview.GetHeight(), values, TRUE,
               call);
    MergeFloatingResult(image);
}

} // namespace filters
