#include "bench_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "image/paint_image.h"
#include "platform/random.h"

const Bitmap& BenchPhoto()
{
    static const Bitmap photo = [] {
        Bitmap b;
        b.Create(4000, 3000, 24);
        RandomGenerator rng(7);
        for (int y = 0; y < b.GetHeight(); ++y) {
            std::uint8_t* row = b.RowPtr(y);
            for (int x = 0; x < b.GetWidth(); ++x) {
                int n = rng.Next() & 31;
                row[x * 3] = static_cast<std::uint8_t>((x * 255 / 3999 + n) & 0xFF);
                row[x * 3 + 1] = static_cast<std::uint8_t>((y * 255 / 2999 + n) & 0xFF);
                row[x * 3 + 2] = static_cast<std::uint8_t>(((x + y) / 27 + n) & 0xFF);
            }
        }
        return b;
    }();
    return photo;
}

void PutBenchPhoto(CPaintImage& image)
{
    const Bitmap& photo = BenchPhoto();
    image.m_bmpDisplay.Copy(photo);
    image.m_bmpBase.Copy(photo);
    image.m_nWidth = photo.GetWidth();
    image.m_nHeight = photo.GetHeight();
    image.m_nBitsPerPixel = 24;
}

namespace {
std::string PhotoPpm()
{
    static const std::string path = [] {
        auto p = std::filesystem::temp_directory_path() / "paint_bench_photo.ppm";
        const Bitmap& b = BenchPhoto();
        std::ofstream out(p, std::ios::binary);
        out << "P6\n" << b.GetWidth() << " " << b.GetHeight() << "\n255\n";
        std::string row(std::size_t(b.GetWidth()) * 3, '\0');
        for (int y = 0; y < b.GetHeight(); ++y) {
            const std::uint8_t* src = b.RowPtr(y);
            for (int x = 0; x < b.GetWidth(); ++x) {
                row[x * 3] = static_cast<char>(src[x * 3 + 2]);
                row[x * 3 + 1] = static_cast<char>(src[x * 3 + 1]);
                row[x * 3 + 2] = static_cast<char>(src[x * 3]);
            }
            out.write(row.data(), static_cast<std::streamsize>(row.size()));
        }
        return p.string();
    }();
    return path;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
}
} // namespace

double TimeImageMagick(const std::string& args)
{
    if (std::system("command -v convert-im6.q16 >/dev/null 2>&1") != 0)
        return -1.0;
    std::string a = args;
    ReplaceAll(a, "IN", PhotoPpm());
    ReplaceAll(a, "OUT", (std::filesystem::temp_directory_path() / "paint_bench_out").string());
    const std::string cmd = "convert-im6.q16 " + a + " >/dev/null 2>&1";
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    auto end = std::chrono::steady_clock::now();
    if (rc != 0)
        return -1.0;
    return std::chrono::duration<double>(end - start).count();
}

double TimeVipsCommand(const std::string& args)
{
    if (std::system("command -v vips >/dev/null 2>&1") != 0)
        return -1.0;
    std::string a = args;
    ReplaceAll(a, "IN", PhotoPpm());
    ReplaceAll(a, "OUT", (std::filesystem::temp_directory_path() / "paint_bench_vips_out").string());
    const std::string cmd = "vips " + a + " >/dev/null 2>&1";
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    auto end = std::chrono::steady_clock::now();
    if (rc != 0)
        return -1.0;
    return std::chrono::duration<double>(end - start).count();
}
