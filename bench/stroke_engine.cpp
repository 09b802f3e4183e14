// Brush strokes on the 12-megapixel photo: dabs a second for a soft round
// tip of 50 and of 300 pixels in the normal and multiply modes, and a
// 2000-pixel stroke end to end through the brush tool (undo step, work
// copy, walk, commit). Beside them ImageMagick drawing the same number of
// filled circles, and libvips drawing one, on the same photo.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_host.h"
#include "bench_support.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "models/brush_library.h"
#include "models/brush_shapes.h"
#include "tools/brush_tools.h"

namespace {

CPaintImage& Photo()
{
    static CPaintImage* image = [] {
        auto* img = new CPaintImage;
        PutBenchPhoto(*img);
        img->SetHistoryDepth(1);
        return img;
    }();
    ShowImageColors(image);
    return *image;
}

void UseSoftRound(int diameter)
{
    BrushLibrary& lib = TheBrushLibrary();
    lib.Reset();
    lib.m_listTips = {MakeRoundTip(diameter, 0.0)};
    lib.m_nCurrentTip = 0;
    lib.BuildCurrentDab();
}

// A stroke engine ready to stamp, painting red in mode.
struct DabEngine : CBrushStroke {
    explicit DabEngine(CPaintImage& image, int mode)
    {
        m_pImage = &image;
        AllocateBuffers();
        CStrokeEngine::Begin(0, 100, 100);
        TakeDab(TheBrushLibrary());
        m_nBlendMode = mode;
        m_nOpacity = 255;
        ClampSettings();
    }
};

void BM_Dab(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    UseSoftRound(size);
    g_crForeground() = RGB(220, 30, 30);
    DabEngine e(Photo(), mode);
    double x = 400.3, y = 400.7;
    for (auto _ : state) {
        // Moving on keeps the sub-pixel phases and the rows changing.
        x += 7.37;
        if (x > 3600) {
            x = 400.3;
            y += 11.1;
            if (y > 2600)
                y = 400.7;
        }
        e.m_dCurX = x;
        e.m_dCurY = y;
        e.Dab();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(size) + " px, mode " + std::to_string(mode));

    // 100 filled circles of the same size, and one, by the other tools.
    std::string draw;
    for (int i = 0; i < 100; ++i)
        draw += " circle " + std::to_string(200 + i * 30) + ",1500 " + std::to_string(200 + i * 30 + size / 2) + ",1500";
    const std::string compose = mode == 3 ? " -compose Multiply" : "";
    const double im = TimeImageMagick("IN -fill '#dc1e1e'" + compose + " -draw '" + draw + "' OUT.ppm");
    const double vips = TimeVipsCommand("draw_circle IN '220 30 30' 2000 1500 " + std::to_string(size / 2) + " --fill");
    state.counters["imagemagick_100_circles_ms"] = im * 1000.0;
    state.counters["vips_1_circle_ms"] = vips * 1000.0;
}
BENCHMARK(BM_Dab)->Args({50, 0})->Args({50, 3})->Args({300, 0})->Args({300, 3})->Unit(benchmark::kMicrosecond);

void BM_Stroke2000(benchmark::State& state)
{
    UseSoftRound(50);
    g_crForeground() = RGB(30, 30, 220);
    BenchHost host;
    host.image = &Photo();
    CBrushTool brush;
    for (auto _ : state) {
        brush.OnLButtonDown(&host, MK_LBUTTON, {1000, 1500});
        for (int x = 1010; x <= 3000; x += 10)
            brush.OnMouseMove(&host, MK_LBUTTON, {x, 1500 + (x % 200) - 100});
        brush.OnLButtonUp(&host, 0, {3000, 1500});
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    static const double im =
        TimeImageMagick("IN -stroke '#1e1edc' -strokewidth 50 -draw 'line 1000,1500 3000,1500' OUT.ppm");
    static const double vips = TimeVipsCommand("draw_line IN '30 30 220' 1000 1500 3000 1500");
    state.counters["imagemagick_line_ms"] = im * 1000.0;
    state.counters["vips_line_ms"] = vips * 1000.0;
}
BENCHMARK(BM_Stroke2000)->Unit(benchmark::kMillisecond);

} // namespace
