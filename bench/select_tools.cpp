// The selection tools' heavy steps on 12-megapixel data: the magic wand's
// region growth, a feather of radius 20, and the resampling of a 2000 x 2000
// floating selection through a rotation with cubic interpolation. Beside
// each, ImageMagick and libvips doing the nearest thing they offer to the
// same picture: a fuzzy flood fill and labelled regions, a Gaussian blur of
// the same reach, and a rotation with Catmull-Rom sampling.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "platform/bitmap.h"
#include "tools/mask_ops.h"
#include "tools/region_grower.h"
#include "tools/transform_math.h"

namespace {

// A 4000 x 3000 landscape: a wide sky of slowly changing blue with a little
// noise over darker, busier ground. The wand clicked in the sky takes most of it.
const Bitmap& Landscape()
{
    static const Bitmap bmp = [] {
        Bitmap b;
        b.Create(4000, 3000, 24);
        unsigned seed = 12345;
        for (int y = 0; y < 3000; ++y) {
            BYTE* row = b.RowPtr(y);
            for (int x = 0; x < 4000; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = int((seed >> 16) % 5) - 2;
                const int ground = 1900 + int(80 * std::sin(x * 0.004));
                BYTE* p = row + x * 3;
                if (y < ground) {
                    p[0] = BYTE(230 - y / 40 + noise);
                    p[1] = BYTE(170 - y / 60 + noise);
                    p[2] = BYTE(110 - y / 80 + noise);
                } else {
                    p[0] = BYTE(40 + (x * 7 + y * 13) % 60);
                    p[1] = BYTE(90 + (x * 3 + y * 5) % 70);
                    p[2] = BYTE(60 + (x + y * 11) % 50);
                }
            }
        }
        return b;
    }();
    return bmp;
}

void BM_MagicWand12MP(benchmark::State& state)
{
    const Bitmap& photo = Landscape();
    const int w = photo.GetWidth(), h = photo.GetHeight();
    std::vector<BYTE> pixels(std::size_t(w) * h * 3), mask(std::size_t(w) * h);
    std::size_t taken = 0;
    for (auto _ : state) {
        // What a press does: the packed copy of the pixels, then the growth.
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels.data() + std::size_t(y) * w * 3, photo.RowPtr(y), std::size_t(w) * 3);
        std::memset(mask.data(), 0, mask.size());
        GrowSoftRegion(pixels.data(), w, h, 2000, 500, 12, mask.data());
        benchmark::DoNotOptimize(mask.data());
    }
    for (BYTE b : mask)
        taken += b != 0;
    state.counters["selected_mp"] = double(taken) / 1e6;
    // The peers on the same landscape: ImageMagick's fuzzy flood fill from the
    // same point with the same tolerance (12 of 255 is about 5 %); libvips has
    // no fuzzy flood, its nearest is labelling every region of equal colour.
    state.counters["vips_ms"] = VipsMsOn(photo, "landscape", "labelregions IN OUT");
    state.counters["imagemagick_ms"] =
        ImageMagickMsOn(photo, "landscape", "IN -fuzz 5% -fill black -draw \"color 2000,500 floodfill\" OUT");
}
BENCHMARK(BM_MagicWand12MP)->Unit(benchmark::kMillisecond);

void BM_FeatherRadius20_12MP(benchmark::State& state)
{
    const int w = 4000, h = 3000;
    std::vector<BYTE> mask(std::size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - 2000) / 1500.0, dy = (y - 1500) / 1100.0;
            const double a = std::atan2(dy, dx);
            mask[std::size_t(y) * w + x] = dx * dx + dy * dy < std::pow(0.8 + 0.1 * std::sin(a * 23), 2) ? 255 : 0;
        }
    std::vector<BYTE> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = mask;
        state.ResumeTiming();
        FeatherMask(work.data(), w, h, 20.0);
        benchmark::DoNotOptimize(work.data());
    }
    // A Gaussian of the same reach (sigma 20 / 3.03).
    AddPeerCounters(state, "gaussblur IN OUT 6.6", "IN -colorspace Gray -blur 20x6.6 -depth 8 OUT");
}
BENCHMARK(BM_FeatherRadius20_12MP)->Unit(benchmark::kMillisecond);

void BM_RotateSelection2000Cubic(benchmark::State& state)
{
    const Bitmap& src = BenchPhotoOfSize(2000, 2000);
    std::vector<BYTE> mask(std::size_t(2000) * 2000, 255);
    TransformMatrix m;
    MatrixTranslate(m, -1000, -1000);
    MatrixRotate(m, 30 * M_PI / 180);
    MatrixTranslate(m, 1000, 1000);
    ResampledSelection out;
    for (auto _ : state) {
        ResampleSelection(src, mask.data(), m, std::int64_t(1) << 26, out);
        benchmark::DoNotOptimize(out.alpha.data());
    }
    state.counters["out_mp"] = double(out.width) * out.height / 1e6;
    // +distort: the whole turned square, as ours and vips make it.
    AddPeerCounters(state, "similarity IN OUT --angle 30 --interpolate bicubic",
                    "IN -virtual-pixel transparent -interpolate Catrom -filter Point +distort SRT 30 OUT", 2000, 2000);
}
BENCHMARK(BM_RotateSelection2000Cubic)->Unit(benchmark::kMillisecond);

} // namespace
