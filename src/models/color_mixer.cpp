/*
 * Keeps the two paint colours in step with their palette-matched copies, reads colour edits, and
 * builds the mixer's pictures and pattern. The colours live in globals; the functions that change
 * them also refresh the matched copies through MixerPaletteMatch while the image is indexed. The
 * picture builders fill a caller's Bitmap from the size alone and return false when it cannot be
 * made. SetPatternFromBitmap replaces the pattern in the state it is given.
 */
#include "models/color_mixer.h"

#include <cstring>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "image/global_colors.h"
#include "image/paint_image.h"
#include "models/color_mixer_state.h"
#include "platform/bitmap.h"

int ColorEchoValue(std::string_view text, int limit)
{
    // With limit 255, "128" stays 128, but "300" is over and reads as 30. The text is copied
    // because atoi needs a terminating zero, which a view may lack; empty text gives 0.
    if (text.size() < 3)
        return std::atoi(std::string(text).c_str());
    const int three = std::atoi(std::string(text.substr(0, 3)).c_str());
    if (three <= limit)
        return three;
    return std::atoi(std::string(text.substr(0, 2)).c_str());
}

bool MixerPaletteImage() { return g_nImageColors() <= 256; }

COLORREF MixerPaletteMatch(COLORREF c)
{
    // A palette image whose table is missing matches nothing.
    if (!MixerPaletteImage() || !g_pImagePalette())
        return c;
    return NearestPaletteColor(g_pImagePalette(), int(g_nImageColors()), c);
}

COLORREF EditedColor() { return g_nColorTarget() ? g_crBackground() : g_crForeground(); }

// With more than 256 colours the matched copy keeps its old value, so it is only meaningful while
// MixerPaletteImage() holds.
void SetForegroundMatched(COLORREF c)
{
    g_crForeground() = c;
    if (MixerPaletteImage())
        g_crForegroundMatched() = MixerPaletteMatch(c);
}

void SetBackgroundMatched(COLORREF c)
{
    g_crBackground() = c;
    if (MixerPaletteImage())
        g_crBackgroundMatched() = MixerPaletteMatch(c);
}

void RefreshBothMatched()
{
    if (!MixerPaletteImage())
        return;
    g_crForegroundMatched() = MixerPaletteMatch(g_crForeground());
    g_crBackgroundMatched() = MixerPaletteMatch(g_crBackground());
}

void SwapPaintColors()
{
    // Only the raw colours are swapped; the matched copies are worked out anew from them.
    std::swap(g_crForeground(), g_crBackground());
    RefreshBothMatched();
}

void ResetPaintColors()
{
    g_crForeground() = RGB(0, 0, 0);
    g_crBackground() = RGB(255, 255, 255);
    RefreshBothMatched();
}

bool BuildHueField(Bitmap& out, int pageWidth, int pageHeight)
{
    return BuildHueFieldSized(out, pageWidth - 49, pageHeight - 3);
}

