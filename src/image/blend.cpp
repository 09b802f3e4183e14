/*
 * Blends a w x h layer block with the area of a base image that starts at (x, y), and writes the
 * block to out. The base has three bytes per pixel, layer and out have b, and no rows are padded.
 * Modes that treat channels separately run through ChannelLoop, those that need a colour model
 * through PixelLoop, and dissolve has its own seeded loops. BlendByMode picks the function for a
 * mode number. A fourth byte is copied from the layer, except in dissolve, which thins it out.
 */
#include "image/blend.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "image/color_models.h"
#include "platform/parallel_rows.h"
#include "platform/random.h"
#include "platform/clamp_byte.h"

namespace {

// One loop for the per-channel modes; op is inlined into it.
template <class Op>
void ChannelLoop(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int w, int h, int x, int y, int b, Op op)
{
    // A missing buffer or an empty block leaves out as it was.
    if (!base || !layer || !out || w <= 0 || h <= 0)
        return;
    const std::size_t baseStride = std::size_t(baseWidth) * 3;
    const std::size_t stride = std::size_t(w) * b;
    // Rows are independent: on all cores.
    ParallelRows(h, std::int64_t(stride) * 2, [&](int r0, int r1) {
        // This runs for several row ranges at once, so op must not change shared state.
        for (int r = r0; r < r1; ++r) {
            // Only the base is offset by (x, y); layer and out begin at their own first pixel. The
            // caller has to keep the block inside the base.
            const BYTE* a = base + std::size_t(y + r) * baseStride + std::size_t(x) * 3;
            const BYTE* l = layer + std::size_t(r) * stride;
            BYTE* o = out + std::size_t(r) * stride;
            if (b == 4) {
                for (int c = 0; c < w; ++c, a += 3, l += 4, o += 4) {
                    o[0] = op(a[0], l[0]);
                    o[1] = op(a[1], l[1]);
                    o[2] = op(a[2], l[2]);
                    // The layer's fourth byte passes through unblended.
                    o[3] = l[3];
                }
            } else {
                for (int c = 0; c < w; ++c, a += 3, l += 3, o += 3) {
                    o[0] = op(a[0], l[0]);
                    o[1] = op(a[1], l[1]);
                    o[2] = op(a[2], l[2]);
                }
            }
        }
    });
}

// The hue-based loops hand the three bytes in storage order to the colour
// conversions as their first, second and third channel.
template <class Op>
void PixelLoop(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int w, int h, int x, int y, int b, Op op)
{
    if (!base || !layer || !out || w <= 0 || h <= 0)
        return;
    const std::size_t baseStride = std::size_t(baseWidth) * 3;
    const std::size_t stride = std::size_t(w) * b;
    // The colour conversions are slow per pixel and rows are independent.
    ParallelRows(h, std::int64_t(w) * 64, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            const BYTE* a = base + std::size_t(y + r) * baseStride + std::size_t(x) * 3;
            const BYTE* l = layer + std::size_t(r) * stride;
            BYTE* o = out + std::size_t(r) * stride;
            for (int c = 0; c < w; ++c, a += 3, l += b, o += b) {
                // op sees the whole pixel, because hue and saturation depend on all three
                // channels. It writes only the first three bytes of o.
                op(a, l, o);
                if (b == 4)
                    o[3] = l[3];
            }
        }
    });
}

// The dissolve pattern: a fixed shuffled table of row seeds.
struct DissolveTable {
    // One seed per row; the pattern repeats after 4096 rows.
    std::array<std::uint32_t, 4096> seeds{};
    DissolveTable()
    {
        // The constant seed gives the same table in every run, so a dissolved layer keeps its
        // speckles when it is drawn again.
        RandomGenerator rng(314159265u);
        for (auto& s : seeds)
            s = static_cast<std::uint32_t>(rng.Next());
        for (int i = 0; i < 4096; ++i) {
            // A Fisher-Yates shuffle: entry i changes places with one of those not yet settled.
            // The divisor shrinks from 4096 to 1 and never reaches 0.
            const int j = i + rng.Next() % (4096 - i);
            std::swap(seeds[i], seeds[j]);
        }
    }
};

const DissolveTable& Dissolve()
{
    // Built on the first call and only read afterwards; both dissolve functions share it.
    static const DissolveTable table;
    return table;
}

} // namespace

void BlendDarken(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int, int w, int h, int x, int y, int b)
{
    ChannelLoop(base, layer, out, baseWidth, w, h, x, y, b, [](int a, int l) { return static_cast<BYTE>(std::min(a, l)); });
}

void BlendLighten(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int, int w, int h, int x, int y, int b)
{
    ChannelLoop(base, layer, out, baseWidth, w, h, x, y, b, [](int a, int l) { return static_cast<BYTE>(std::max(a, l)); });
}

