// Repainting the view: a 1000 x 800 client area over the 12-megapixel photo.
// The cost must follow the visible area, not the image.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "app/paint_doc.h"
#include "bench_app_qt.h"
#include "bench_support.h"
#include "image/paint_image.h"
#include "view/paint_view.h"

namespace {

// Times CPaintView::PaintClient drawing into an off-screen QImage, at fixed zooms, after a zoom
// click and for one small rectangle. The view benchmarks share a single view and document, and the
// zoom one of them sets stays behind for the next, so each sets its own before painting. An
// ImageMagick crop and scale runs beside them as a yardstick and does not touch the view.
struct ViewBench {
    ViewBench()
    {
        // Qt needs its application object before the first widget is constructed, so this must
        // stay ahead of the view.
        app = &BenchApplication();
        auto* image = new CPaintImage;
        PutBenchPhoto(*image);
        doc.m_pImage = image;
        view = new CPaintView(&doc);
        // Without a frame or scroll bars the viewport keeps the full 1000 x 800 that the target
        // images assume.
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(1000, 800);
        view->show();
    }
    QApplication* app = nullptr;
    CPaintDoc doc;
    CPaintView* view = nullptr;
};

ViewBench& Bench()
{
    // Built on the first call, which the callers make before their timed loops, so loading the
    // photo is not measured.
    static ViewBench bench;
    return bench;
}

void Repaint(benchmark::State& state, float zoom)
{
    CPaintView& view = *Bench().view;
    view.SetZoomAndCenter(zoom);
    QImage target(1000, 800, QImage::Format_RGB32);
    const QRect all(0, 0, 1000, 800);
    for (auto _ : state) {
        view.PaintClient(target, all);
        benchmark::DoNotOptimize(target.constBits());
    }
    // Counts 800,000 pixels an iteration, so the item rate reads as pixels a second.
    state.SetItemsProcessed(state.iterations() * 1000 * 800);
}

} // namespace

static void BM_ViewRepaint100(benchmark::State& state) { Repaint(state, 1.0f); }
static void BM_ViewRepaint33(benchmark::State& state) { Repaint(state, 0.33f); }
static void BM_ViewRepaint400(benchmark::State& state) { Repaint(state, 4.0f); }
BENCHMARK(BM_ViewRepaint100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRepaint33)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRepaint400)->Unit(benchmark::kMillisecond);

// One zoom-tool click (zoom, scroll sizes, centring on the point) and the repaint after it.
static void BM_ViewZoomAtPoint(benchmark::State& state)
{
    CPaintView& view = *Bench().view;
    QImage target(1000, 800, QImage::Format_RGB32);
    bool in = true;
    for (auto _ : state) {
        // Back to 100 % each time, so clicks do not compound; this reset is part of the measured
        // time.
        view.SetZoom(1.0f);
        view.ZoomAtPoint(in, 400, 300);
        in = !in;
        view.PaintClient(target, QRect(0, 0, 1000, 800));
    }
}
BENCHMARK(BM_ViewZoomAtPoint)->Unit(benchmark::kMillisecond);

// For comparison: ImageMagick scaling a 33 % viewport's worth of the photo.
static void BM_ImageMagickViewport33(benchmark::State& state)
{
    for (auto _ : state) {
        // At 33 % the view spans 1000 / 0.33 = 3030 by 800 / 0.33 = 2424 pixels; the offsets
        // centre that in 4000 x 3000, as (4000 - 3030) / 2 = 485.
        const double seconds = TimeImageMagick("IN -crop 3030x2424+485+288 -sample 1000x800! OUT");
        if (seconds < 0) {
            state.SkipWithError("convert-im6.q16 not found");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ImageMagickViewport33)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The repaint after one 50-pixel dab at 100 %: only the dab's rectangle.
static void BM_ViewRepaintDab(benchmark::State& state)
{
    CPaintView& view = *Bench().view;
    view.SetZoomAndCenter(1.0f);
    const QRect dab(400, 300, 52, 52);
    QImage target(dab.size(), QImage::Format_RGB32); // as a repaint buffers its dirty area
    for (auto _ : state) {
        view.PaintClient(target, dab);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * dab.width() * dab.height());
    // Static, so the outside command runs once even when the library calls this function
    // repeatedly to settle the iteration count.
    static const double im = TimeImageMagick("IN -crop 52x52+2000+1500 OUT.ppm");
    static const double vips = TimeVipsCommand("crop IN OUT.v 2000 1500 52 52");
    state.counters["imagemagick_ms"] = im * 1000.0;
    state.counters["vips_ms"] = vips * 1000.0;
}
BENCHMARK(BM_ViewRepaintDab)->Unit(benchmark::kMicrosecond);