bool BuildHueFieldSized(Bitmap& out, int wf, int hf)
{
    if (wf < 1 || hf < 1) {
        out.Free();
        return false;
    }
    if (out.Create(wf, hf, 24) != BITMAP_SUCCESS)
        return false;
    const int half = hf / 2;
    // One row has no lower half and no steps: it is the white top row.
    const float step = half > 0 ? 1.0f / float(half) : 0.0f;
    for (int x = 0; x < wf; ++x) {
        float h = float(360.0 - double(wf - x) * 360.0 / double(wf));
        // The cap of 359 keeps sector within 0..5. In a field 360 wide, column 90 has hue 90, so s
        // = 1.5, sector = 1 and f = 127, and the pure colour is (128, 255, 0).
        h = std::clamp(h, 0.0f, 359.0f);
        const float s = h / 60.0f;
        const int sector = int(s);
        const int f = int((s - float(sector)) * 255.0f);
        // The pure colour and, per channel, how it is made: 0 full, 1 zero,
        // 2 carries f, 3 carries 255 - f.
        int pure[3];
        int kind[3];
        switch (sector) {
        case 0: pure[0] = 255; pure[1] = f; pure[2] = 0; kind[0] = 0; kind[1] = 2; kind[2] = 1; break;
        case 1: pure[0] = 255 - f; pure[1] = 255; pure[2] = 0; kind[0] = 3; kind[1] = 0; kind[2] = 1; break;
        case 2: pure[0] = 0; pure[1] = 255; pure[2] = f; kind[0] = 1; kind[1] = 0; kind[2] = 2; break;
        case 3: pure[0] = 0; pure[1] = 255 - f; pure[2] = 255; kind[0] = 1; kind[1] = 3; kind[2] = 0; break;
        case 4: pure[0] = f; pure[1] = 0; pure[2] = 255; kind[0] = 2; kind[1] = 1; kind[2] = 0; break;
        default: pure[0] = 255; pure[1] = 0; pure[2] = 255 - f; kind[0] = 0; kind[1] = 1; kind[2] = 3; break;
        }
        // v grows from 0 in the top row to about 1 at row half, taking each channel in a straight
        // line from 255 to its pure value.
        float v = 0.0f;
        for (int y = 0; y <= half && y < hf; ++y) {
            int c[3];
            for (int k = 0; k < 3; ++k) {
                switch (kind[k]) {
                case 0: c[k] = 255; break;
                case 1: c[k] = int(255.0f * (1.0f - v)); break;
                case 2: c[k] = int(255.0f - float(255 - f) * v); break;
                default: c[k] = int(255.0f - float(f) * v); break;
                }
            }
            out.PutPixelColor(y, x, RGB(c[0], c[1], c[2]));
            v += step;
        }
        // Filled from the bottom up, with t stepped before use, so the last row is one step above
        // black. With 100 rows, row 99 gets 0.02 of the pure colour and row 51 gets 0.98.
        float t = 0.0f;
        for (int y = hf - 1; y > half; --y) {
            t += step;
            out.PutPixelColor(y, x, RGB(int(float(pure[0]) * t), int(float(pure[1]) * t), int(float(pure[2]) * t)));
        }
    }
    return true;
}

bool BuildRatioRamp(Bitmap& out, int w, int h)
{
    if (w < 1 || h < 1) {
        out.Free();
        return false;
    }
    if (out.Create(w, h, 24) != BITMAP_SUCCESS)
        return false;
    std::vector<BYTE> row(std::size_t(w) * 3);
    for (int x = 0; x < w; ++x) {
        // Dividing by w, not w - 1, keeps the last column short of white: for w = 100 it is 99 x
        // 255 / 100 = 252.
        const BYTE g = BYTE(x * 255 / w);
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = g;
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(out.RowPtr(y), row.data(), row.size());
    return true;
}

std::string DefaultPatternFile(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return {};
    std::vector<std::string> bitmaps;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const auto dot = name.rfind('.');
        std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (ext == "bmp" && entry.is_regular_file(ec))
            bitmaps.push_back(entry.path().string());
    }
    if (bitmaps.empty())
        return {};
    // A directory is listed in no set order, so the smallest path is picked. Bytes are compared,
    // which puts "B.bmp" before "a.bmp".
    return *std::min_element(bitmaps.begin(), bitmaps.end());
}

void SetPatternFromBitmap(ColorMixerState& state, const Bitmap& bmp)
{
    // Another depth counts as empty, since the copy below reads three bytes a pixel.
    const int w = bmp.GetBitsPerPixel() == 24 ? bmp.GetWidth() : 0;
    const int h = bmp.GetBitsPerPixel() == 24 ? bmp.GetHeight() : 0;
    if (w <= 0 || h <= 0) {
        state.m_pPattern.reset();
        state.m_nPatternWidth = state.m_nPatternHeight = 0;
        return;
    }
    auto rgb = std::make_shared<std::vector<BYTE>>(std::size_t(w) * std::size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
        const BYTE* src = bmp.RowPtr(y);
        BYTE* dst = rgb->data() + std::size_t(y) * std::size_t(w) * 3;
        for (int x = 0; x < w; ++x) {
            // The bitmap holds blue first and the pattern red first, so the outer bytes trade
            // places.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    // A new buffer, never changed in place: strokes under way keep theirs.
    state.m_pPattern = std::move(rgb);
    state.m_nPatternWidth = w;
    state.m_nPatternHeight = h;
}
