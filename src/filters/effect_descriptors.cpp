/*
 * Describes each effect dialog as data: its identifiers, its parameters with range and default,
 * and a function that passes the values on to a CPaintImage method. The functions read the values
 * by position, so the order of a parameter list and the indices in its call belong together. One
 * table holds the effects with a menu command; the other holds dialogs with command id 0, which
 * are looked up by class name. Both are built on first use and then stay unchanged, so the spans
 * and pointers handed out remain valid.
 */
#include "filters/effect_descriptors.h"

#include <vector>

#include "image/paint_image.h"
#include "res/menus/command_ids.h"

namespace filters {

namespace {

using P = ParamType;

// Values travel as doubles; the cast drops any fraction toward zero.
int I(const double* v, int i) { return static_cast<int>(v[i]); }

// The label comes either as a string id with a null text, or as id 0 with the text itself.
FilterParam Int(const char* name, double lo, double hi, double def, UINT label, const char* text, const char* key)
{
    return {name, P::Int, lo, hi, def, label, text, key, 1, false};
}
FilterParam Dbl(const char* name, double lo, double hi, double def, UINT label, const char* text, const char* key,
                int scale = 1)
{
    return {name, P::Double, lo, hi, def, label, text, key, scale, false};
}
// Set by the dialog's own controls (buttons, a list, a grid), not a value row.
FilterParam Own(const char* name, P type, double lo, double hi, double def, const char* key = nullptr)
{
    return {name, type, lo, hi, def, 0, nullptr, key, 1, true};
}

// Wraps a call in a lambda without captures, so it can stand where a plain function such as
// NoEffect does; everything the body needs has to come in through these parameter names. Commas in
// the body must sit inside parentheses, or the preprocessor would split it into several arguments.
#define FILTER_CALL(body)                                                                                            \
    [](CPaintImage& im, Bitmap* d, Bitmap* s, int x, int y, int w, int h, const double* v, BOOL a) { body; }

// The dialogs whose preview only repaints: nothing is computed.
void NoEffect(CPaintImage&, Bitmap*, Bitmap*, int, int, int, int, const double*, BOOL) {}

// A named function because the weights first have to be gathered into an int array. v must hold 27
// values: the weights at 0..24, then scale and offset.
void CallUserFilter(CPaintImage& im, Bitmap* d, Bitmap* s, int x, int y, int w, int h, const double* v, BOOL a)
{
    int kernel[25];
    for (int i = 0; i < 25; ++i)
        kernel[i] = I(v, i);
    im.UserFilter(d, s, x, y, w, h, kernel, I(v, kUserFilterScale), I(v, kUserFilterOffset), a);
}

std::vector<FilterParam> UserFilterParams()
{
    std::vector<FilterParam> params;
    // Index i is row * 5 + column, so 12 is the centre, 7 and 17 lie above and below it, and 11
    // and 13 lie to its left and right. The default weights add up to 5 - 4 = 1.
    for (int i = 0; i < 25; ++i) {
        // The 3 x 3 sharpen kernel in the middle of the grid.
        const double def = i == 12 ? 5 : (i == 7 || i == 11 || i == 13 || i == 17) ? -1 : 0;
        params.push_back(Own("weight", P::Int, -999, 999, def));
    }
    // An emptied scale field reads 0; the filter takes that as 1.
    params.push_back(Own("scale", P::Int, 0, 9999, 1));
    // Scale and offset must be added in this order after the 25 weights, so that they land at
    // kUserFilterScale and kUserFilterOffset.
    params.push_back(Own("offset", P::Int, -9999, 9999, 0));
    return params;
}

// The vector is a local static, built once on the first call and const from then on, so its
// elements never move.
const std::vector<FilterDescriptor>& Wired()
{
    // The v indices in each call follow the parameter list beside it: motion blur's defaults
    // arrive as v[0] = 45 for the angle and v[1] = 10 for the length. Inserting or reordering a
    // parameter means renumbering the call. Whole numbers and choices go through I, while
    // fractional values such as the noise amounts and the fibres' gamma are passed as doubles.
    static const std::vector<FilterDescriptor> descriptors = {
        // Amounts are kept in hundredths.
        {ID_FILTER_ADD_NOISE, 65, "CDlgNoise", 10040, "Noise",
         {Dbl("red", 0, 1, 0.5, 10117, nullptr, "Red", 100), Dbl("green", 0, 1, 0.5, 10118, nullptr, "Green", 100),
          Dbl("blue", 0, 1, 0.5, 10119, nullptr, "Blue", 100), Own("independent", P::Choice, 0, 1, 1, "Flag")},
         FILTER_CALL(im.AddNoise(d, s, x, y, w, h, v[0], v[1], v[2], I(v, 3), a))},
        {ID_FILTER_MOTION_BLUR, 53, "CDlgMotionBlur", 10024, "Motion Blur",
         {Int("angle", 0, 360, 45, 10025, nullptr, "Angle"), Int("length", 0, 255, 10, 10026, nullptr, "Length")},
         FILTER_CALL(im.MotionBlur(d, s, x, y, w, h, I(v, 0), I(v, 1), a))},
        {ID_FILTER_SPREAD, 72, "CDlgSpread", 10059, "Spread",
         {Int("horizontal", 0, 200, 20, 10201, nullptr, "X"), Int("vertical", 0, 200, 20, 10202, nullptr, "Y")},
         FILTER_CALL(im.Spread(d, s, x, y, w, h, I(v, 0), I(v, 1), a))},
        // The amount never reaches 0 or below: the shift divides by amount + 1.
        {ID_FILTER_PIXEL_SHIFT, 79, "CDlgShift", 10103, "Shift",
         {Int("amount", 1, 200, 20, 10035, nullptr, "Amount"), Own("direction", P::Choice, 0, 1, 0, "Type")},
         FILTER_CALL(im.PixelShift(d, s, x, y, w, h, I(v, 0), I(v, 1), a))},
        // A tile size of 0 would divide by zero: the smallest size is 1.
        {ID_FILTER_PAPER_TILE, 58, "CDlgPaperTile", 10031, nullptr,
         {Int("size", 1, 100, 20, 0, "&Size:", nullptr), Int("space", 0, 100, 25, 0, "&Space:", nullptr)},
         FILTER_CALL(im.PaperTile(d, s, x, y, w, h, I(v, 0), I(v, 1), a))},
        {ID_FILTER_CHANNEL_SHIFT, 68, "CDlgRGBShift", 10048, "RGB Shift",
         {Int("red x", -500, 500, 0, 10049, nullptr, "RedX"), Int("red y", -500, 500, 0, 10050, nullptr, "RedY"),
          Int("green x", -500, 500, 0, 10051, nullptr, "GreenX"),
          Int("green y", -500, 500, 0, 10052, nullptr, "GreenY"),
          Int("blue x", -500, 500, 0, 10053, nullptr, "BlueX"), Int("blue y", -500, 500, 0, 10054, nullptr, "BlueY")},
         FILTER_CALL(im.ChannelShift(d, s, x, y, w, h, I(v, 0), I(v, 1), I(v, 2), I(v, 3), I(v, 4), I(v, 5), a))},
        // In the filter's order: depth, detail, pattern, gamma.
        {ID_FILTER_FIBERS, 76, "CDlgFibers", 10096, nullptr,
         {Int("depth", 0, 50, 40, 10109, nullptr, nullptr), Int("detail", 0, 50, 20, 10187, nullptr, nullptr),
          Own("mode", P::Choice, 0, 8, 1), Dbl("gamma", 0, 3, 1, 10106, nullptr, nullptr)},
         FILTER_CALL(im.Fibers(d, s, x, y, w, h, I(v, 0), I(v, 1), I(v, 2), v[3], a))},
        {ID_FILTER_USER, 71, "CDlgUserFilter", 10058, nullptr, UserFilterParams(), CallUserFilter},
    };
    return descriptors;
}

const std::vector<FilterDescriptor>& Unopened()
{
    // Same layout as the table above, with 0 as the command id, so the class name is what tells
    // these entries apart and each must have one. Calls that begin with (void)s use a filter that
    // takes only the destination bitmap, and NoEffect stands where the preview computes nothing.
    static const std::vector<FilterDescriptor> descriptors = {
        // Angle and elevation are kept in whole degrees.
        {0, 0, "CDlgBumpMap", 10136, "Bumpmap",
         {Int("ambient", 0, 256, 140, 10110, nullptr, "Ambient"), Dbl("angle", 0, 360, 135, 10025, nullptr, "Angle"),
          Int("depth", 1, 64, 7, 10109, nullptr, "Depth"),
          Dbl("elevation", 1, 90, 15, 10137, nullptr, "Elevation")},
         FILTER_CALL(im.BumpMap(d, s, x, y, w, h, I(v, 0), v[1], I(v, 2), v[3], 1, 1, 0, a))},
        {0, 0, "CDlgDeInterlace", 10140, "Deinterlace", {Own("type", P::Choice, 0, 1, 0, "Type")},
         FILTER_CALL((void)s; im.DeInterlace(d, x, y, w, h, I(v, 0), a))},
        {0, 0, "CDlgFilmGrain", 10141, nullptr,
         {Int("detail", 0, 50, 20, 0, "D&etail:", nullptr), Dbl("gamma", 0, 3, 1, 0, "&Gamma:", nullptr)}, NoEffect},
        {0, 0, "CDlgOldPhotoIntensity", 10027, nullptr, {Int("intensity", 0, 100, 70, 0, "&Intensity:", nullptr)},
         NoEffect},
        // Angles in hundredths of a degree. The dialog renders with its own
        // routine, only when Apply is pressed.
        {0, 0, "CDlgTextureFill", 0, "Texture Fill",
         {Int("ambient", 0, 256, 30, 0, "A&mbient:", "Ambient"), Dbl("azimuth", 0, 360, 135, 0, "Angle:", "Azimuth", 100),
          Int("depth", 1, 64, 10, 0, "&Depth:", "Depth"),
          Dbl("elevation", 1, 90, 55, 0, "&Elevation:", "Elevation", 100),
          Int("resize", 50, 200, 100, 0, "&Resize:", "Resize")},
         NoEffect},
        // Intensity 0 lies below the field's range; the thumb at the far left gives it.
        {0, 0, "CDlgOilify", 0, nullptr, {Int("intensity", 0, 10, 3, 0, "&Intensity:", nullptr)},
         FILTER_CALL((void)s; im.Oilify(d, x, y, w, h, I(v, 0), a))},
        {0, 0, "CDlgPixelate", 10123, "Pixelate",
         {Int("width", 1, 100, 10, 0, "Size of &X:", "Width"), Int("height", 1, 100, 10, 0, "Size of &Y:", "Height")},
         FILTER_CALL((void)s; im.Pixelize(d, x, y, w, h, I(v, 0), I(v, 1), a))},
        // Grey relief (colour flag 0).
        {0, 0, "CDlgShade", 10062, "Shade",
         {Int("azimuth", 0, 100, 20, 0, "&Azimuth:", "Azimuth"), Int("elevation", 0, 100, 30, 0, "&Elevation:", "Elevation")},
         FILTER_CALL(im.Shade(d, s, x, y, w, h, I(v, 0), I(v, 1), 0, a))},
        {0, 0, "CDlgSmooth", 10138, "Smooth", {Int("intensity", 0, 20, 7, 10087, nullptr, "Intensity")},
         FILTER_CALL((void)s; im.Smooth(d, x, y, w, h, I(v, 0), a))},
    };
    return descriptors;
}

#undef FILTER_CALL

} // namespace

// The span only views the static table; the caller neither owns nor frees it.
std::span<const FilterDescriptor> EffectFilterDescriptors() { return Wired(); }

std::span<const FilterDescriptor> UnopenedFilterDescriptors() { return Unopened(); }

// Compares the full name, case included, and returns a pointer into the static table. "CDlgSmooth"
// is found; "CDlgNoise" gives nullptr because it belongs to the menu table.
const FilterDescriptor* FindUnopenedFilterDescriptor(std::string_view dialogClass)
{
    for (const FilterDescriptor& desc : Unopened())
        if (dialogClass == desc.pszDialog)
            return &desc;
    return nullptr;
}

} // namespace filters