void BlendMultiply(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int, int w, int h, int x, int y, int b)
{
    ChannelLoop(base, layer, out, baseWidth, w, h, x, y, b, [](int a, int l) { return static_cast<BYTE>(INT_MULT(a, l)); });
}

void BlendDivide(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int, int w, int h, int x, int y, int b)
{
    ChannelLoop(base, layer, out, baseWidth, w, h, x, y, b, [](unsigned a, unsigned l) {
        // The + 1 rules out division by zero and makes a layer value of 255 neutral: a * 256 / 256
        // is a. Base 100 over layer 127 gives 25600 / 128 = 200. Layer 0 turns every base value
        // but 0 into 255.
        return static_cast<BYTE>(std::min(255u, (a * 256u) / (l + 1u)));
    });
}

void BlendScreen(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int, int w, int h, int x, int y, int b)
{
    // Multiplies the inverted values and inverts the result, the counterpart of BlendMultiply.
    ChannelLoop(base, layer, out, baseWidth, w, h, x, y, b,
                [](int a, int l) { return static_cast<BYTE>(255 - INT_MULT(255 - a, 255 - l)); });
}

void BlendOverlay(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int, int w, int h, int x, int y, int b)
{
    // 2 * l goes up to 510, beyond a byte, so the result is clamped before it is stored.
    ChannelLoop(base, layer, out, baseWidth, w, h, x, y, b,
                [](int a, int l) { return ClampToByte(INT_MULT(a, a + INT_MULT(2 * l, 255 - a))); });
}

void BlendDifference(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int, int w, int h, int x, int y, int b)
{
    // The order of base and layer does not matter, and equal values give 0.
    ChannelLoop(base, layer, out, baseWidth, w, h, x, y, b, [](int a, int l) { return static_cast<BYTE>(std::abs(a - l)); });
}

void BlendAddition(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int, int w, int h, int x, int y, int b)
{
    // The saturated sums, looked up per channel.
    static const auto table = [] {
        // Indexed by a * 256 + l: base 200 and layer 100 read entry 51300, which holds 255. It is
        // filled once, on the first call.
        std::array<BYTE, 256 * 256> t{};
        for (int a = 0; a < 256; ++a)
            for (int l = 0; l < 256; ++l)
                t[a * 256 + l] = static_cast<BYTE>(std::min(255, a + l));
        return t;
    }();
    const BYTE* t = table.data();
    ChannelLoop(base, layer, out, baseWidth, w, h, x, y, b, [t](int a, int l) { return t[a * 256 + l]; });
}

void BlendSubtract(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int, int w, int h, int x, int y, int b)
{
    // The layer is taken from the base, so 50 - 80 stops at 0 instead of wrapping.
    ChannelLoop(base, layer, out, baseWidth, w, h, x, y, b, [](int a, int l) { return static_cast<BYTE>(std::max(0, a - l)); });
}

void BlendColor(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int, int w, int h, int x, int y, int b)
{
    PixelLoop(base, layer, out, baseWidth, w, h, x, y, b, [](const BYTE* a, const BYTE* l, BYTE* o) {
        int a0 = a[0], a1 = a[1], a2 = a[2];
        int l0 = l[0], l1 = l[1], l2 = l[2];
        // The conversions overwrite their arguments: afterwards the three values are hue,
        // lightness and saturation, in that order.
        RgbToHsl(&a0, &a1, &a2);
        RgbToHsl(&l0, &l1, &l2);
        a0 = l0; // hue
        a2 = l2; // saturation; the base's lightness stays
        HslToRgb(&a0, &a1, &a2);
        o[0] = ClampToByte(a0);
        o[1] = ClampToByte(a1);
        o[2] = ClampToByte(a2);
    });
}

// Replaces one HSV component of the base with the layer's and keeps the other two. A mode other
// than the three tested leaves the base's components as converted.
void BlendHsvComponent(const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int, int mode, int w, int h, int x, int y, int b)
{
    PixelLoop(base, layer, out, baseWidth, w, h, x, y, b, [mode](const BYTE* a, const BYTE* l, BYTE* o) {
        int a0 = a[0], a1 = a[1], a2 = a[2];
        int l0 = l[0], l1 = l[1], l2 = l[2];
        // In HSV the second value is saturation and the third is value, whereas BlendColor's HSL
        // has saturation third.
        RgbToHsv(&a0, &a1, &a2);
        RgbToHsv(&l0, &l1, &l2);
        if (mode == BLEND_HUE)
            a0 = l0;
        else if (mode == BLEND_SATURATION)
            a1 = l1;
        else if (mode == BLEND_VALUE)
            a2 = l2;
        HsvToRgb(&a0, &a1, &a2);
        o[0] = ClampToByte(a0);
        o[1] = ClampToByte(a1);
        o[2] = ClampToByte(a2);
    });
}

