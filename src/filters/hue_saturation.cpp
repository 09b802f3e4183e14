// Hue/saturation: every pixel goes to hue, lightness and saturation on a
// 0..255 scale, through the transfer tables of its hue range, and back.
#include <algorithm>
#include <cmath>

#include "filters/filter_support.h"
#include "filters/filter_tables.h"
#include "image/color_models.h"
#include "image/paint_image.h"


namespace {

// The shared conversions, with the result kept in 0..255 when the tables
// have pushed lightness or saturation to their limits.
void ToHsl(int& r, int& g, int& b) { RgbToHsl(&r, &g, &b); }

void ToRgb(int& h, int& l, int& s)
{
    HslToRgb(&h, &l, &s);
    h = std::clamp(h, 0, 255);
    l = std::clamp(l, 0, 255);
    s = std::clamp(s, 0, 255);
}

int HueRange(int h)
{
    if (h < 43)
        return 0;
    if (h < 85)
        return 1;
    if (h < 128)
        return 2;
    if (h < 171)
        return 3;
    if (h < 213)
        return 4;
    return 5;
}

// The sum of the master and the range value, limited so that its conversion
// to int is defined; values from a dialog lie well inside.
double Adjustment(const double* values, int range)
{
    if (values == nullptr)
        return 0.0;
    const double v = values[0] + values[range + 1];
    return std::isnan(v) ? 0.0 : std::clamp(v, -10000.0, 10000.0);
}

} // namespace

void CPaintImage::BuildHueSaturationTables(const double* pdHue, const double* pdLightness,
                                           const double* pdSaturation, HueSaturationTables& t)
{
    for (int r = 0; r < 6; ++r) {
        const int hv = static_cast<int>(Adjustment(pdHue, r) * 255.0 / 360.0);
        const int lv = std::clamp(static_cast<int>(Adjustment(pdLightness, r) * 127.0 / 100.0), -255, 255);
        const int sv = std::clamp(static_cast<int>(Adjustment(pdSaturation, r) * 255.0 / 100.0), -255, 255);
        for (int i = 0; i < 256; ++i) {
            // The hue circle wraps by 255, not 256.
            int s = i + hv;
            if (s < 0)
                s += 255 * ((-s + 254) / 255);
            else if (s > 255)
                s -= 255 * ((s - 1) / 255);
            t.nHueTable[r][i] = s;
            t.nLightnessTable[r][i] = lv < 0 ? i * (255 + lv) / 255 : i + (255 - i) * lv / 255;
            t.nSaturationTable[r][i] = std::clamp(i * (255 + sv) / 255, 0, 255);
        }
    }
}

void CPaintImage::HueSaturation(Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                                const double* pdHue, const double* pdLightness, const double* pdSaturation,
                                BOOL bApply)
{
    const auto pass = filters::BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply,
                                               filters::ApplyInput::Display);
    if (pass.IsEmpty())
        return;
    HueSaturationTables tables;
    BuildHueSaturationTables(pdHue, pdLightness, pdSaturation, tables);
    filters::ApplyRowMapper(pass, [&tables](BYTE* row, int n) {
        for (int j = 0; j < n; ++j, row += 3) {
            int a = row[2];
            int b = row[1];
            int c = row[0];
            ToHsl(a, b, c);
            const int range = HueRange(a);
            a = tables.nHueTable[range][a];
            b = tables.nLightnessTable[range][b];
            c = tables.nSaturationTable[range][c];
            ToRgb(a, b, c);
            row[0] = static_cast<BYTE>(c);
            row[1] = static_cast<BYTE>(b);
            row[2] = static_cast<BYTE>(a);
        }
    });
}
