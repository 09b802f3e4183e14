// A move-tool drag: 100 mouse events moving a 500 x 500 floating selection
// over a 12-megapixel image, each one compositing the selection again. Each
// event must stay well under a frame (target: 5 ms). Beside it the same
// paste of 500 x 500 pixels into the photo by ImageMagick and libvips (whole
// files in and out, so for scale only), and the drag with the whole-image
// copy every event would cost without the change tracking.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_support.h"
#include "image/paint_image.h"

namespace {

constexpr int kSel = 500;
constexpr int kEvents = 100;

CPaintImage& DragImage()
{
    static CPaintImage* image = [] {
        auto* img = new CPaintImage;
        PutBenchPhoto(*img);
        img->ResetMask();
        for (int y = 1000; y < 1000 + kSel; ++y)
            for (int x = 1000; x < 1000 + kSel; ++x)
                img->m_pMask[std::size_t(y) * img->m_nWidth + x] = 255;
        img->InvalidateMaskBounds();
        img->m_rcFloat = CRect(1000, 1000, 1000 + kSel, 1000 + kSel);
        img->m_nFloatX = img->m_nFloatY = 1000;
        img->m_nFloatWidth = img->m_nFloatHeight = kSel;
        img->ExtractSelection(1000, 1000, kSel, kSel);
        img->ClearSelectionToBackground(RGB(255, 255, 255), FALSE);
        return img;
    }();
    return *image;
}

void Drag(benchmark::State& state, bool wholeCopy)
{
    CPaintImage& img = DragImage();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int e = 0; e < kEvents; ++e) {
            const int x = 1000 + e * 13, y = 1000 + e * 7;
            img.m_nFloatX = x;
            img.m_nFloatY = y;
            img.m_rcFloat.IntersectRect(CRect(x, y, x + kSel, y + kSel), CRect(0, 0, img.m_nWidth, img.m_nHeight));
            if (wholeCopy)
                img.ForgetDisplayDiffers();
            img.CompositeSelection(x, y, kSel, kSel, 100);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(img.m_bmpDisplay.Data());
    }
    state.counters["ms_per_event"] = 1000.0 * seconds / (double(state.iterations()) * kEvents);
    // The nearest whole operation of the two tools: a 500 x 500 block pasted
    // into the photo at an offset, through files.
    static const double im = TimeImageMagick("IN \\( IN -crop 500x500+0+0 +repage \\) -geometry +1300+1200 -composite ppm:OUT");
    static const double vips = TimeVipsCommand("crop IN OUT_block.v 0 0 500 500") < 0
                                   ? -1.0
                                   : TimeVipsCommand("insert IN OUT_block.v OUT.v 1300 1200");
    state.counters["imagemagick_ms"] = im < 0 ? -1 : im * 1000.0;
    state.counters["vips_ms"] = vips < 0 ? -1 : vips * 1000.0;
}

void BM_MoveDrag500On12MP(benchmark::State& state) { Drag(state, false); }
BENCHMARK(BM_MoveDrag500On12MP)->Unit(benchmark::kMillisecond);

void BM_MoveDrag500On12MP_WholeCopyEachEvent(benchmark::State& state) { Drag(state, true); }
BENCHMARK(BM_MoveDrag500On12MP_WholeCopyEachEvent)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