// Does not mix with the base at all: the layer's colours are copied, and pixels drop out by chance
// according to their fourth byte, or in maskOut according to their first.
void BlendDissolve(const BYTE*, const BYTE* layer, BYTE* out, int, int, BYTE* maskOut, int, int w, int h, int, int, int b)
{
    if (!layer || !out || w <= 0 || h <= 0)
        return;
    // A private generator: the pattern is fixed and no other user of the
    // process-wide generator is disturbed.
    const DissolveTable& table = Dissolve();
    const std::size_t stride = std::size_t(w) * b;
    for (int r = 0; r < h; ++r) {
        // Reseeding at each row makes its pattern depend on the row number alone, not on the rows
        // before it.
        RandomGenerator rng(table.seeds[std::size_t(r) % 4096]);
        const BYTE* l = layer + std::size_t(r) * stride;
        BYTE* o = out + std::size_t(r) * stride;
        for (int c = 0; c < w; ++c, l += b, o += b) {
            o[0] = l[0];
            o[1] = l[1];
            o[2] = l[2];
            // Drawn for every pixel, whether or not it is used, so column c gets the same k with
            // or without a mask. k lies in 0..255: a value of 255 is always kept, 128 in 129 of
            // the 256 cases. A kept value stays as it is and is not raised to 255.
            const int k = rng.Next() & 255;
            if (maskOut)
                maskOut[std::size_t(r) * w + c] = k <= l[0] ? l[0] : 0;
            if (b == 4)
                o[3] = k <= l[3] ? l[3] : 0;
        }
    }
}

// Gives the same result as row number row of BlendDissolve, for callers that work row by row. The
// pointers must be at the row's first pixel, because the random sequence starts at column 0.
void BlendDissolveRow(const BYTE* layer, BYTE* out, BYTE* maskOut, int w, int row, int b)
{
    if (!layer || !out || w <= 0 || row < 0)
        return;
    RandomGenerator rng(Dissolve().seeds[std::size_t(row) % 4096]);
    for (int c = 0; c < w; ++c, layer += b, out += b) {
        out[0] = layer[0];
        out[1] = layer[1];
        out[2] = layer[2];
        const int k = rng.Next() & 255;
        if (maskOut)
            maskOut[c] = k <= layer[0] ? layer[0] : 0;
        if (b == 4)
            out[3] = k <= layer[3] ? layer[3] : 0;
    }
}

// True means that the mode is known, not that pixels were written: missing buffers or an empty
// block still return true. An unknown mode returns false and leaves out alone.
bool BlendByMode(int mode, const BYTE* base, const BYTE* layer, BYTE* out, int baseWidth, int baseHeight, int w, int h, int x, int y, int b)
{
    switch (mode) {
    // No separate mask is produced here, so with three bytes per pixel dissolve amounts to a plain
    // copy of the layer.
    case BLEND_DISSOLVE: BlendDissolve(base, layer, out, baseWidth, baseHeight, nullptr, 255, w, h, x, y, b); return true;
    case BLEND_MULTIPLY: BlendMultiply(base, layer, out, baseWidth, baseHeight, w, h, x, y, b); return true;
    case BLEND_DIVIDE: BlendDivide(base, layer, out, baseWidth, baseHeight, w, h, x, y, b); return true;
    case BLEND_SCREEN: BlendScreen(base, layer, out, baseWidth, baseHeight, w, h, x, y, b); return true;
    case BLEND_OVERLAY: BlendOverlay(base, layer, out, baseWidth, baseHeight, w, h, x, y, b); return true;
    case BLEND_DIFFERENCE: BlendDifference(base, layer, out, baseWidth, baseHeight, w, h, x, y, b); return true;
    case BLEND_ADDITION: BlendAddition(base, layer, out, baseWidth, baseHeight, w, h, x, y, b); return true;
    case BLEND_SUBTRACT: BlendSubtract(base, layer, out, baseWidth, baseHeight, w, h, x, y, b); return true;
    case BLEND_DARKEN: BlendDarken(base, layer, out, baseWidth, baseHeight, w, h, x, y, b); return true;
    case BLEND_LIGHTEN: BlendLighten(base, layer, out, baseWidth, baseHeight, w, h, x, y, b); return true;
    case BLEND_HUE:
    case BLEND_SATURATION:
    case BLEND_VALUE: BlendHsvComponent(base, layer, out, baseWidth, baseHeight, mode, w, h, x, y, b); return true;
    case BLEND_COLOR: BlendColor(base, layer, out, baseWidth, baseHeight, w, h, x, y, b); return true;
    default: return false;
    }
}
