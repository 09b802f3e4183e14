// The colour adjustment dialogs: the preview render of each dialog's box
// (curves 255, levels 180, the others 150 pixels square; under 16 ms keeps
// dragging fluid) and the full apply of curves, levels, hue/saturation,
// colour balance and colour correction on the 12-megapixel photo, beside
// ImageMagick's and libvips' nearest table operations on the same photo
// (their counters exclude file reading and writing).
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "filters/adjust_map.h"
#include "filters/color_balance_model.h"
#include "filters/color_variations.h"
#include "filters/curve_model.h"
#include "filters/filter_descriptors.h"
#include "filters/levels_model.h"
#include "image/paint_image.h"
#include "res/menus/command_ids.h"

namespace {

// Bends the curve at two points, level 64 to 40 and level 192 to 215. The second argument of Press
// is 255 minus the level, so 40 goes in as 215 and 215 as 40. Each press is released before the
// next, which keeps the two points separate drags.
filters::CurveModel SCurve()
{
    filters::CurveModel m;
    m.Press(64, 255 - 40);
    m.Release();
    m.Press(192, 255 - 215);
    m.Release();
    return m;
}

// Sets channel 0 alone; the other channels keep what LevelsChannels starts with. The vector gets
// its full size first, because LevelsToValues receives a bare pointer and cannot grow it.
filters::FilterValues LevelsValues()
{
    filters::LevelsChannels c;
    c[0].dInBlack = 20;
    c[0].dInWhite = 235;
    c[0].dGamma = 1.3;
    filters::FilterValues v(filters::kLevelsValueCount);
    filters::LevelsToValues(c, v.data());
    return v;
}

// The three settings sit seven slots apart, and the other 18 of the 21 values stay 0.
filters::FilterValues HueSaturationValues()
{
    filters::FilterValues v(21, 0);
    v[0] = 20;  // hue
    v[7] = 10;  // lightness
    v[14] = 30; // saturation
    return v;
}

filters::ColorBalanceModel Balance()
{
    filters::ColorBalanceModel m;
    m.SetLevel(1, 0, 40);
    m.SetLevel(2, 2, -30);
    return m;
}

// One dialog's pixel pass over a window (preview) or the whole photo (apply).
void Curves(CPaintImage& im, Bitmap* d, Bitmap* s, int x, int y, int w, int h, BOOL apply)
{
    // Built at the first call and kept, so later passes time the mapping without the building of
    // the tables.
    static const filters::CurveModel::Luts luts = SCurve().BuildLuts();
    filters::MapThroughTables(im, d, s, x, y, w, h, apply, luts[0], luts[1], luts[2]);
}
void Levels(CPaintImage& im, Bitmap* d, Bitmap* s, int x, int y, int w, int h, BOOL apply)
{
    static const filters::FilterValues v = LevelsValues();
    // The values are kept between passes, but the descriptor is looked up again in each one and
    // dereferenced at once, so the command id must have a descriptor.
    filters::CallFilter(*filters::FindFilterDescriptor(ID_COLOR_LEVELS), im, d, s, x, y, w, h, v, apply);
}
void HueSaturation(CPaintImage& im, Bitmap* d, Bitmap* s, int x, int y, int w, int h, BOOL apply)
{
    static const filters::FilterValues v = HueSaturationValues();
    filters::CallFilter(*filters::FindFilterDescriptor(ID_COLOR_HUE_SATURATION), im, d, s, x, y, w, h, v, apply);
}
void ColorBalance(CPaintImage& im, Bitmap* d, Bitmap* s, int x, int y, int w, int h, BOOL apply)
{
    static const filters::ColorBalanceModel m = Balance();
    // Unlike the tables of Curves, these are rebuilt in each pass, so their cost is part of the
    // figure.
    const auto tables = m.BuildLookupTables();
    filters::MapPixels(im, d, s, x, y, w, h, apply, [&](BYTE* bgr, int n) { m.MapRow(tables, bgr, n); });
}

using Pass = void (*)(CPaintImage&, Bitmap*, Bitmap*, int, int, int, int, BOOL);

// Times pass on a centred window, which must fit inside the photo: a box of 255 on 4000 x 3000
// starts at x = 3745 / 2 = 1872 and y = 2745 / 2 = 1372.
void RunPreview(benchmark::State& state, Pass pass, int box)
{
    PreviewPhoto& b = SharedPreviewPhoto();
    const int x = (b.image.m_nWidth - box) / 2;
    const int y = (b.image.m_nHeight - box) / 2;
    for (auto _ : state) {
        pass(b.image, &b.preview, &b.source, x, y, box, box, FALSE);
        benchmark::DoNotOptimize(b.preview.Data());
    }
}

void RunApply(benchmark::State& state, Pass pass, const std::string& vips, const std::string& im)
{
    PreviewPhoto& b = SharedPreviewPhoto();
    for (auto _ : state) {
        // An apply changes the displayed bitmap, so it is put back from the source before each
        // pass, outside the timing. Otherwise each pass would filter the result of the one before.
        state.PauseTiming();
        b.image.m_bmpDisplay.Copy(b.source);
        state.ResumeTiming();
        pass(b.image, &b.preview, &b.source, 0, 0, b.image.m_nWidth, b.image.m_nHeight, TRUE);
        benchmark::DoNotOptimize(b.image.m_bmpDisplay.Data());
    }
    // Multiplied in 64 bits: at 12,000,000 pixels a pass, an int would overflow from 179 passes
    // on.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.image.m_nWidth) * b.image.m_nHeight);
    AddPeerCounters(state, vips, im);
}

// The thumbnails of the colour correction (15 of 150 x 100) after a click,
// and its full apply with one touched measure.
void BM_ColorCorrectionThumbnails(benchmark::State& state)
{
    PreviewPhoto& b = SharedPreviewPhoto();
    filters::ColorVariations v;
    v.SampleSource(b.image);
    v.m_nSelectBy = 0;
    v.m_nRange = 1;
    // The flag set is the one at the index held in m_nSelectBy; the apply benchmark pairs the two
    // the same way with 2.
    v.m_bTouched[0] = TRUE;
    v.ApplyVariation(filters::VK_HUE, 0);
    for (auto _ : state) {
        v.RenderVariations();
        benchmark::DoNotOptimize(v.m_bmpThumb[1].Data());
    }
}

void BM_ColorCorrectionApply(benchmark::State& state)
{
    PreviewPhoto& b = SharedPreviewPhoto();
    filters::ColorVariations v;
    v.SampleSource(b.image);
    v.m_nSelectBy = 2;
    v.m_nRange = 1;
    v.m_bTouched[2] = TRUE;
    // Made once before the loop, so each timed ApplyToImage starts from the same settings and a
    // freshly restored photo.
    v.ApplyVariation(filters::VK_VALUE, 1);
    for (auto _ : state) {
        state.PauseTiming();
        b.image.m_bmpDisplay.Copy(b.source);
        state.ResumeTiming();
        v.ApplyToImage(b.image);
        benchmark::DoNotOptimize(b.image.m_bmpDisplay.Data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.image.m_nWidth) * b.image.m_nHeight);
    AddPeerCounters(state, "sRGB2HSV IN OUT.v", "IN -modulate 110,100,100 OUT.ppm");
}

void Register()
{
    struct Dialog {
        const char* name;
        Pass pass;
        int box;
        // Null when the command needs the path of the matrix file, which is known only at run
        // time.
        const char* vips;
        const char* im;
    };
    const std::string mat = VipsMask("balance", "3 3 1 0\n1.1 0 0\n0 1 0\n0 0 0.9\n");
    // The peers' numbers follow from ours. Levels 20 to 235 give vips a factor of 255 / 215 = 1.19
    // and an offset of -20 * 255 / 215 = -23.7, with the gamma left out. ImageMagick's -modulate
    // counts hue in steps of 1.8 degrees around 100, so a hue of 20 becomes 111.
    const Dialog dialogs[] = {
        {"Curves", Curves, 255, "gamma IN OUT.v", "IN -level 10%,90%,1.3 OUT.ppm"},
        {"Levels", Levels, 180, "linear IN OUT.v 1.19 -- -23.7", "IN -level 20,235,1.3 OUT.ppm"},
        {"HueSaturation", HueSaturation, 150, "sRGB2HSV IN OUT.v", "IN -modulate 110,130,111 OUT.ppm"},
        {"ColorBalance", ColorBalance, 150, nullptr, "IN -color-matrix '1.1 0 0 0 1 0 0 0 0.9' OUT.ppm"},
    };
    for (const Dialog& d : dialogs) {
        // Captures d by copy, since the table is gone once Register returns and the benchmarks run
        // later, from main.
        benchmark::RegisterBenchmark((std::string("Preview/") + d.name).c_str(),
                                     [d](benchmark::State& s) { RunPreview(s, d.pass, d.box); })
            ->Unit(benchmark::kMillisecond);
        std::string vips = d.vips ? d.vips : "recomb IN OUT.v " + mat;
        benchmark::RegisterBenchmark((std::string("Apply12MP/") + d.name).c_str(),
                                     [d, vips](benchmark::State& s) { RunApply(s, d.pass, vips, d.im); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::RegisterBenchmark("Preview/ColorCorrectionThumbnails", BM_ColorCorrectionThumbnails)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Apply12MP/ColorCorrection", BM_ColorCorrectionApply)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
}

// Initialising this constant runs Register before main, so the benchmarks are known when
// RunBenchmarks starts them. The comma drops the void result and yields 0.
const int g_registered = (Register(), 0);

} // namespace
