// Load and save of the 12-megapixel photo in the common formats, beside
// libvips (vips_ms) and ImageMagick (imagemagick_ms) doing the same in the
// same run, their start-up and own file handling taken off (the time of a
// plain copy of their native file subtracted). JPEG at quality 85 for all
// three; TIFF with LZW for all three.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_support.h"
#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "platform/parallel_rows.h"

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
        int r = codec::WritePng(BenchPhoto(), bytes);
        return r == BITMAP_SUCCESS ? WriteFileAtomic(PathFor(ext), bytes) : r;
    }
    // Quality factor 30 is libjpeg's 85.
    return SaveBitmapFile(PathFor(ext), BenchPhoto(), format, 24, 30);
}

struct Peer {
    const char* vipsSave; // vips arguments, empty when vips has no such saver
    const char* imSave;
};

Peer PeerFor(int format)
{
    switch (format) {
    case FILE_JPEG: return {"copy IN OUT.jpg[Q=85]", "IN -quality 85 OUT.jpg"};
    case FILE_PNG: return {"copy IN OUT.png", "IN OUT.png"};
    case FILE_TIF: return {"copy IN OUT.tif[compression=lzw]", "IN -compress lzw OUT.tif"};
    case FILE_BMP: return {"", "IN OUT.bmp"};
    default: return {"", ""};
    }
}

void BM_Save(benchmark::State& state, const char* ext, int format)
{
    for (auto _ : state)
        if (Save(ext, format) != BITMAP_SUCCESS)
            state.SkipWithError("save failed");
    const Peer peer = PeerFor(format);
    AddPeerCounters(state, peer.vipsSave, peer.imSave);
    state.counters["file_mb"] = double(std::filesystem::file_size(PathFor(ext))) / (1 << 20);
}

// The JPEG save on one thread, where one encoder takes the whole picture.
// The encode meets libvips and ImageMagick in process, on one thread
// and on all cores, in bench_peers_in_process.
void BM_SaveJpegOneThread(benchmark::State& state)
{
    SetParallelThreadLimit(1);
    for (auto _ : state)
        if (Save("jpg", FILE_JPEG) != BITMAP_SUCCESS)
            state.SkipWithError("save failed");
    SetParallelThreadLimit(0);
}

// The JPEG encode alone, into memory: the save above less its file writing
// and the flush to disk before the file is swapped in.
void BM_EncodeJpeg(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes;
    for (auto _ : state)
        if (codec::WriteJpeg(BenchPhoto(), 30, bytes) != BITMAP_SUCCESS)
            state.SkipWithError("encode failed");
}

void BM_Load(benchmark::State& state, const char* ext, int format)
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
    // The same file read by the peers into their own form.
    const std::string file = PathFor(ext);
    AddPeerCounters(state, format == FILE_BMP ? "" : "copy " + file + " OUT", file + " OUT");
}

} // namespace

BENCHMARK_CAPTURE(BM_Save, jpeg, "jpg", FILE_JPEG)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SaveJpegOneThread)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, png, "png", FILE_PNG)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, tiff, "tif", FILE_TIF)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, bmp, "bmp", FILE_BMP)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, jpeg, "jpg", FILE_JPEG)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, png, "png", FILE_PNG)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, tiff, "tif", FILE_TIF)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, bmp, "bmp", FILE_BMP)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
