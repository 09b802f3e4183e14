// Blend loops and colour conversions over a 12-megapixel picture, beside
// ImageMagick's command line doing the matching composite. Modes 0 and 2
// have no loop: the caller copies the layer.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_support.h"
#include "image/blend.h"
#include "image/color_models.h"

namespace {

// Built on the first call and kept for the rest of the run. BM_Blend asks for it before its timed
// loop, so the mirroring is never counted.
const std::vector<BYTE>& Layer()
{
    // The photo mirrored left to right, so base and layer differ everywhere.
    static const std::vector<BYTE> layer = [] {
        const Bitmap& p = BenchPhoto();
        std::vector<BYTE> l(p.DataSize());
        const int w = p.GetWidth();
        for (int y = 0; y < p.GetHeight(); ++y) {
            const BYTE* src = p.RowPtr(y);
            // Layer rows are packed at w * 3 bytes without padding: at a width of 4000, row 2
            // starts at byte 24000.
            BYTE* dst = l.data() + std::size_t(y) * w * 3;
            // Pixels swap places but the bytes inside each keep their order: with w = 4, x = 0
            // takes source bytes 9 to 11.
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k)
                    dst[x * 3 + k] = src[(w - 1 - x) * 3 + k];
        }
        return l;
    }();
    return layer;
}

const char* ImageMagickCompose(int mode)
{
    switch (mode) {
    case BLEND_MULTIPLY: return "Multiply";
    case BLEND_DIVIDE: return "Divide_Src";
    case BLEND_SCREEN: return "Screen";
    case BLEND_OVERLAY: return "Overlay";
    case BLEND_DIFFERENCE: return "Difference";
    case BLEND_ADDITION: return "Plus";
    case BLEND_SUBTRACT: return "Minus_Src";
    case BLEND_DARKEN: return "Darken";
    case BLEND_LIGHTEN: return "Lighten";
    case BLEND_HUE: return "Hue";
    case BLEND_SATURATION: return "Saturate";
    case BLEND_COLOR: return "Colorize";
    case BLEND_VALUE: return "Luminize";
    case BLEND_DISSOLVE: return "Dissolve";
    // Null tells BM_Blend to leave out the peer counters for this mode.
    default: return nullptr;
    }
}

void BM_Blend(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const Bitmap& base = BenchPhoto();
    const std::vector<BYTE>& layer = Layer();
    // Allocated once, outside the loop, so the timing covers blending alone.
    std::vector<BYTE> out(layer.size());
    const int w = base.GetWidth(), h = base.GetHeight();
    for (auto _ : state) {
        BlendByMode(mode, base.Data(), layer.data(), out.data(), w, h, w, h, 0, 0, 3);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are pixels, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * std::int64_t(w) * h);
    state.SetLabel("mode " + std::to_string(mode));
    // The -flop acts before the second IN is read, so just one of the two pictures is mirrored, as
    // with Layer().
    if (const char* compose = ImageMagickCompose(mode))
        AddPeerCounters(state, "", std::string("IN -flop IN -compose ") + compose + " -composite OUT");
}
BENCHMARK(BM_Blend)->Arg(BLEND_DISSOLVE)->DenseRange(BLEND_MULTIPLY, BLEND_VALUE)->Unit(benchmark::kMillisecond);

void BM_RgbToHslToRgb(benchmark::State& state)
{
    const Bitmap& photo = BenchPhoto();
    std::vector<BYTE> out(photo.DataSize());
    for (auto _ : state) {
        const BYTE* p = photo.Data();
        BYTE* o = out.data();
        // Walks the data as one run, ignoring rows; i + 2 stays in bounds because the length is a
        // multiple of 3.
        for (std::size_t i = 0; i < out.size(); i += 3) {
            int a = p[i + 2], b = p[i + 1], c = p[i];
            RgbToHsl(&a, &b, &c);
            HslToRgb(&a, &b, &c);
            // The cast wraps instead of clamping (256 would become 0), so HslToRgb has to return 0
            // to 255.
            o[i + 2] = BYTE(a);
            o[i + 1] = BYTE(b);
            o[i] = BYTE(c);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(photo.GetWidth()) * photo.GetHeight());
    // Static because the library may call this function several times while settling the iteration
    // count; the command runs once.
    static const double im = TimeImageMagick("IN -colorspace HSL -colorspace sRGB OUT.ppm");
    state.counters["imagemagick_ms"] = im * 1000.0;
}
BENCHMARK(BM_RgbToHslToRgb)->Unit(benchmark::kMillisecond);

} // namespace
