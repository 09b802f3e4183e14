/*
 * Holds the table that ties filter commands and dialogs to their parameters, form layout and image
 * method, and carries parameter values between the profile, the dialogs and the filters. The table
 * is built once, sorted by rank, and handed out as spans and pointers into that one static object.
 * For a dialog, the values start from DefaultValues or ReadFilterValues, go through CallFilter,
 * which clamps them, and reach the image method by position. ApplyDialogFilter records undo, runs
 * the filter in apply mode and merges, in that order. A parameter's place in its row's list is
 * therefore its index in the value array, in the form rows and in the call.
 */
#include "filters/filter_descriptors.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "filters/filter_commands.h"
#include "filters/filter_support.h"
#include "filters/levels_model.h"
#include "image/global_colors.h"
#include "image/history_code.h"
#include "image/paint_image.h"
#include "platform/profile.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

namespace filters {

namespace {

using K = FilterCommandKind;
using P = ParamType;

// The cast drops any fraction, so 2.9 becomes 2. CallFilter has already clamped the value to the
// parameter's limits, which keeps the conversion to int within range.
int I(const double* v, int i) { return static_cast<int>(v[i]); }

// A stored parameter with a label string (key nullptr: not stored).
FilterParam Int(const char* name, double lo, double hi, double def, UINT label, const char* key, int scale = 1)
{
    // The limits hold for the value as the filter sees it; scale applies only to the number kept
    // in the profile. With scale 100 a radius of 3 is stored as 300, while lo and hi still read 0
    // and 250.
    return {name, P::Int, lo, hi, def, label, nullptr, key, scale, false};
}
FilterParam Dbl(const char* name, double lo, double hi, double def, UINT label, const char* key, int scale = 1)
{
    // The P::Double type makes ClampParam keep the fraction and makes ReadFilterValues divide in
    // floating point, so a stored 50 with scale 100 comes back as 0.5 and not as 0.
    return {name, P::Double, lo, hi, def, label, nullptr, key, scale, false};
}
// The same with the label's text in place of a string.
FilterParam IntText(const char* name, double lo, double hi, double def, const char* text, const char* key)
{
    // Label id 0 goes together with a text: the string id and the text pointer are two slots for
    // the same label, and each helper fills just one of them.
    return {name, P::Int, lo, hi, def, 0, text, key, 1, false};
}
FilterParam DblText(const char* name, double lo, double hi, double def, const char* text, const char* key,
                    int scale = 1)
{
    // Takes a scale, unlike the whole-number form above, because fractional values have to be
    // multiplied up before they fit the integers the profile stores.
    return {name, P::Double, lo, hi, def, 0, text, key, scale, false};
}
// Set by the dialog's own controls (buttons, a list, a grid), not a value row.
FilterParam Own(const char* name, P type, double lo, double hi, double def, const char* key = nullptr)
{
    // The closing true sets these parameters apart from those of the four helpers above, which
    // pass false. They have neither label id nor text, but they are still clamped, and still
    // stored when a key is given.
    return {name, type, lo, hi, def, 0, nullptr, key, 1, true};
}

// The body is written in terms of these short parameter names, so renaming one breaks the table
// rows that use it. Commas in the body must stay inside parentheses, or the preprocessor takes
// them as separators between macro arguments. The lambda captures nothing; all it needs comes in
// through the arguments.
#define FILTER_CALL(body)                                                                                            \
    [](CPaintImage& im, Bitmap* d, Bitmap* s, int x, int y, int w, int h, const double* v, BOOL a) { body; }

// The dialogs that write the image themselves, and the effects whose preview
// only repaints: the call does nothing.
void NoFilterCall(CPaintImage&, Bitmap*, Bitmap*, int, int, int, int, const double*, BOOL) {}

// ---------------------------------------------------------------- methods and parameters

// The levels: five per channel (master, red, green, blue), built into the
// filter's three tables by the call. Output levels are unbounded.
std::vector<FilterParam> LevelsParams()
{
    // The values lie channel by channel, so value k of channel c is at 5 * c + k. The gamma of
    // green (channel 2) is therefore v[11], and the whole list holds 20 values. LevelsFromValues
    // gets the array in this order.
    std::vector<FilterParam> params;
    // ClampParam needs finite limits to compare with, so a huge number stands in for no limit; the
    // output levels pass through it unchanged in practice.
    const double big = 1e300;
    for (int c = 0; c < 4; ++c) {
        params.push_back(Own("input black", P::Double, 0, 255, 0));
        params.push_back(Own("gamma", P::Double, 0.1, 10, 1));
        params.push_back(Own("input white", P::Double, 0, 255, 255));
        params.push_back(Own("output black", P::Double, -big, big, 0));
        params.push_back(Own("output white", P::Double, -big, big, 255));
    }
    return params;
}

void CallLevels(CPaintImage& im, Bitmap* d, Bitmap* s, int x, int y, int w, int h, const double* v, BOOL a)
{
    // The set owns the memory of the three tables and ptrs only points into it. It has to stay a
    // named local that lives until im.Levels returns; pointers into a temporary would dangle.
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
    // The list holds 21 values: hue at 0 to 6, lightness at 7 to 13 and saturation at 14 to 20.
    // The table row passes v, v + 7 and v + 14 to the method, so a change in the count per kind
    // must be made there too. Green's lightness, range 3, is value 10.
    std::vector<FilterParam> params;
    const struct {
        const char* name;
        double range;
        UINT label;
    } kinds[] = {{"hue", 180, IDS_HUE_LABEL},
                 {"lightness", 100, IDS_LIGHTNESS_LABEL},
                 {"saturation", 100, IDS_SATURATION_LABEL}};
    // Only range 0 of each kind gets a label and a false closing flag; the other six are marked
    // like the values from Own. None has a profile key, so these settings are not stored.
    for (const auto& k : kinds)
        for (int r = 0; r < 7; ++r)
            params.push_back({k.name, P::Int, -k.range, k.range, 0, r == 0 ? k.label : 0u, nullptr, nullptr, 1, r != 0});
    return params;
}

void CallUserFilter(CPaintImage& im, Bitmap* d, Bitmap* s, int x, int y, int w, int h, const double* v, BOOL a)
{
    // The grid is the first 25 values, row by row. UserFilterParams pushes the scale and the
    // offset right after them, at 25 and 26, and the two index constants used below have to agree
    // with that order.
    int kernel[25];
    for (int i = 0; i < 25; ++i)
        kernel[i] = I(v, i);
    im.UserFilter(d, s, x, y, w, h, kernel, I(v, kUserFilterScale), I(v, kUserFilterOffset), a);
}

std::vector<FilterParam> UserFilterParams()
{
    std::vector<FilterParam> params;
    // In the 5 x 5 grid, index 12 is the centre (row 2, column 2), 7 and 17 lie above and below
    // it, and 11 and 13 to its left and right. The default weights add up to 5 - 4 = 1, so with
    // scale 1 and offset 0 an even area keeps its brightness.
    for (int i = 0; i < 25; ++i) {
        // The 3 x 3 sharpen kernel in the middle of the grid.
        const double def = i == 12 ? 5 : (i == 7 || i == 11 || i == 13 || i == 17) ? -1 : 0;
        params.push_back(Own("weight", P::Int, -999, 999, def));
    }
    // An emptied scale field reads 0; the filter takes that as 1.
    params.push_back(Own("scale", P::Int, 0, 9999, 1));
    // The default of 0 adds nothing to the weighted sum, which goes with the default scale of 1 to
    // leave the kernel's result unshifted.
    params.push_back(Own("offset", P::Int, -9999, 9999, 0));
    return params;
}

// ---------------------------------------------------------------- layouts of the value-only dialogs

DialogForm Form(FormLayout layout, std::vector<ValueRow> rows)
{
    // Fields other than the layout and the rows keep their member defaults. SolarizeForm and
    // ColorizeForm build on this and set one more field on the form they get back.
    DialogForm form;
    form.layout = layout;
    form.rows = std::move(rows);
    return form;
}

FormLayout TwoBitmaps(FormLayout layout)
{
    // The layout came in by value, so this changes a copy and the caller can wrap a shared layout
    // such as WideForm() without altering it. The helpers below that take a ValueRow work the same
    // way and can be nested.
    layout.bTwoBitmaps = true;
    return layout;
}

ValueRow Delay(ValueRow row, int ms)
{
    // Gaussian Blur asks for 150 here, the only row that does; the others keep the default delay.
    row.nEditDelay = ms;
    return row;
}

// Hundredths on the slider, two decimals in the field.
ValueRow Hundredths(ValueRow row)
{
    row.nDecimals = 2;
    // A parameter range of 0 to 3 thus spans 0 to 300 on the slider, and a gamma of 1.0 stands at
    // position 100. The row's number of decimals and its format both show two places, so a slider
    // step is visible in the field.
    row.nSliderScale = 100;
    row.read = EditRead::Decimal;
    row.pszFormat = "%5.2f";
    return row;
}

ValueRow WithLabel(ValueRow row, CRect label)
{
    // Only the label's box moves; the field and the slider stay where the row helper put them.
    row.rcLabel = label;
    return row;
}

ValueRow Degrees(ValueRow row)
{
    // Sets the unit alone. The range still comes from the parameter, so a shade azimuth marked
    // this way runs from 0 to 100 as its table row says.
    row.nUnit = kEditUnitDegree;
    return row;
}

// The rank filters' size: typing and the slider stay within 1..10, an
// emptied field gives 0, which goes to the filter as it is (black for the
// maximum, white for the minimum).
ValueRow RankSizeRow()
{
    // The limits are set on the row because the parameters behind it are wider: the maximum
    // accepts the whole int range and the minimum accepts 0. Taking the limits from those
    // parameters would give the maximum a slider over billions of steps.
    ValueRow row = TallRow(0);
    row.nUnitTextId = IDS_PIXELS;
    row.dEditMin = 1;
    row.dEditMax = 10;
    row.nSliderMin = 1;
    row.nSliderMax = 10;
    return row;
}

ValueRow MedianRow()
{
    ValueRow row = TallRow(0);
    // Only the slider starts at 3. The parameter itself goes down to 1, so a stored size of 1 or 2
    // passes ClampParam and reaches the filter as it is.
    row.nSliderMin = 3;
    return row;
}

DialogForm SolarizeForm()
{
    // The label keeps its narrow box so that the scale's middle tick stands
    // between it and the field.
    DialogForm form = Form(TallForm(), {WithLabel(TallRow(0), CRect(30, 193, 100, 208))});
    // Turns on the scale that the narrow label box above makes room for; this is the one form here
    // that sets it.
    form.bSliderScale = true;
    return form;
}

ValueRow ColorCountRow()
{
    // The field takes 0, which counts as one colour.
    ValueRow row = TallRow(0);
    // Widens only the field. The parameter's minimum is 1, so when the dialog hands on a 0,
    // ClampParam raises it to 1 inside CallFilter and ReduceColors does not see the 0.
    row.dEditMin = 0;
    return row;
}

FormLayout GammaLayout()
{
    // Starts from the tall form and replaces just its client size, so a change to TallForm()
    // carries over to the gamma dialog's controls but not to its window size.
    FormLayout layout = TallForm();
    layout.client = CSize(254, 234);
    return layout;
}

std::vector<ValueRow> UnsharpRows()
{
    // Radius and amount are whole-number parameters shown with two decimals. A fraction does not
    // survive the way to the filter: 1.75 is cut to 1 by ClampParam at the latest. The threshold
    // row below keeps the plain settings.
    ValueRow radius = WideRow(0, 0);
    radius.nDecimals = 2;
    radius.read = EditRead::Truncate;
    ValueRow amount = WideRow(1, 1);
    amount.nDecimals = 2;
    amount.read = EditRead::Truncate;
    return {radius, amount, WideRow(2, 2)};
}

// The rows show values 0, 1 and 2. Colorize has six values, so its last three, the target levels,
// get no row; Color Emboss has exactly three.
std::vector<ValueRow> ThreeWideRows() { return {WideRow(0, 0), WideRow(1, 1), WideRow(2, 2)}; }

// The tint the colourize amounts pull towards: the foreground colour.
void ForegroundTarget(FilterValues& values)
{
    // Positions 3, 4 and 5 are the three target parameters in Colorize's table row, so the order
    // there and here must match. The list must already hold all six values, as the one from
    // DefaultValues does.
    values.at(3) = GetRValue(g_crForeground());
    values.at(4) = GetGValue(g_crForeground());
    values.at(5) = GetBValue(g_crForeground());
}

DialogForm ColorizeForm()
{
    DialogForm form = Form(WideForm(), ThreeWideRows());
    // The table defaults of the target levels are 0, so without this hook the amounts would pull
    // towards black and not towards the foreground colour.
    form.pfnOpen = ForegroundTarget;
    return form;
}

std::vector<ValueRow> MotionBlurRows()
{
    // The angle field carries " °"; its text is read without it, so a
    // refused keystroke that writes "45 °" back keeps the angle at 45.
    ValueRow angle = Degrees(WideRow(0, 0, 10, "deg."));
    // Both sliders of this dialog get a box of their own in place of the one WideRow sets. They
    // share the same left and right edges and lie 50 pixels apart, in step with the rows.
    angle.rcSlider = CRect(175, 45, 386, 60);
    ValueRow length = WideRow(1, 1, 10, "pixels");
    length.rcSlider = CRect(175, 95, 386, 110);
    return {angle, length};
}

std::vector<ValueRow> RGBShiftRows()
{
    // Three channel groups 70 pixels apart: the two fields side by side above
    // a horizontal and a vertical slider row.
    std::vector<ValueRow> rows;
    // The value order is x then y for red, green and blue, the order ChannelShift takes its
    // arguments in. Green is channel 1: y is 70, its rows use values 2 and 3, and both its fields
    // start at 80.
    for (int channel = 0; channel < 3; ++channel) {
        const int y = 70 * channel;
        ValueRow x;
        x.nParam = 2 * channel;
        x.rcLabel = CRect(175, 25 + y, 238, 40 + y);
        x.rcEdit = CRect(260, 10 + y, 310, 28 + y);
        x.rcSlider = CRect(240, 30 + y, 389, 50 + y);
        ValueRow v;
        v.nParam = 2 * channel + 1;
        v.rcLabel = CRect(175, 50 + y, 238, 65 + y);
        v.rcEdit = CRect(320, 10 + y, 370, 28 + y);
        v.rcSlider = CRect(240, 55 + y, 389, 75 + y);
        rows.push_back(x);
        rows.push_back(v);
    }
    return rows;
}

// The lowest slider of the third group ends at 75 + 140 = 215, so the two boxes at 225 clear it.
// Adding a group or widening the 70-pixel step means moving them and enlarging the client area.
FormLayout RGBShiftLayout() { return {CSize(394, 254), CRect(185, 225, 245, 245), CRect(323, 225, 383, 245)}; }

// Two rows beside the box, 10 lower, with labels right..
std::vector<ValueRow> TwoRows(int labelRight, const char* unit = nullptr)
{
    // The right edge is the caller's because label texts differ in length: the callers pass 270,
    // 280 and 288. With no unit the null pointer goes on to WideRow unchanged.
    return {WithLabel(WideRow(0, 0, 10, unit), CRect(185, 28, labelRight, 43)),
            WithLabel(WideRow(1, 1, 10, unit), CRect(185, 78, labelRight, 93))};
}

// Azimuth (in degrees) and elevation.
std::vector<ValueRow> ShadeRows(int labelRight)
{
    std::vector<ValueRow> rows = TwoRows(labelRight);
    // Only the first row, the azimuth, gets the degree unit; the elevation row stays as TwoRows
    // made it.
    rows[0] = Degrees(rows[0]);
    return rows;
}

std::vector<ValueRow> FilmGrainRows()
{
    // The boxes are set by hand here, not by a row helper. Value 0 is the detail and value 1 the
    // gamma, as in the table row. Only the gamma passes through Hundredths, since it is the
    // fractional one of the two.
    ValueRow detail;
    detail.nParam = 0;
    detail.rcLabel = CRect(185, 53, 230, 68);
    detail.rcEdit = CRect(290, 50, 330, 68);
    detail.rcSlider = CRect(165, 35, 390, 50);
    ValueRow gamma;
    gamma.nParam = 1;
    gamma.rcLabel = CRect(185, 93, 235, 108);
    gamma.rcEdit = CRect(290, 90, 330, 108);
    gamma.rcSlider = CRect(165, 85, 390, 100);
    return {detail, Hundredths(gamma)};
}

// ---------------------------------------------------------------- the table

// A row names only what it has; the rest keeps the member defaults. GCC
// before 14 warns about designated initializers that leave members out.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

std::vector<FilterDescriptor> Rows()
{
    // In a row, the order of the params list fixes the meaning of v[0], v[1] and so on in its
    // call, so inserting a parameter in the middle shifts every later index in the call and in the
    // form rows. Where a row stands matters only among rows of the same rank, because TheTable
    // sorts them. Lookups return the first match, so an id or dialog class given twice in the same
    // rank hides the later row. A row without a section keeps its values out of the profile, even
    // if a parameter had a key.
    return {
        // No dialog: the method runs at once.
        {.nID = ID_FILTER_BLUR, .nHistoryCode = UNDO_FILTER_BLUR, .kind = K::Simple, .pfnSimple = &CPaintImage::Blur},
        {.nID = ID_COLOR_DESATURATE, .nHistoryCode = UNDO_FILTER_DESATURATE,
         .kind = K::Simple, .pfnSimple = &CPaintImage::Desaturate},
        {.nID = ID_COLOR_EQUALIZE, .nHistoryCode = UNDO_FILTER_EQUALIZE,
         .kind = K::Simple, .pfnSimple = &CPaintImage::Equalize},
        {.nID = ID_COLOR_INVERT, .nHistoryCode = UNDO_FILTER_INVERT,
         .kind = K::Simple, .pfnSimple = &CPaintImage::Invert},
        {.nID = ID_FILTER_REMOVE_SCRATCHES, .nHistoryCode = UNDO_FILTER_REMOVE_SCRATCHES, .kind = K::Simple,
         .pfnSimple = &CPaintImage::RemoveScratches},
        {.nID = ID_FILTER_SOBEL, .nHistoryCode = UNDO_FILTER_SOBEL,
         .kind = K::Simple, .pfnSimple = &CPaintImage::Sobel},
        {.nID = ID_COLOR_NORMALIZE, .nHistoryCode = UNDO_FILTER_NORMALIZE,
         .kind = K::Simple, .pfnSimple = &CPaintImage::Normalize},

        // A dialog of values, then the method in apply mode.
        {.nID = ID_FILTER_GAUSSIAN_BLUR, .nHistoryCode = UNDO_FILTER_GAUSSIAN_BLUR,
         .pszDialog = "CDlgGaussianBlur", .nTitleId = IDS_GAUSSIAN_BLUR_TITLE,
         .pszSection = "Gaussian Blur",
         .params = {Int("radius", 1, 250, 5, IDS_RADIUS_LABEL, "Value")},
         .call = FILTER_CALL(im.GaussianBlur(d, s, x, y, w, h, I(v, 0), a)),
         .form = Form(TallForm(), {Delay(TallRow(0, "pixels"), 150)})},
        {.nID = ID_FILTER_UNSHARP_MASK, .nHistoryCode = UNDO_FILTER_UNSHARP_MASK,
         .pszDialog = "CDlgUnsharpMask", .nTitleId = IDS_UNSHARP_MASK_TITLE,
         .pszSection = "Unsharp Mask",
         .params = {Int("radius", 0, 250, 1, IDS_RADIUS_LABEL, "Radius", 100),
                    Int("amount", 1, 500, 5, IDS_AMOUNT_LABEL, "Amount"),
                    Int("threshold", 0, 255, 0, IDS_THRESHOLD_LABEL, "Threshold")},
         .call = FILTER_CALL(im.UnsharpMask(d, s, x, y, w, h, I(v, 0), I(v, 1), I(v, 2), a)),
         .form = Form(WideForm(), UnsharpRows())},
        {.nID = ID_COLOR_THRESHOLD, .nHistoryCode = UNDO_FILTER_THRESHOLD,
         .pszDialog = "CDlgThreshold", .nTitleId = IDS_THRESHOLD_TITLE,
         .pszSection = "Threshold",
         .params = {Int("level", 0, 255, 128, IDS_AMOUNT_LABEL, "Amount")},
         .call = FILTER_CALL(im.Threshold(d, s, x, y, w, h, I(v, 0), a)),
         .form = Form(TallForm(), {TallRow(0)})},
        // Two values with their own cut-off rule for typed text, and a reset button.
        {.nID = ID_COLOR_BRIGHTNESS_CONTRAST, .nHistoryCode = UNDO_FILTER_BRIGHTNESS_CONTRAST,
         .pszDialog = "CDlgBrightnessContrast",
         .nTitleId = IDS_BRIGHTNESS_CONTRAST_TITLE,
         .params = {Int("brightness", -100, 100, 0, IDS_BRIGHTNESS_LABEL, nullptr),
                    Int("contrast", -100, 100, 0, IDS_CONTRAST_LABEL, nullptr)},
         .call = FILTER_CALL(im.BrightnessContrast(d, s, x, y, w, h, I(v, 0), I(v, 1), a))},
        {.nID = ID_COLOR_GAMMA, .nHistoryCode = UNDO_FILTER_GAMMA, .pszDialog = "CDlgGamma",
         .nTitleId = IDS_GAMMA_TITLE,
         .params = {Dbl("gamma", 0.0, 3.0, 1.0, IDS_AMOUNT_LABEL, nullptr)},
         .call = FILTER_CALL(im.Gamma(d, s, x, y, w, h, v[0], a)),
         .form = Form(GammaLayout(), {Hundredths(TallRow(0))})},
        // The three target levels have no control: the dialog takes them from
        // the foreground colour, so preview and apply tint alike.
        {.nID = ID_FILTER_COLORIZE, .nHistoryCode = UNDO_FILTER_COLORIZE,
         .pszDialog = "CDlgColorize", .nTitleId = IDS_COLORIZE_TITLE,
         .params = {Int("red", 0, 100, 0, IDS_RED_LABEL, nullptr), Int("green", 0, 100, 50, IDS_GREEN_LABEL, nullptr),
                    Int("blue", 0, 100, 50, IDS_BLUE_LABEL, nullptr), Own("target red", P::Int, 0, 255, 0),
                    Own("target green", P::Int, 0, 255, 0), Own("target blue", P::Int, 0, 255, 0)},
         .call = FILTER_CALL(
             im.Colorize(d, s, x, y, w, h, I(v, 0), I(v, 1), I(v, 2), I(v, 3), I(v, 4), I(v, 5), a)),
         .form = ColorizeForm()},
        {.nID = ID_FILTER_CUBISM, .nHistoryCode = UNDO_FILTER_CUBISM, .pszDialog = "CDlgCubism",
         .nTitleId = IDS_CUBISM_TITLE,
         .pszSection = "Cubism",
         .params = {Int("tile size", 1, 100, 10, IDS_SIZE_LABEL, "Size")},
         .call = FILTER_CALL(im.Cubism(d, s, x, y, w, h, I(v, 0), a)),
         .form = Form(TallForm(), {TallRow(0)})},
        {.nID = ID_FILTER_GLASS_TILE, .nHistoryCode = UNDO_FILTER_GLASS_TILE,
         .pszDialog = "CDlgGlassTile", .nTitleId = IDS_GLASS_TILE,
         .pszSection = "Glass Tile",
         .params = {Int("tile width", 1, 100, 10, IDS_TILE_WIDTH_LABEL, "X"),
                    Int("tile height", 1, 100, 10, IDS_TILE_HEIGHT_LABEL, "Y")},
         .call = FILTER_CALL(im.GlassTile(d, s, x, y, w, h, I(v, 0), I(v, 1), a)),
         .form = Form(LowButtonsForm(), {WideRow(0, 0, 10, "pixels"), WideRow(1, 1, 10, "pixels")})},
        // A direction picked with two radio buttons.
        {.nID = ID_FILTER_CURTAIN, .nHistoryCode = UNDO_FILTER_CURTAIN, .pszDialog = "CDlgCurtain",
         .nTitleId = IDS_CURTAIN_TITLE,
         .params = {{"direction", P::Choice, 0, 1, 0, IDS_HORIZONTAL_DIRECTION, nullptr, nullptr, 1, false}},
         .call = FILTER_CALL(im.Curtain(d, s, x, y, w, h, I(v, 0), a))},
        // Typing a value outside a field's range says so.
        {.nID = ID_FILTER_EMBOSS, .nHistoryCode = UNDO_FILTER_EMBOSS, .pszDialog = "CDlgEmboss",
         .nTitleId = IDS_EMBOSS_TITLE,
         .pszSection = "Emboss",
         .params = {Int("angle", 0, 360, 0, IDS_ANGLE_LABEL, "Angle"),
                    Int("elevation", 0, 180, 90, IDS_ELEVATION_LABEL, "Elevation"),
                    Int("depth", 1, 100, 50, IDS_DEPTH_LABEL, "Depth")},
         .call = FILTER_CALL(im.Emboss(d, s, x, y, w, h, I(v, 0), I(v, 1), I(v, 2), a))},
        {.nID = ID_FILTER_COLOR_EMBOSS, .nHistoryCode = UNDO_FILTER_COLOR_EMBOSS,
         .pszDialog = "CDlgColorEmboss", .nTitleId = IDS_COLOR_EMBOSS_TITLE,
         .pszSection = "Color Emboss",
         .params = {Dbl("angle", 0, 360, 0, IDS_ANGLE_LABEL, "Angle", 100),
                    Dbl("elevation", 1, 180, 40, IDS_ELEVATION_LABEL, "Elevation", 100),
                    Int("depth", 1, 100, 20, IDS_DEPTH_LABEL, "Depth")},
         .call = FILTER_CALL(im.ColorEmboss(d, s, x, y, w, h, v[0], v[1], I(v, 2), a)),
         .form = Form(WideForm(), ThreeWideRows())},
        {.nID = ID_FILTER_DESPECKLE, .nHistoryCode = UNDO_FILTER_DESPECKLE,
         .pszDialog = "CDlgDeNoiser", .nTitleId = IDS_DESPECKLE_TITLE,
         .pszSection = "DeNoiser",
         .params = {IntText("amount", 0, 50, 5, "&Amount:", "Amount"),
                    IntText("maximum", 0, 100, 50, "&Max. Value:", "Max")},
         .call = FILTER_CALL(im.Despeckle(d, s, x, y, w, h, I(v, 0), I(v, 1), a)),
         .form = Form(LowButtonsForm(), {Degrees(WideRow(0, 0, 10)), WideRow(1, 1, 10)})},
        // An emptied field reaches the rank filters as 0; typing and the slider keep to 1..10.
        // The maximum takes a stored size as it is, however large or small.
        {.nID = ID_FILTER_MAXIMUM, .nHistoryCode = UNDO_FILTER_MAXIMUM, .pszDialog = "CDlgMaximum",
         .nTitleId = IDS_MAXIMUM_TITLE,
         .pszSection = "Maximum",
         .params = {Int("radius", INT_MIN, INT_MAX, 3, IDS_RADIUS_LABEL, "Value")},
         .call = FILTER_CALL(im.Maximum(d, s, x, y, w, h, I(v, 0), a)),
         .form = Form(TallForm(), {RankSizeRow()})},
        {.nID = ID_FILTER_MEDIAN, .nHistoryCode = UNDO_FILTER_MEDIAN, .pszDialog = "CDlgMedian",
         .nTitleId = IDS_MEDIAN_TITLE,
         .pszSection = "Median",
         .params = {Int("amount", 1, 10, 3, IDS_AMOUNT_LABEL, "Value")},
         .call = FILTER_CALL(im.Median(d, s, x, y, w, h, I(v, 0), a)),
         .form = Form(TallForm(), {MedianRow()})},
        {.nID = ID_FILTER_MINIMUM, .nHistoryCode = UNDO_FILTER_MINIMUM, .pszDialog = "CDlgMinimum",
         .nTitleId = IDS_MINIMUM_TITLE,
         .params = {Int("radius", 0, 10, 3, IDS_RADIUS_LABEL, nullptr)},
         .call = FILTER_CALL(im.Minimum(d, s, x, y, w, h, I(v, 0), a)),
         .form = Form(TallForm(), {RankSizeRow()})},
        {.nID = ID_COLOR_POSTERIZE, .nHistoryCode = UNDO_FILTER_POSTERIZE,
         .pszDialog = "CDlgPosterize", .nTitleId = IDS_POSTERIZE_TITLE,
         .pszSection = "Posterize",
         .params = {Int("level", 1, 255, 3, IDS_LEVEL_LABEL, "Level")},
         .call = FILTER_CALL(im.Posterize(d, s, x, y, w, h, I(v, 0), a)),
         .form = Form(TallForm(), {TallRow(0)})},
        {.nID = ID_FILTER_SOLARIZE, .nHistoryCode = UNDO_FILTER_SOLARIZE,
         .pszDialog = "CDlgSolarize", .nTitleId = IDS_SOLARIZE_TITLE,
         .pszSection = "Solarize",
         .params = {Int("threshold", 0, 127, 127, IDS_THRESHOLD_LABEL, "Threshold")},
         .call = FILTER_CALL(im.Solarize(d, s, x, y, w, h, I(v, 0), a)),
         .form = SolarizeForm()},
        {.nID = ID_COLOR_REDUCE, .nHistoryCode = UNDO_FILTER_REDUCE_COLORS,
         .pszDialog = "CDlgColorCount", .nTitleId = IDS_REDUCE_COLORS_TITLE,
         .params = {Int("colours", 1, 256, 256, IDS_COLOR_COUNT_LABEL, nullptr)},
         .call = FILTER_CALL(im.ReduceColors(d, s, x, y, w, h, I(v, 0), a)),
         .form = Form(TallForm(), {ColorCountRow()})},
        {.nID = ID_FILTER_OLD_PHOTO, .nHistoryCode = UNDO_FILTER_OLD_PHOTO,
         .pszDialog = "CDlgOldPhoto", .nTitleId = IDS_OLD_PHOTO,
         .params = {Int("intensity", 0, 100, 70, IDS_COLOR_CHANGE_LABEL, nullptr)},
         .call = FILTER_CALL(im.OldPhoto(d, s, x, y, w, h, I(v, 0), a)),
         .form = Form(TallForm(), {TallRow(0)})},
        {.nID = ID_FILTER_SHARPEN, .nHistoryCode = UNDO_FILTER_SHARPEN, .pszDialog = "CDlgSharpen",
         .nTitleId = IDS_SHARPEN_TITLE,
         .pszSection = "Sharpen",
         .params = {Int("sharpness", 1, 100, 10, IDS_AMOUNT_LABEL, "Sharpness")},
         .call = FILTER_CALL(im.Sharpen(d, s, x, y, w, h, I(v, 0), a)),
         .form = Form(TallForm(), {TallRow(0)})},
        {.nID = ID_COLOR_LEVELS, .nHistoryCode = UNDO_FILTER_LEVELS, .pszDialog = "CDlgLevels",
         .nTitleId = IDS_LEVELS_TITLE,
         .params = LevelsParams(), .call = CallLevels},
        {.nID = ID_COLOR_HUE_SATURATION, .nHistoryCode = UNDO_FILTER_HUE_SATURATION,
         .pszDialog = "CDlgHueSaturation", .nTitleId = IDS_HUE_SATURATION_TITLE,
         .params = HueSaturationParams(),
         .call = FILTER_CALL(im.HueSaturation(d, s, x, y, w, h, v, v + 7, v + 14, a))},
        // Slider order on screen is quality first; the call takes brightness
        // first. The strength follows the radio buttons (10, 40, 90).
        {.nID = ID_COLOR_CAMERA_ENHANCE, .nHistoryCode = UNDO_FILTER_CAMERA_ENHANCE,
         .kind = K::Camera, .pszDialog = "CDlgCameraEnhance",
         .nTitleId = IDS_CAMERA_ENHANCE_TITLE,
         .params = {Int("brightness", 0, 20, 7, 0, nullptr), Int("quality", 0, 50, 25, 0, nullptr),
                    Int("saturation", -255, 255, 0, 0, nullptr), Int("sharpness", 1, 60, 1, 0, nullptr),
                    Int("speck removal", 0, 50, 10, 0, nullptr), Own("strength", P::Int, 10, 90, 40)},
         .call = FILTER_CALL(
             im.CameraEnhance(d, s, x, y, w, h, I(v, 0), I(v, 1), I(v, 2), I(v, 3), I(v, 4), I(v, 5), a))},
        {.nID = ID_COLOR_CURVES, .nHistoryCode = UNDO_FILTER_CURVES, .kind = K::DialogWrites, .pszDialog = "CDlgCurves",
         .nTitleId = IDS_CURVES_TITLE, .call = NoFilterCall},
        {.nID = ID_COLOR_BALANCE, .nHistoryCode = UNDO_FILTER_COLOR_BALANCE,
         .kind = K::DialogWrites, .pszDialog = "CDlgColorBalance",
         .nTitleId = IDS_COLOR_BALANCE_TITLE, .call = NoFilterCall},
        {.nID = ID_COLOR_CORRECTION, .nHistoryCode = UNDO_FILTER_COLOR_CORRECTION, .kind = K::DialogWrites,
         .pszDialog = "CDlgColorCorrection", .nTitleId = IDS_COLOR_CORRECTION_TITLE, .call = NoFilterCall},

        // Effects. Amounts are kept in hundredths; the check box renders at once.
        {.nID = ID_FILTER_ADD_NOISE, .nHistoryCode = UNDO_FILTER_ADD_NOISE, .pszDialog = "CDlgNoise",
         .nTitleId = IDS_NOISE,
         .pszSection = "Noise",
         .params = {Dbl("red", 0, 1, 0.5, IDS_RED_LABEL, "Red", 100),
                    Dbl("green", 0, 1, 0.5, IDS_GREEN_LABEL, "Green", 100),
                    Dbl("blue", 0, 1, 0.5, IDS_BLUE_LABEL, "Blue", 100),
                    Own("independent", P::Choice, 0, 1, 1, "Flag")},
         .call = FILTER_CALL(im.AddNoise(d, s, x, y, w, h, v[0], v[1], v[2], I(v, 3), a))},
        {.nID = ID_FILTER_MOTION_BLUR, .nHistoryCode = UNDO_FILTER_MOTION_BLUR,
         .pszDialog = "CDlgMotionBlur", .nTitleId = IDS_MOTION_BLUR_TITLE,
         .pszSection = "Motion Blur",
         .params = {Int("angle", 0, 360, 45, IDS_ANGLE_LABEL, "Angle"),
                    Int("length", 0, 255, 10, IDS_LENGTH_LABEL, "Length")},
         .call = FILTER_CALL(im.MotionBlur(d, s, x, y, w, h, I(v, 0), I(v, 1), a)),
         .form = Form(LowButtonsForm(), MotionBlurRows())},
        {.nID = ID_FILTER_SPREAD, .nHistoryCode = UNDO_FILTER_SPREAD, .pszDialog = "CDlgSpread",
         .nTitleId = IDS_SPREAD_TITLE,
         .pszSection = "Spread",
         .params = {Int("horizontal", 0, 200, 20, IDS_HORIZONTAL_AMOUNT, "X"),
                    Int("vertical", 0, 200, 20, IDS_VERTICAL_AMOUNT, "Y")},
         .call = FILTER_CALL(im.Spread(d, s, x, y, w, h, I(v, 0), I(v, 1), a)),
         .form = Form(LowButtonsForm(), TwoRows(280))},
        // The amount never reaches 0 or below: the shift divides by amount + 1.
        {.nID = ID_FILTER_PIXEL_SHIFT, .nHistoryCode = UNDO_FILTER_PIXEL_SHIFT,
         .pszDialog = "CDlgShift", .nTitleId = IDS_PIXEL_SHIFT_TITLE,
         .pszSection = "Shift",
         .params = {Int("amount", 1, 200, 20, IDS_AMOUNT_LABEL, "Amount"),
                    Own("direction", P::Choice, 0, 1, 0, "Type")},
         .call = FILTER_CALL(im.PixelShift(d, s, x, y, w, h, I(v, 0), I(v, 1), a))},
        // A tile size of 0 would divide by zero: the smallest size is 1.
        {.nID = ID_FILTER_PAPER_TILE, .nHistoryCode = UNDO_FILTER_PAPER_TILE,
         .pszDialog = "CDlgPaperTile", .nTitleId = IDS_PAPER_TILE_TITLE,
         .params = {IntText("size", 1, 100, 20, "&Size:", nullptr), IntText("space", 0, 100, 25, "&Space:", nullptr)},
         .call = FILTER_CALL(im.PaperTile(d, s, x, y, w, h, I(v, 0), I(v, 1), a))},
        {.nID = ID_FILTER_CHANNEL_SHIFT, .nHistoryCode = UNDO_FILTER_CHANNEL_SHIFT,
         .pszDialog = "CDlgRGBShift", .nTitleId = IDS_CHANNEL_SHIFT_TITLE,
         .pszSection = "RGB Shift",
         .params = {Int("red x", -500, 500, 0, IDS_RED_HORIZONTAL, "RedX"),
                    Int("red y", -500, 500, 0, IDS_RED_VERTICAL, "RedY"),
                    Int("green x", -500, 500, 0, IDS_GREEN_HORIZONTAL, "GreenX"),
                    Int("green y", -500, 500, 0, IDS_GREEN_VERTICAL, "GreenY"),
                    Int("blue x", -500, 500, 0, IDS_BLUE_HORIZONTAL, "BlueX"),
                    Int("blue y", -500, 500, 0, IDS_BLUE_VERTICAL, "BlueY")},
         .call = FILTER_CALL(
             im.ChannelShift(d, s, x, y, w, h, I(v, 0), I(v, 1), I(v, 2), I(v, 3), I(v, 4), I(v, 5), a)),
         .form = Form(RGBShiftLayout(), RGBShiftRows())},
        // In the filter's order: depth, detail, pattern, gamma.
        {.nID = ID_FILTER_FIBERS, .nHistoryCode = UNDO_FILTER_FIBERS, .pszDialog = "CDlgFibers", .nTitleId = IDS_FIBERS,
         .params = {Int("depth", 0, 50, 40, IDS_DEPTH_LABEL, nullptr),
                    Int("detail", 0, 50, 20, IDS_DETAIL_LABEL, nullptr),
                    Own("mode", P::Choice, 0, 8, 1), Dbl("gamma", 0, 3, 1, IDS_BRIGHTNESS_LABEL, nullptr)},
         .call = FILTER_CALL(im.Fibers(d, s, x, y, w, h, I(v, 0), I(v, 1), I(v, 2), v[3], a))},
        {.nID = ID_FILTER_USER, .nHistoryCode = UNDO_FILTER_USER, .pszDialog = "CDlgUserFilter",
         .nTitleId = IDS_USER_FILTER_TITLE,
         .params = UserFilterParams(), .call = CallUserFilter},

        // Menu items with no method: merge and repaint only.
        {.nID = ID_FILTER_INERT_30036, .kind = K::Inert},
        {.nID = ID_FILTER_INERT_30041, .kind = K::Inert},
        {.nID = ID_FILTER_INERT_30048, .kind = K::Inert},
        {.nID = ID_FILTER_INERT_30049, .kind = K::Inert},
        {.nID = ID_FILTER_INERT_30077, .kind = K::Inert},
        {.nID = ID_FILTER_INERT_30106, .kind = K::Inert},
        {.nID = ID_FILTER_INERT_30107, .kind = K::Inert},
        {.nID = ID_FILTER_INERT_30111, .kind = K::Inert},
        {.nID = ID_FILTER_INERT_30113, .kind = K::Inert},
        {.nID = ID_FILTER_INERT_30114, .kind = K::Inert},
        {.nID = ID_FILTER_INERT_30115, .kind = K::Inert},
        {.nID = ID_FILTER_INERT_30117, .kind = K::Inert},
        {.nID = ID_FILTER_INERT_30118, .kind = K::Inert},

        // The colour form of the shade filter; no command opens it.
        {.pszDialog = "CDlgColorShade", .nTitleId = IDS_COLOR_SHADE_TITLE, .pszSection = "Color Shade",
         .params = {Int("azimuth", 0, 100, 20, IDS_ANGLE_LABEL, "Azimuth"),
                    Int("elevation", 0, 100, 30, IDS_ELEVATION_LABEL, "Elevation")},
         .call = FILTER_CALL(im.Shade(d, s, x, y, w, h, I(v, 0), I(v, 1), 1, a)),
         .form = Form(LowButtonsForm(), ShadeRows(270))},

        // Effect dialogs no command opens; their previews show the image.
        // Bump map angle and elevation are kept in whole degrees.
        {.kind = K::Unopened, .pszDialog = "CDlgBumpMap", .nTitleId = IDS_BUMP_MAP_TITLE, .pszSection = "Bumpmap",
         .params = {Int("ambient", 0, 256, 140, IDS_ELEVATION_LABEL, "Ambient"),
                    Dbl("angle", 0, 360, 135, IDS_ANGLE_LABEL, "Angle"),
                    Int("depth", 1, 64, 7, IDS_DEPTH_LABEL, "Depth"),
                    Dbl("elevation", 1, 90, 15, IDS_BUMP_ELEVATION_LABEL, "Elevation")},
         .call = FILTER_CALL(im.BumpMap(d, s, x, y, w, h, I(v, 0), v[1], I(v, 2), v[3], 1, 1, 0, a))},
        {.kind = K::Unopened, .pszDialog = "CDlgDeInterlace", .nTitleId = IDS_DEINTERLACE_TITLE,
         .pszSection = "Deinterlace",
         .params = {Own("type", P::Choice, 0, 1, 0, "Type")},
         .call = FILTER_CALL((void)s; im.DeInterlace(d, x, y, w, h, I(v, 0), a))},
        {.kind = K::Unopened, .pszDialog = "CDlgFilmGrain", .nTitleId = IDS_FILM_GRAIN_TITLE,
         .params = {IntText("detail", 0, 50, 20, "D&etail:", nullptr), DblText("gamma", 0, 3, 1, "&Gamma:", nullptr)},
         .call = NoFilterCall, .form = Form(TwoBitmaps(WideForm()), FilmGrainRows())},
        {.kind = K::Unopened, .pszDialog = "CDlgOldPhotoIntensity", .nTitleId = IDS_OLD_PHOTO,
         .params = {IntText("intensity", 0, 100, 70, "&Intensity:", nullptr)},
         .call = NoFilterCall, .form = Form(TwoBitmaps(TallForm()), {TallRow(0)})},
        // Angles in hundredths of a degree. The dialog renders with its own
        // routine, only when Apply is pressed.
        {.kind = K::Unopened, .pszDialog = "CDlgTextureFill", .pszSection = "Texture Fill",
         .params = {IntText("ambient", 0, 256, 30, "A&mbient:", "Ambient"),
                    DblText("azimuth", 0, 360, 135, "Angle:", "Azimuth", 100),
                    IntText("depth", 1, 64, 10, "&Depth:", "Depth"),
                    DblText("elevation", 1, 90, 55, "&Elevation:", "Elevation", 100),
                    IntText("resize", 50, 200, 100, "&Resize:", "Resize")},
         .call = NoFilterCall},
        // Intensity 0 lies below the field's range; the thumb at the far left gives it.
        {.kind = K::Unopened, .pszDialog = "CDlgOilify",
         .params = {IntText("intensity", 0, 10, 3, "&Intensity:", nullptr)},
         .call = FILTER_CALL((void)s; im.Oilify(d, x, y, w, h, I(v, 0), a))},
        {.kind = K::Unopened, .pszDialog = "CDlgPixelate", .nTitleId = IDS_PIXELATE_TITLE, .pszSection = "Pixelate",
         .params = {IntText("width", 1, 100, 10, "Size of &X:", "Width"),
                    IntText("height", 1, 100, 10, "Size of &Y:", "Height")},
         .call = FILTER_CALL((void)s; im.Pixelize(d, x, y, w, h, I(v, 0), I(v, 1), a)),
         .form = Form(TwoBitmaps(LowButtonsForm()), TwoRows(288, "pixels"))},
        // Grey relief (colour flag 0).
        {.kind = K::Unopened, .pszDialog = "CDlgShade", .nTitleId = IDS_SHADE_TITLE, .pszSection = "Shade",
         .params = {IntText("azimuth", 0, 100, 20, "&Azimuth:", "Azimuth"),
                    IntText("elevation", 0, 100, 30, "&Elevation:", "Elevation")},
         .call = FILTER_CALL(im.Shade(d, s, x, y, w, h, I(v, 0), I(v, 1), 0, a)),
         .form = Form(LowButtonsForm(), ShadeRows(288))},
        {.kind = K::Unopened, .pszDialog = "CDlgSmooth", .nTitleId = IDS_SMOOTH_TITLE, .pszSection = "Smooth",
         .params = {Int("intensity", 0, 20, 7, IDS_INTENSITY_LABEL, "Intensity")},
         .call = FILTER_CALL((void)s; im.Smooth(d, x, y, w, h, I(v, 0), a)),
         .form = Form(TwoBitmaps(TallForm()), {TallRow(0)})},
    };
}

#pragma GCC diagnostic pop

#undef FILTER_CALL

// Where a row stands in the table: the dialog commands, the commands without
// a dialog, the inert ones, then the dialogs no command opens.
int Rank(const FilterDescriptor& d)
{
    // This test has to come first: the unopened rows name no command id either, and the next test
    // would put them in rank 3.
    if (d.kind == K::Unopened)
        return 4;
    // Catches a row without an id that is not marked Unopened, which is the colour form of the
    // shade filter. It belongs neither to the commands nor to the unopened dialogs, and is reached
    // through the full table.
    if (d.nID == 0)
        return 3;
    switch (d.kind) {
    case K::Simple: return 1;
    case K::Inert: return 2;
    // Every other kind with an id counts as a dialog command, including Camera and DialogWrites. A
    // newly added kind lands here too unless it gets its own case.
    default: return 0;
    }
}

// The rows stay sorted by rank and ends describes that order, so the two are only valid together.
// Adding a rank means enlarging the array, the loop that fills it and the numbers passed to Ranks.
struct Table {
    std::vector<FilterDescriptor> rows;
    // If rank 0 had 34 rows and rank 1 had 7, ends[0] would be 34 and ends[1] would be 41. Each
    // rank begins where the one before it ends.
    std::size_t ends[5] = {}; // one past the last row of each rank
};

const Table& TheTable()
{
    // The language runs this initializer once, even if several threads arrive together. The rows
    // are not changed afterwards, so spans and descriptor pointers taken from the table stay good
    // while the program runs, and callers need not copy them.
    static const Table table = [] {
        Table t;
        t.rows = Rows();
        // The stable sort keeps the written order within a rank. A plain sort could shuffle rows
        // of equal rank and change the order in which the spans list them.
        std::stable_sort(t.rows.begin(), t.rows.end(),
                         [](const FilterDescriptor& a, const FilterDescriptor& b) { return Rank(a) < Rank(b); });
        // As the rows are sorted, the number of rows with this rank or a lower one is also the
        // index just past the rank. A rank with no rows gets the same end as the one before it and
        // so gives an empty span.
        for (int rank = 0; rank < 5; ++rank)
            t.ends[rank] = static_cast<std::size_t>(
                std::count_if(t.rows.begin(), t.rows.end(), [&](const FilterDescriptor& d) { return Rank(d) <= rank; }));
        return t;
    }();
    return table;
}

// Built as the program starts: a command looked up while memory runs short
// must not be the first to allocate the table.
[[maybe_unused]] const bool kTableBuilt = (TheTable(), true);

// Both bounds are inclusive and must satisfy 0 <= first <= last <= 4; they index the array without
// a check.
std::span<const FilterDescriptor> Ranks(int first, int last)
{
    const Table& t = TheTable();
    // Rank 0 has no predecessor to read an end from, so it starts at 0. Ranks(4, 4) starts at
    // ends[3] and has ends[4] - ends[3] rows, while Ranks(0, 2) starts at 0 and has ends[2] rows.
    const std::size_t begin = first == 0 ? 0 : t.ends[first - 1];
    return std::span<const FilterDescriptor>(t.rows).subspan(begin, t.ends[last] - begin);
}

// The pointer returned leads into the span's own storage, which for the callers here is the static
// table. A null result means the id is not in the ranks searched, though it may well be in others.
const FilterDescriptor* FindIn(std::span<const FilterDescriptor> rows, UINT nID)
{
    for (const FilterDescriptor& desc : rows)
        if (desc.nID == nID)
            return &desc;
    return nullptr;
}

const FilterDescriptor* FindByDialog(std::span<const FilterDescriptor> rows, std::string_view dialogClass)
{
    // The null test must stay in front: rows without a dialog have no class name, and comparing a
    // string_view with a null pointer would read through it.
    for (const FilterDescriptor& desc : rows)
        if (desc.pszDialog != nullptr && dialogClass == desc.pszDialog)
            return &desc;
    return nullptr;
}

} // namespace

// The full table is the only one of these four spans that contains the rank 3 row.
std::span<const FilterDescriptor> FilterTable() { return TheTable().rows; }
std::span<const FilterDescriptor> FilterCommandTable() { return Ranks(0, 2); }
// Rank 0 alone, so the Simple and Inert commands are left out, but the dialogs that write the
// image themselves are in. Their call does nothing, so a loop over this span may call them without
// effect on the pixels.
std::span<const FilterDescriptor> FilterDescriptors() { return Ranks(0, 0); }
std::span<const FilterDescriptor> UnopenedFilterDescriptors() { return Ranks(4, 4); }

// Id 0 means that a row has no command, so it is answered with null before the search. The range
// covers Simple and Inert rows too, which is why RunSimpleFilterCommand uses this function and not
// the next one.
const FilterDescriptor* FindFilterCommand(UINT nID) { return nID ? FindIn(FilterCommandTable(), nID) : nullptr; }

// Returns null for an id that exists but has no dialog, such as ID_FILTER_BLUR; the function above
// finds that one.
const FilterDescriptor* FindFilterDescriptor(UINT nID) { return nID ? FindIn(FilterDescriptors(), nID) : nullptr; }

const FilterDescriptor* FindDialogDescriptor(std::string_view dialogClass)
{
    // Searches all ranks, so it finds the dialogs with a command, the colour shade form and the
    // unopened dialogs alike.
    return FindByDialog(FilterTable(), dialogClass);
}

const FilterDescriptor* FindUnopenedFilterDescriptor(std::string_view dialogClass)
{
    // A class that has a command gives null here: "CDlgGamma" is found by FindDialogDescriptor but
    // not by this search.
    return FindByDialog(UnopenedFilterDescriptors(), dialogClass);
}

double ClampParam(const FilterParam& param, double value)
{
    // NaN compares false with both limits and would slip through the two tests below, and
    // converting it to int later is undefined. It becomes the minimum.
    if (std::isnan(value))
        return param.dMin;
    // The limits are applied before the fraction is cut. A value far outside the int range is
    // therefore already back within the parameter's limits when a call casts it.
    if (value < param.dMin)
        value = param.dMin;
    if (value > param.dMax)
        value = param.dMax;
    // Truncation goes towards zero, so 2.7 becomes 2 and -2.7 becomes -2. The whole-number and
    // choice parameters have whole limits, so cutting a clamped value cannot take it out of range
    // again.
    return param.type == ParamType::Double ? value : std::trunc(value);
}

FilterValues DefaultValues(const FilterDescriptor& desc)
{
    // The result has one value for each parameter, in table order, which is the shape the reading,
    // the form rows and CallFilter index into. A row without parameters gives an empty list.
    FilterValues values;
    for (const FilterParam& p : desc.params)
        values.push_back(p.dDefault);
    return values;
}

FilterValues ReadFilterValues(const FilterDescriptor& desc, Profile& profile)
{
    FilterValues values = DefaultValues(desc);
    // Without a section nothing is looked up, and the defaults filled in above are the answer.
    if (desc.pszSection == nullptr)
        return values;
    for (std::size_t i = 0; i < desc.params.size(); ++i) {
        const FilterParam& p = desc.params[i];
        // A parameter without a key keeps its default even when its neighbours are stored.
        if (p.pszProfileKey == nullptr)
            continue;
        // A scale of 0 or below counts as 1, which keeps the divisions below from dividing by
        // zero. WriteFilterValues uses the same rule; the two have to agree, or values would
        // change from one session to the next.
        const int scale = p.nProfileScale > 0 ? p.nProfileScale : 1;
        // The default is passed scaled, because the result is divided by the scale either way. For
        // a noise amount of 0.5 with scale 100 a missing entry gives 50, which turns back into
        // 0.5.
        const int stored =
            profile.GetProfileInt(desc.pszSection, p.pszProfileKey, static_cast<int>(p.dDefault * scale));
        // Whole-number values read back truncated (a stored radius 150 is 1).
        const double value = p.type == ParamType::Double ? static_cast<double>(stored) / scale : stored / scale;
        // The profile may hold any integer, so the limits are applied here and not left to the
        // dialog. A stored blur radius of 9999 comes back as 250. The maximum's size has the whole
        // int range as its limits and passes as it is.
        values[i] = ClampParam(p, value);
    }
    return values;
}

void WriteFilterValues(const FilterDescriptor& desc, const FilterValues& values, Profile& profile)
{
    // Mirrors the reading: a row with no section writes nothing, so its dialog starts from the
    // defaults the next time.
    if (desc.pszSection == nullptr)
        return;
    // Stops at the shorter of the two lists, so a value list that is too short leaves the
    // remaining entries in the profile untouched.
    for (std::size_t i = 0; i < desc.params.size() && i < values.size(); ++i) {
        const FilterParam& p = desc.params[i];
        if (p.pszProfileKey == nullptr)
            continue;
        const int scale = p.nProfileScale > 0 ? p.nProfileScale : 1;
        // The inverse of the reading: a radius of 7 with scale 100 is written as 700 and read back
        // as 700 / 100 = 7. The values are not clamped here; ReadFilterValues does that when they
        // come back.
        profile.WriteProfileInt(desc.pszSection, p.pszProfileKey, static_cast<int>(values[i] * scale));
    }
}

void CallFilter(const FilterDescriptor& desc, CPaintImage& image, Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY,
                int nWidth, int nHeight, const FilterValues& values, BOOL bApply, const FilterFunction& call)
{
    // Never hand a filter a value outside what its dialog can set.
    FilterValues v(desc.params.size());
    // The filter gets exactly as many values as the row has parameters. Missing ones take their
    // default and surplus ones are dropped, so the fixed indices in the calls stay inside the
    // array even for a short list.
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = ClampParam(desc.params[i], i < values.size() ? values[i] : desc.params[i].dDefault);
    // A call passed in takes the place of the row's own and gets the same clamped values. Without
    // one the row must have a call of its own; the Simple and Inert rows set none. The value array
    // lives only until this function returns, so a filter must not keep the pointer.
    if (call)
        call(image, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, v.data(), bApply);
    else
        desc.call(image, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, v.data(), bApply);
}

void ApplyDialogFilter(CPaintImage& image, const FilterDescriptor& desc, const FilterValues& values,
                       Bitmap& preview, Bitmap& source, const RecordUndoFn& recordUndo, const FilterFunction& call)
{
    // The undo step comes before the filter runs, while the image still holds the old pixels. If
    // the recorder throws, nothing has been changed yet, and the exception goes on to the caller.
    if (recordUndo)
        recordUndo(image, desc.nHistoryCode);
    // The filter runs over the whole preview bitmap from (0, 0), in apply mode. The bitmap sizes
    // are not compared here, so the caller has to pass a preview and a source that belong
    // together.
    CallFilter(desc, image, &preview, &source, 0, 0, preview.GetWidth(), preview.GetHeight(), values, TRUE,
               call);
    // Has to follow the call: the merge takes the displayed bitmap as the result when there is no
    // floating selection, and otherwise rebuilds the selection's area from the floating bitmap and
    // its mask.
    MergeFloatingResult(image);
}

} // namespace filters
