// Peak memory of a whole process that opens a 12-megapixel JPEG, blurs it
// (Gaussian radius 5, recorded for undo as the editor does) and saves it as
// JPEG, beside libvips and ImageMagick doing the same, each in a fresh
// process: the counters are megabytes of peak resident memory (ru_maxrss).
// And the peak of opening a 16384 x 16384 picture into the image object
// (display, base and mask), in bytes a pixel; the time and peak of a
// picture of as many pixels in one column, and of small damaged files (with
// the most their temporary folder held); the editor started with its image
// browser on a folder of costly pictures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench_support.h"
#include "filters/filter_commands.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "platform/cpu_features.h"
#include "platform/thread_memory.h"
#include "../tests/crafted_files.h"
#include "../tests/folder_peak.h"

namespace {

std::string Temp(const std::string& name) { return (std::filesystem::temp_directory_path() / name).string(); }

// The child's work: the picture opened into the image object (display,
// base and mask), a filter applied with its undo step as the filter
// dialogs apply it, then the save.
int OpenFilterSave(const char* in, const char* out)
{
    CPaintImage image;
    if (!image.LoadFromFile(in))
        return 1;
    image.SetHistoryDepth(0);
    const int w = image.m_nWidth, h = image.m_nHeight;
    const bool applied = RunRecorded(
        image,
        [&] {
            if (!SaveUndoRect(&image, 0, 0, w, h, UNDO_BRUSH))
                throw std::bad_alloc();
        },
        [&] {
            image.GaussianBlur(nullptr, nullptr, 0, 0, w, h, 5, TRUE);
            filters::MergeFloatingResult(image);
        });
    if (!applied)
        return 1;
    return SaveBitmapFile(out, image.m_bmpDisplay, FILE_JPEG, 24, 30) == BITMAP_SUCCESS ? 0 : 1;
}

void BM_PeakOpenBlurSave(benchmark::State& state)
{
    // Written by a child: a spawned process counts this one's peak in its
    // own, so the photo never comes into this process.
    const std::string in = Temp("paint_bench_peak_in.jpg");
    if (ChildPeakMb({"/proc/self/exe", "--make-jpeg", in}) < 0) {
        state.SkipWithError("could not write the input");
        return;
    }
    double ours = 0;
    for (auto _ : state)
        ours = ChildPeakMb({"/proc/self/exe", "--open-filter-save", in, Temp("paint_bench_peak_ours.jpg")});
    state.counters["ours_peak_mb"] = ours;
    // The blur's AVX2 kernels keep more per thread: what a processor
    // without AVX-512 needs.
    if (MachineVectorSet() == VectorSet::Avx512)
        state.counters["ours_avx2_peak_mb"] =
            ChildPeakMb({"/proc/self/exe", "--open-filter-save", in, Temp("paint_bench_peak_ours.jpg"), "avx2"});
    state.counters["vips_peak_mb"] =
        ChildPeakMb({"vips", "gaussblur", in, Temp("paint_bench_peak_vips.jpg[Q=85]"), "1.8"});
    state.counters["imagemagick_peak_mb"] = ChildPeakMb(
        {"convert-im6.q16", in, "-gaussian-blur", "0x1.8", "-quality", "85", Temp("paint_bench_peak_im.jpg")});
}
BENCHMARK(BM_PeakOpenBlurSave)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A 50-megapixel photo loaded into the image object, as one strip of an
// uncompressed TIFF and as a progressive JPEG (both written by ImageMagick
// from the photo), beside libvips and ImageMagick loading the same file
// into their own forms: peak megabytes.
void BM_PeakLoad50Mp(benchmark::State& state, const char* ext, const char* writeOptions)
{
    const std::string ppm = Temp("paint_bench_peak_50mp.ppm"), in = Temp(std::string("paint_bench_peak_50mp.") + ext);
    std::vector<std::string> write = {"convert-im6.q16", ppm};
    const std::string options = writeOptions;
    for (std::size_t at = 0, next; at < options.size(); at = next + 1) {
        next = std::min(options.find(' ', at), options.size());
        write.push_back(options.substr(at, next - at));
    }
    write.push_back(in);
    std::error_code ec;
    if (ChildPeakMb({"/proc/self/exe", "--make-ppm", ppm, "8192", "6144"}) < 0 || ChildPeakMb(write) < 0) {
        std::filesystem::remove(ppm, ec);
        state.SkipWithError("could not write the input");
        return;
    }
    std::filesystem::remove(ppm, ec);
    double ours = 0;
    for (auto _ : state)
        ours = ChildPeakMb({"/proc/self/exe", "--open", in});
    state.counters["ours_peak_mb"] = ours;
    const std::string vipsOut = Temp("paint_bench_peak_50mp.v"), imOut = Temp("paint_bench_peak_50mp.rgb");
    state.counters["vips_peak_mb"] = ChildPeakMb({"vips", "copy", in, vipsOut});
    state.counters["imagemagick_peak_mb"] = ChildPeakMb({"convert-im6.q16", in, "-depth", "8", imOut});
    std::filesystem::remove(vipsOut, ec);
    std::filesystem::remove(imOut, ec);
    std::filesystem::remove(in, ec);
}
BENCHMARK_CAPTURE(BM_PeakLoad50Mp, tiff_one_strip, "tif", "-compress none -define tiff:rows-per-strip=6144")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_PeakLoad50Mp, progressive_jpeg, "jpg", "-interlace JPEG -quality 85")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

