// The image dialogs' heavy paths as the commands run them (history step
// included): image size bicubic 12 -> 3 and 3 -> 12 megapixels, and the
// conversion to 256 colours with Floyd-Steinberg dithering, each beside
// libvips and ImageMagick on the same picture.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "image/history_code.h"
#include "image/image_commands.h"
#include "image/paint_image.h"

namespace {

void FreshImage(CPaintImage& image, const Bitmap& photo)
{
    Bitmap copy = photo;
    image.SetDisplayBitmap(std::move(copy));
    image.m_nColorMode = 4;
    image.m_nBitsPerPixel = 24;
    image.StartHistory(UNDO_NEW_IMAGE);
}

} // namespace

static void BM_ImageSizeBicubic12To3(benchmark::State& state)
{
    const Bitmap& photo = BenchPhoto();
    for (auto _ : state) {
        state.PauseTiming();
        CPaintImage image;
        FreshImage(image, photo);
        state.ResumeTiming();
        benchmark::DoNotOptimize(imagecmd::ResizeImage(image, 2000, 1500, SIZE_BICUBIC));
    }
    AddPeerCounters(state, "resize IN OUT 0.5 --kernel cubic", "IN -filter Catrom -resize 2000x1500! OUT");
}
BENCHMARK(BM_ImageSizeBicubic12To3)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_ImageSizeBicubic3To12(benchmark::State& state)
{
    const Bitmap& photo = BenchPhotoOfSize(2000, 1500);
    for (auto _ : state) {
        state.PauseTiming();
        CPaintImage image;
        FreshImage(image, photo);
        state.ResumeTiming();
        benchmark::DoNotOptimize(imagecmd::ResizeImage(image, 4000, 3000, SIZE_BICUBIC));
    }
    AddPeerCounters(state, "resize IN OUT 2 --kernel cubic", "IN -filter Catrom -resize 4000x3000! OUT", 2000, 1500);
}
BENCHMARK(BM_ImageSizeBicubic3To12)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_ColorMode256Dithered(benchmark::State& state)
{
    const Bitmap& photo = BenchPhoto();
    for (auto _ : state) {
        state.PauseTiming();
        CPaintImage image;
        FreshImage(image, photo);
        state.ResumeTiming();
        benchmark::DoNotOptimize(imagecmd::ConvertColorMode(
            image, imagecmd::MODE_256, CRF_OPTIMIZEDPALETTE | CRF_FLOYDSTEINDITHERING, 92));
    }
    // vips quantises only when it writes a palette PNG; its encoding is counted too.
    AddPeerCounters(state, "pngsave IN OUT.png --palette --dither 1 --compression 0",
                    "IN -dither FloydSteinberg -colors 256 OUT");
}
BENCHMARK(BM_ColorMode256Dithered)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
