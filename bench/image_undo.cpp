// Cost of an undo step on a 12-megapixel image: recording a 100 x 100
// rectangle must cost about the rectangle, not the image.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "image/paint_image.h"
#include "image/undo.h"

namespace {

CPaintImage& BenchImage()
{
    static CPaintImage* image = [] {
        auto* img = new CPaintImage;
        img->Create(BenchPhoto().GetWidth(), BenchPhoto().GetHeight(), 0, 2);
        img->m_bmpDisplay = BenchPhoto();
        img->m_bmpBase = BenchPhoto();
        img->SetHistoryDepth(0);
        return img;
    }();
    return *image;
}

void BM_SaveUndoRect100(benchmark::State& state)
{
    CPaintImage& img = BenchImage();
    std::size_t bytes = 0;
    for (auto _ : state) {
        SaveUndoRect(&img, 1000, 1000, 1100, 1100, UNDO_BRUSH);
        bytes = img.m_undoList.front()->nBytes;
        state.PauseTiming();
        FreeUndoList(&img, 1, img.m_undoList);
        state.ResumeTiming();
    }
    state.counters["step_bytes"] = double(bytes);
    state.counters["bytes_per_pixel_touched"] = double(bytes) / (100.0 * 100.0);
    state.counters["image_bytes"] = double(img.m_bmpDisplay.DataSize());
}
BENCHMARK(BM_SaveUndoRect100)->Unit(benchmark::kMicrosecond);

// A stroke records the whole image as its rectangle: the cost is one copy
// of the image, nothing cleared first.
void BM_SaveUndoRectWhole(benchmark::State& state)
{
    CPaintImage& img = BenchImage();
    for (auto _ : state) {
        SaveUndoRect(&img, 0, 0, img.m_nWidth, img.m_nHeight, UNDO_BRUSH);
        state.PauseTiming();
        FreeUndoList(&img, 1, img.m_undoList);
        state.ResumeTiming();
    }
    state.counters["image_bytes"] = double(img.m_bmpDisplay.DataSize());
}
BENCHMARK(BM_SaveUndoRectWhole)->Unit(benchmark::kMillisecond);

// Undo then redo of the same step: each restore swaps the rectangle and
// brings the base image in line with the displayed one.
void BM_UndoRedoRect100(benchmark::State& state)
{
    CPaintImage& img = BenchImage();
    FreeUndoList(&img, 1, img.m_undoList);
    FreeUndoList(&img, 1, img.m_redoList);
    SaveUndoRect(&img, 1000, 1000, 1100, 1100, UNDO_BRUSH);
    SaveUndoRect(&img, 1000, 1000, 1100, 1100, UNDO_BRUSH);
    for (auto _ : state) {
        UndoLastStep(&img);
        RedoLastStep(&img);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["list_bytes"] = double(UndoListBytes(img.m_undoList));
}
BENCHMARK(BM_UndoRedoRect100)->Unit(benchmark::kMillisecond);

void BM_SaveUndoImage(benchmark::State& state)
{
    CPaintImage& img = BenchImage();
    for (auto _ : state) {
        SaveUndoImage(&img, UNDO_ROTATE_CANVAS);
        state.PauseTiming();
        FreeUndoList(&img, 1, img.m_undoList);
        state.ResumeTiming();
    }
    state.counters["bytes_per_pixel_touched"] = 3.0;
}
BENCHMARK(BM_SaveUndoImage)->Unit(benchmark::kMillisecond);

} // namespace
