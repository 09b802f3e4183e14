// What a step leaves held once it is over, read from /proc/self/smaps: the
// address space (what a ceiling counts) and the resident pages, by kind of
// mapping, after a 48-megapixel JPEG save and after the browser's
// progressive thumbnails decoded on four threads; then once more after the
// kept blocks were given back. Each case runs in a fresh process (a fork),
// against the figures taken just before its step.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/bitmap.h"
#include "platform/codecs.h"
#include "platform/kept_blocks.h"
#include "../tests/platform/jpeg_writer.h"

namespace {

struct Held {
    double sizeMb = 0, rssMb = 0;
};

// Address space and resident memory of every mapping, by kind: the heap,
// anonymous mappings (pixel blocks, thread stacks, the allocator's other
// mappings), files, the rest.
std::map<std::string, Held> Mappings()
{
    std::map<std::string, Held> out;
    std::ifstream smaps("/proc/self/smaps");
    std::string line, kind;
    while (std::getline(smaps, line)) {
        const std::size_t colon = line.find(':');
        const bool header = colon == std::string::npos || line.find(' ') < colon;
        if (header) {
            // "start-end perms offset dev inode   path"
            std::size_t at = 0;
            for (int field = 0; field < 5 && at != std::string::npos; ++field)
                at = line.find(' ', at + 1);
            const std::size_t from = at == std::string::npos ? at : line.find_first_not_of(' ', at);
            const std::string path = from == std::string::npos ? "" : line.substr(from);
            if (path.empty())
                kind = "anonymous";
            else if (path == "[heap]")
                kind = "heap";
            else if (path[0] == '/')
                kind = "files";
            else
                kind = "other";
            continue;
        }
        const double kb = std::strtod(line.c_str() + colon + 1, nullptr);
        if (line.rfind("Size:", 0) == 0)
            out[kind].sizeMb += kb / 1024;
        else if (line.rfind("Rss:", 0) == 0)
            out[kind].rssMb += kb / 1024;
    }
    return out;
}

std::string Temp(const std::string& name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Runs step in a fresh process and reports what it left held, before and
// after the kept blocks were given back.
template <class Step> void HeldAfter(benchmark::State& state, Step step)
{
    for (auto _ : state) {
        const std::string result = Temp("paint-held-" + std::to_string(::getpid()));
        const pid_t pid = ::fork();
        if (pid == 0) {
            const auto before = Mappings();
            step();
            const auto after = Mappings();
            GiveBackKeptBlocks();
            const auto given = Mappings();
            {
                std::ofstream out(result);
                for (const auto* m : {&after, &given})
                    for (const auto& [kind, held] : *m)
                        out << kind << ' ' << held.sizeMb - (before.count(kind) ? before.at(kind).sizeMb : 0) << ' '
                            << held.rssMb - (before.count(kind) ? before.at(kind).rssMb : 0) << '\n';
            }
            std::_Exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::ifstream in(result);
        std::string kind;
        double as = 0, rss = 0;
        std::map<std::string, int> seen;
        while (in >> kind >> as >> rss) {
            const char* suffix = seen[kind]++ ? "_given" : "";
            state.counters[kind + "_as_MB" + suffix] = as;
            state.counters[kind + "_rss_MB" + suffix] = rss;
        }
        std::remove(result.c_str());
    }
}

void BM_HeldAfterJpegSave(benchmark::State& state)
{
    HeldAfter(state, [] {
        const std::string path = Temp("paint-held.jpg");
        {
            const Bitmap& photo = BenchPhotoOfSize(8000, 6000);
            SaveBitmapFile(path, photo, FILE_JPEG, 24, 30);
        }
        std::remove(path.c_str());
    });
}
BENCHMARK(BM_HeldAfterJpegSave)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HeldAfterProgressiveThumbnails(benchmark::State& state)
{
    // Twelve progressive photos of 12 megapixels, decoded for 160-pixel
    // cells four at a time, as the browser's workers do.
    std::vector<std::string> files;
    {
        codec_test::JpegShape shape;
        shape.width = 4000;
        shape.height = 3000;
        shape.progressive = true;
        shape.quality = 92;
        const std::vector<std::uint8_t> bytes = codec_test::WriteJpeg(shape, [](int x, int y, std::uint8_t* p) {
            p[0] = std::uint8_t(x / 7 + y / 11);
            p[1] = std::uint8_t((x * y) >> 9);
            p[2] = std::uint8_t(x ^ y);
        });
        for (int i = 0; i < 12; ++i) {
            files.push_back(Temp("paint-held-" + std::to_string(i) + ".jpg"));
            std::ofstream(files.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    HeldAfter(state, [&] {
        std::vector<std::thread> workers;
        for (int t = 0; t < 4; ++t)
            workers.emplace_back([&, t] {
                for (std::size_t i = std::size_t(t); i < files.size(); i += 4) {
                    Bitmap thumb;
                    ImageFileInfo info;
                    LoadBitmapPreview(files[i], std::int64_t(160) * 160, thumb, info, 160, 160);
                }
            });
        for (auto& w : workers)
            w.join();
    });
    for (const std::string& f : files)
        std::remove(f.c_str());
}
BENCHMARK(BM_HeldAfterProgressiveThumbnails)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
