// Dabs a second of every brush built on the stroke engine, a soft round tip
// of 50 pixels on the 12-megapixel photo, beside the plain brush. Beside
// them ImageMagick doing the nearest thing to 100 such dabs (100 regions of
// 50 x 50 blurred, sharpened, levelled, filled ...) and libvips drawing one
// 50-pixel circle, each less the time of reading and writing the photo.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "bench_host.h"
#include "bench_support.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "models/brush_library.h"
#include "models/brush_shapes.h"
#include "models/picture_brush.h"
#include "tools/brush_tools.h"
#include "tools/clone_stamp.h"
#include "tools/effect_brushes.h"
#include "tools/retouch_brushes.h"
#include "tools/spray_brushes.h"

namespace {

CPaintImage& Photo()
{
    static CPaintImage* image = [] {
        auto* img = new CPaintImage;
        PutBenchPhoto(*img);
        return img;
    }();
    ShowImageColors(image);
    return *image;
}

void Setup()
{
    BrushLibrary& lib = TheBrushLibrary();
    lib.Reset();
    lib.m_listTips = {MakeRoundTip(50, 0.0)};
    lib.m_nCurrentTip = 0;
    lib.BuildCurrentDab();
    g_crForeground() = RGB(220, 30, 30);
    if (!ThePictureBrush().HasPicture()) {
        PictureBrush p;
        p.nFrames = 2;
        p.nWidth = p.nHeight = 50;
        p.xAxis[0] = p.yAxis[1] = 25;
        p.ppMask.assign(2, std::vector<BYTE>(2500, 200));
        p.ppColor.assign(2, std::vector<BYTE>(7500, 90));
        ThePictureBrush().m_nBrushSize = 50;
        ThePictureBrush().Choose(0, p);
        ThePictureBrush().Rescale();
    }
    g_ptCloneSource() = CPoint(1000, 1000);
    g_bCloneNewOffset() = TRUE;
}

struct Brush {
    const char* name;
    std::function<std::unique_ptr<CStrokeEngine>()> make;
    const char* imOp; // ImageMagick's operation on the 50 x 50 region
};

const Brush kBrushes[] = {
    {"plain brush", [] { return std::make_unique<CBrushStroke>(); }, "-fill '#dc1e1e' -colorize 100"},
    {"airbrush", [] { return std::make_unique<CAirbrushStroke>(); }, "-fill '#dc1e1e' -colorize 80"},
    {"photo brush", [] { return std::make_unique<CPhotoBrushStroke>(); }, "-fill '#5a5a5a' -colorize 80"},
    {"clone stamp", [] { return std::make_unique<CStampStroke>(); }, "-roll +40+40"},
    {"blur", [] { return std::make_unique<CBlurStroke>(); }, "-blur 0x1"},
    {"sharpen", [] { return std::make_unique<CSharpenStroke>(); }, "-sharpen 0x1"},
    {"smudge", [] { return std::make_unique<CSmudgeStroke>(); }, "-motion-blur 0x5"},
    {"lighten", [] { return std::make_unique<CLightenStroke>(); }, "-level 0,80%"},
    {"darken", [] { return std::make_unique<CDarkenStroke>(); }, "-level 20%,100%"},
    {"effect (grey)", [] { return std::make_unique<CEffectStroke>(); }, "-colorspace Gray"},
};

void BM_BrushDab(benchmark::State& state)
{
    const Brush& brush = kBrushes[state.range(0)];
    Setup();
    BenchHost host;
    host.effectKind = EFFECT_GREY;
    std::unique_ptr<CStrokeEngine> e = brush.make();
    e->m_pImage = &Photo();
    e->m_pHost = &host;
    if (auto* effect = dynamic_cast<CEffectStroke*>(e.get()))
        effect->m_pEffect.resize(std::size_t(4000) * 3000 * 3);
    e->AllocateBuffers();
    e->Begin(MK_LBUTTON, 400, 400);
    double x = 400.3, y = 400.7;
    for (auto _ : state) {
        x += 2.37; // a tenth of the tip or so, as a stroke lays them
        if (x > 3600) {
            x = 400.3;
            y += 11.1;
            if (y > 2600)
                y = 400.7;
        }
        e->m_dCurX = x;
        e->m_dCurY = y;
        e->Dab();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(brush.name);
    std::string im = "IN";
    for (int i = 0; i < 100; ++i)
        im += " -region 50x50+" + std::to_string(200 + i * 35) + "+1500 " + brush.imOp;
    state.counters["vips_1_circle_ms"] = VipsMs("draw_circle IN '220 30 30' 2000 1500 25 --fill");
    state.counters["imagemagick_100_dabs_ms"] = ImageMagickMs(im + " OUT.ppm");
}
BENCHMARK(BM_BrushDab)->DenseRange(0, int(std::size(kBrushes)) - 1)->Unit(benchmark::kMicrosecond);

} // namespace