constexpr int kLargeSide = 16384;

double BytesAPixel(double mb) { return mb < 0 ? mb : mb * 1024.0 * 1024.0 / (double(kLargeSide) * kLargeSide); }

// Writes a 16384 x 16384 PNG (gradients with squares, a few megabytes)
// through the codec layer's own writer. Run in a child process, so that
// this process's peak (which a spawned child inherits in its count) stays
// small.
int MakeLargePng(const char* out)
{
    Bitmap big;
    if (big.Create(kLargeSide, kLargeSide, 24) != BITMAP_SUCCESS)
        return 1;
    for (int y = 0; y < kLargeSide; ++y) {
        std::uint8_t* row = big.RowPtr(y);
        for (int x = 0; x < kLargeSide; ++x, row += 3) {
            row[0] = std::uint8_t(x >> 6);
            row[1] = std::uint8_t(y >> 6);
            row[2] = std::uint8_t((x / 512 + y / 512) & 1 ? 200 : 40);
        }
    }
    std::vector<std::uint8_t> bytes;
    if (codec::WritePng(big, bytes) != BITMAP_SUCCESS)
        return 1;
    return crafted::WriteBytes(out, bytes) ? 0 : 1;
}

// That PNG opened by the editor, by libvips (decoded whole into its own
// file format) and by ImageMagick (decoded whole into raw samples; its
// system policy may refuse a picture this large: then it shows -1).
void BM_PeakOpenLargePng(benchmark::State& state)
{
    const std::string in = Temp("paint_bench_peak_large.png");
    if (ChildPeakMb({"/proc/self/exe", "--make-large-png", in}) < 0) {
        state.SkipWithError("could not write the input");
        return;
    }
    double ours = 0;
    for (auto _ : state)
        ours = ChildPeakMb({"/proc/self/exe", "--open", in});
    state.counters["ours_peak_mb"] = ours;
    state.counters["ours_bytes_a_pixel"] = BytesAPixel(ours);
    const std::string vipsOut = Temp("paint_bench_peak_large.v"), imOut = Temp("paint_bench_peak_large.rgb");
    std::error_code ec;
    state.counters["vips_peak_mb"] = ChildPeakMb({"vips", "copy", in, vipsOut});
    // ImageMagick's system policy refuses a picture this large: it gets a
    // policy of the editor's own limits, read ahead of the system's.
    const std::string policyDir = Temp("paint_bench_magick_policy");
    std::filesystem::create_directories(policyDir);
    const std::string policy = "<policymap>\n"
                               "<policy domain=\"resource\" name=\"width\" value=\"268435456\"/>\n"
                               "<policy domain=\"resource\" name=\"height\" value=\"268435456\"/>\n"
                               "<policy domain=\"resource\" name=\"area\" value=\"268435456\"/>\n"
                               "<policy domain=\"resource\" name=\"memory\" value=\"8GiB\"/>\n"
                               "<policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
                               "<policy domain=\"resource\" name=\"disk\" value=\"8GiB\"/>\n"
                               "</policymap>\n";
    crafted::WriteBytes(policyDir + "/policy.xml", std::vector<std::uint8_t>(policy.begin(), policy.end()));
    state.counters["imagemagick_peak_mb"] =
        ChildPeakMb({"convert-im6.q16", in, "-depth", "8", imOut}, {"MAGICK_CONFIGURE_PATH=" + policyDir});
    std::filesystem::remove_all(policyDir, ec);
    std::filesystem::remove(vipsOut, ec);
    std::filesystem::remove(imOut, ec);
    std::filesystem::remove(in, ec);
}
BENCHMARK(BM_PeakOpenLargePng)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The 16384 x 16384 run-length BMP of a few kilobytes, opened by the editor.
void BM_PeakOpenLargeRleBmp(benchmark::State& state)
{
    const std::string in = Temp("paint_bench_peak_large.bmp");
    if (!crafted::WriteBytes(in, crafted::LargeRleBmp(kLargeSide))) {
        state.SkipWithError("could not write the input");
        return;
    }
    double ours = 0;
    for (auto _ : state)
        ours = ChildPeakMb({"/proc/self/exe", "--open", in});
    state.counters["ours_peak_mb"] = ours;
    state.counters["ours_bytes_a_pixel"] = BytesAPixel(ours);
}
BENCHMARK(BM_PeakOpenLargeRleBmp)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A picture of 2^28 pixels in a kilobyte, as one column and as a square:
// each opened into the image object in a fresh process, the tall one within
// twice the square's time (tall_over_square), both within a few bytes a
// pixel beyond the editor's own three bitmaps.
void BM_OpenTallRleBmp(benchmark::State& state)
{
    const std::string tall = Temp("paint_bench_tall.bmp"), square = Temp("paint_bench_square.bmp");
    if (!crafted::WriteBytes(tall, crafted::RleBmp(1, std::uint32_t(kLargeSide) * kLargeSide)) ||
        !crafted::WriteBytes(square, crafted::RleBmp(kLargeSide, kLargeSide))) {
        state.SkipWithError("could not write the inputs");
        return;
    }
    double tallSeconds = 0, tallMb = 0, squareSeconds = 0, squareMb = 0;
    for (auto _ : state) {
        tallMb = ChildPeakMb({"/proc/self/exe", "--open", tall}, {}, &tallSeconds);
        squareMb = ChildPeakMb({"/proc/self/exe", "--open", square}, {}, &squareSeconds);
    }
    state.counters["tall_s"] = tallSeconds;
    state.counters["tall_peak_mb"] = tallMb;
    state.counters["square_s"] = squareSeconds;
    state.counters["square_peak_mb"] = squareMb;
    state.counters["tall_over_square"] = squareSeconds > 0 ? tallSeconds / squareSeconds : -1;
    std::error_code ec;
    std::filesystem::remove(tall, ec);
    std::filesystem::remove(square, ec);
}
BENCHMARK(BM_OpenTallRleBmp)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Small files that once cost minutes or gigabytes, each loaded in a fresh
// process by the core loader (or the open dialog's preview): seconds, peak
// megabytes and the most megabytes its temporary folder (one of its own)
// held; refused is 1 when the load was refused (as it should be for all
// but the tall picture and the one-pixel GIF).
void BM_SmallCostlyFile(benchmark::State& state, const char* how, crafted::Bytes bytes, const char* ext)
{
    const std::string file = Temp(std::string("paint_bench_costly.") + ext);
    const std::string tempDir = Temp("paint_bench_costly_temp");
    std::error_code ec;
    std::filesystem::create_directories(tempDir, ec);
    if (!crafted::WriteBytes(file, bytes) || ec) {
        state.SkipWithError("could not write the input");
        return;
    }
    const std::vector<std::string> env = {"TMPDIR=" + tempDir, "MAGICK_TEMPORARY_PATH=" + tempDir};
    double seconds = 0, mb = 0, refusedMb = 0;
    long long tempBytes = 0;
    for (auto _ : state) {
        folder_peak::FolderPeak temp(tempDir);
        mb = ChildPeakMb({"/proc/self/exe", how, file}, env, &seconds);
        tempBytes = temp.Stop();
    }
    if (mb < 0) // refused: the peak of the refusal
        refusedMb = ChildPeakMb({"/proc/self/exe", how, file, "--refused"}, env);
    state.counters["s"] = seconds;
    state.counters["peak_mb"] = mb >= 0 ? mb : refusedMb;
    state.counters["temp_mb"] = double(tempBytes) / (1024.0 * 1024.0);
    state.counters["refused"] = mb < 0 ? 1 : 0;
    std::filesystem::remove(file, ec);
    std::filesystem::remove_all(tempDir, ec);
}
BENCHMARK_CAPTURE(BM_SmallCostlyFile, tall_rle_bmp_preview, "--preview",
                  crafted::RleBmp(1, std::uint32_t(kLargeSide) * kLargeSide), "bmp")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, gif_stray_byte, "--load", crafted::GifStrayByte(12000, 8000), "gif")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, gif_large_screen_one_pixel, "--open", crafted::GifOnePixelFrame(16384), "gif")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, wpg_short_bitmap_record, "--load", crafted::WpgShortBitmapRecord(12000, 8000),
                  "wpg")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, wpg_second_bitmap, "--load", crafted::WpgSecondBitmap(12000, 8000), "wpg")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, wpg_short_raster, "--load", crafted::WpgShortRaster(12000, 8000), "wpg")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, wpg2_short_raster, "--load", crafted::Wpg2Bitmap(12000, 8000, 2000), "wpg")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, pict_pixel_map_past_frame, "--load",
                  crafted::Pict(crafted::PictShape{40, 30, 40, 30, 40, 16384, 900}), "pct")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, pict_large_frame, "--load",
                  crafted::Pict(crafted::PictShape{16384, 16384, 40, 30, 40, 30, 30}), "pct")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, ico_png_16384, "--load", crafted::IcoPng(16384, 16384), "ico")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, rle8_bmp_without_end, "--load", crafted::RleBmpWithoutEnd(16384, 8, 400), "bmp")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, rle4_bmp_without_end, "--load", crafted::RleBmpWithoutEnd(16384, 4, 100), "bmp")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, eps_16000_points, "--load", crafted::Eps(16000, 16000), "eps")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, eps_endless_loop, "--load", crafted::Eps(20, 20, "{ 1 pop } loop"), "eps")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallCostlyFile, eps_endless_allocation, "--load",
                  crafted::Eps(20, 20, "/a [ 0 1 100000 { pop 1000000 string } for ] def"), "eps")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The editor itself (beside this program's folder), started with the image
// browser on a folder of two 16384 x 16384 run-length BMPs of a kilobyte each
// and a small picture, and made to quit once it has been up for a few
// seconds: its peak megabytes, and the seconds from its start to its end.
void BM_PeakBrowserFolder(benchmark::State& state)
{
    const std::filesystem::path paint =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "Paint";
    const std::filesystem::path root = Temp("paint_bench_browser");
    const std::filesystem::path home = root / "home";
    std::filesystem::create_directories(home);
    if (!std::filesystem::exists(paint) || !crafted::WriteBytes((home / "large1.bmp").string(), crafted::LargeRleBmp(kLargeSide)) ||
        !crafted::WriteBytes((home / "large2.bmp").string(), crafted::LargeRleBmp(kLargeSide)) ||
        !crafted::WriteBytes((home / "small.bmp").string(), crafted::PaintedRleBmp(256))) {
        state.SkipWithError("no editor beside this program, or could not write the folder");
        return;
    }
    constexpr int kUpMs = 3000;
    double seconds = 0, mb = 0;
    for (auto _ : state)
        mb = ChildPeakMb({paint.string()},
                    {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
                     "QT_QPA_PLATFORM=offscreen", "PAINT_SCREENSHOT=" + (root / "shot.png").string(),
                     "PAINT_SCREENSHOT_DELAY=" + std::to_string(kUpMs)},
                    &seconds);
    state.counters["peak_mb"] = mb;
    state.counters["s"] = seconds;
    state.counters["s_after_up"] = seconds - kUpMs / 1000.0;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_PeakBrowserFolder)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The child's work for those: the core loader at the stored depth, or the
// preview at its budget. Exits 0 when the load succeeded; with "--refused"
// the other way round, so that a refusal's peak is measured too.
int LoadOnly(const char* in, bool preview, bool refusedWanted)
{
    Bitmap bmp;
    ImageFileInfo info;
    const int rc = preview ? LoadBitmapPreview(in, std::int64_t(16) << 20, bmp, info) : LoadBitmapFile(in, bmp, &info, 0);
    return (rc == BITMAP_SUCCESS) != refusedWanted ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    ShareOneAllocationArena(); // as the editor's main does first
    if ((argc == 3 || argc == 4) && (std::string(argv[1]) == "--load" || std::string(argv[1]) == "--preview"))
        return LoadOnly(argv[2], std::string(argv[1]) == "--preview", argc == 4);
    if (argc == 4 && std::string(argv[1]) == "--open" && std::string(argv[3]) == "--refused")
        return OpenIntoImage(argv[2]) == 0 ? 1 : 0;
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--open-filter-save") {
        if (argc == 5 && std::string(argv[4]) == "avx2")
            LimitVectorSet(VectorSet::Avx2);
        return OpenFilterSave(argv[2], argv[3]);
    }
    if (argc == 3 && std::string(argv[1]) == "--open")
        return OpenIntoImage(argv[2]);
    if (argc == 5 && std::string(argv[1]) == "--make-ppm") {
        WritePpm(BenchPhotoOfSize(std::stoi(argv[3]), std::stoi(argv[4])), argv[2]);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--make-jpeg")
        return SaveBitmapFile(argv[2], BenchPhoto(), FILE_JPEG, 24, 30) == BITMAP_SUCCESS ? 0 : 1;
    if (argc == 3 && std::string(argv[1]) == "--make-large-png")
        return MakeLargePng(argv[2]);
    return RunBenchmarks(argc, argv);
}
