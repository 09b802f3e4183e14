// The stack the file workers' jobs take: each save format written, read
// back and previewed, and the crafted files of the tests read and
// previewed, each on a thread whose stack is painted beforehand; stack_kb
// is the deepest the job reached. The workers' stack size
// (kUserFileWorkerStack) is set from the largest of these with room to
// spare; run it in the sanitizer's build too (build-asan/bench).
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../tests/crafted_files.h"
#include "../tests/stack_used.h"
#include "app/image_preview.h"
#include "bench_support.h"
#include "platform/codecs.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"

namespace {

std::string PathFor(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("paint_bench_stack_" + name)).string();
}

void Report(benchmark::State& state, std::size_t used)
{
    state.counters["stack_kb"] = double(used) / 1024;
    state.counters["worker_stack_kb"] = double(kUserFileWorkerStack) / 1024;
}

// The deepest of an open and of a preview of path.
std::size_t OpenAndPreviewStack(const std::string& path)
{
    const std::size_t open = StackUsed([&] {
        Bitmap back;
        LoadBitmapFile(path, back, nullptr, 24);
    });
    return std::max(open, StackUsed([&] { DecodeImagePreview(UserPathFromBytes(path), QSize(150, 150)); }));
}

// The deepest of a save, an open and a preview of the photo in format.
void BM_SaveOpenPreview(benchmark::State& state, const char* ext, int format)
{
    const std::string path = PathFor(std::string("photo.") + ext);
    const Bitmap& photo = BenchPhotoOfSize(1600, 1200);
    std::size_t used = 0;
    for (auto _ : state) {
        used = std::max(used, StackUsed([&] { SaveBitmapFile(path, photo, format, 24, 30); }));
        used = std::max(used, OpenAndPreviewStack(path));
    }
    std::filesystem::remove(path);
    Report(state, used);
}

// The deepest of an open and a preview of a crafted file.
void BM_OpenCrafted(benchmark::State& state, const char* name, std::function<crafted::Bytes()> make)
{
    const std::string path = PathFor(name);
    const crafted::Bytes bytes = make();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::size_t used = 0;
    for (auto _ : state) {
        used = std::max(used, OpenAndPreviewStack(path));
    }
    std::filesystem::remove(path);
    Report(state, used);
}

// Registered from tables: every save format, and the crafted files.
const bool g_registered = [] {
    const struct {
        const char* name;
        int format;
    } saved[] = {{"bmp", FILE_BMP}, {"jpg", FILE_JPEG}, {"tif", FILE_TIF}, {"pcx", FILE_PCX}, {"wpg", FILE_WPG},
                 {"pct", FILE_PCT}, {"psd", FILE_PSD},  {"cut", FILE_CUT},  {"sgi", FILE_SGI}};
    for (const auto& s : saved)
        benchmark::RegisterBenchmark((std::string("BM_SaveOpenPreview/") + s.name).c_str(), BM_SaveOpenPreview, s.name,
                                     s.format)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    const struct {
        const char* name;
        std::function<crafted::Bytes()> make;
    } crafted[] = {
        {"layers.psd", [] { return crafted::PsdLayered(64, 64, {crafted::PsdRgbLayer(64, 64), crafted::PsdRgbLayer(32, 32)}); }},
        {"rle.psd", [] { return crafted::PsdRle(300, 200); }},
        {"deflate.tif", [] { return crafted::TiffOneDeflatedStrip(300, 200); }},
        {"p.png", [] { return crafted::Png(300, 200, 8, 2); }},
        {"p.gif", [] { return crafted::Gif(300, 200); }},
        {"p.tga", [] { return crafted::TgaRle(300, 200); }},
        {"p.dcx", [] { return crafted::Dcx(300, 200); }},
        {"crafted.pct", [] { return crafted::Pict(300, 200); }},
        {"p.ico", [] { return crafted::IcoPng(64, 64); }},
        {"progressive.jpg", [] { return crafted::BlankProgressiveJpeg(300, 200, true); }},
        {"rle.bmp", [] { return crafted::PaintedRleBmp(256); }},
    };
    for (const auto& c : crafted)
        benchmark::RegisterBenchmark((std::string("BM_OpenCrafted/") + c.name).c_str(), BM_OpenCrafted, c.name, c.make)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
