// Load and save of the 12-megapixel photo in the common formats, beside
// ImageMagick's command line doing the same (counter "convert_s", seconds for
// one run including its start-up; -1 when the tool is missing).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "bench_support.h"
#include "platform/codecs.h"
#include "platform/codecs_internal.h"

namespace {

std::string PathFor(const char* ext)
{
    return (std::filesystem::temp_directory_path() / (std::string("paint_bench_codec.") + ext)).string();
}

// PNG is read by the editor but not one of its save formats: write it
// through the codec layer directly.
int Save(const char* ext, int format)
{
    if (format == FILE_PNG) {
        std::vector<std::uint8_t> bytes;
        int r = codec::WriteMagick(BenchPhoto(), FILE_PNG, 0, bytes);
        return r == BITMAP_SUCCESS ? WriteFileAtomic(PathFor(ext), bytes) : r;
    }
    return SaveBitmapFile(PathFor(ext), BenchPhoto(), format, 24, 30);
}

double ConvertOnce(const std::string& key, const std::string& args)
{
    static std::map<std::string, double> cache;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, TimeImageMagick(args)).first;
    return it->second;
}

void BM_Save(benchmark::State& state, const char* ext, int format, const char* imFormat)
{
    for (auto _ : state)
        if (Save(ext, format) != BITMAP_SUCCESS)
            state.SkipWithError("save failed");
    state.counters["convert_s"] =
        ConvertOnce(std::string("save.") + ext, std::string("IN -quality 85 ") + imFormat + ":OUT");
}

void BM_Load(benchmark::State& state, const char* ext, int format, const char* /*imFormat*/)
{
    if (Save(ext, format) != BITMAP_SUCCESS) {
        state.SkipWithError("could not write the input");
        return;
    }
    Bitmap b;
    for (auto _ : state) {
        if (LoadBitmapFile(PathFor(ext), b, nullptr, 24) != BITMAP_SUCCESS)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(b.Data());
    }
    state.counters["convert_s"] = ConvertOnce(std::string("load.") + ext, PathFor(ext) + " null:");
}

} // namespace

BENCHMARK_CAPTURE(BM_Save, jpeg, "jpg", FILE_JPEG, "jpeg")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, png, "png", FILE_PNG, "png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, tiff, "tif", FILE_TIF, "tiff")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, bmp, "bmp", FILE_BMP, "bmp3")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, jpeg, "jpg", FILE_JPEG, "jpeg")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, png, "png", FILE_PNG, "png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, tiff, "tif", FILE_TIF, "tiff")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, bmp, "bmp", FILE_BMP, "bmp3")->Unit(benchmark::kMillisecond)->UseRealTime();
