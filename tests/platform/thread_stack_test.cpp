// The stack a thread is given (kThreadStackBytes) holds the deepest work a
// thread does four times over (once over in the sanitizer's build): every decoder and encoder, every filter the
// dialogs and commands call, the outline tracer. Each runs on a thread of
// its own whose stack was filled with a mark beforehand; what the work wrote
// over is what it used. The bands run on that thread too (one thread), as a
// pool worker runs them.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "filters/filter_descriptors.h"
#include "image/outline_tracer.h"
#include "image/paint_image.h"
#include "platform/bitmap.h"
#include "platform/codecs.h"
#include "platform/parallel_rows.h"
#include "platform/thread_memory.h"
#include "jpeg_writer.h"
#include "../crafted_files.h"
#include "../scratch_folder.h"
#include "../stack_used.h"

namespace {

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's own frames and red zones are the margin there: the work
// must still fit.
constexpr std::size_t kMargin = 1;
#else
constexpr std::size_t kMargin = 4;
#endif

// A picture with edges and noise, so every decoder and filter takes its
// longest path.
Bitmap Picture(int w, int h)
{
    Bitmap bmp;
    EXPECT_EQ(bmp.Create(w, h, 24), BITMAP_SUCCESS);
    std::uint32_t s = 12345;
    for (int y = 0; y < h; ++y) {
        BYTE* row = bmp.RowPtr(y);
        for (int x = 0; x < 3 * w; ++x) {
            s = s * 1664525u + 1013904223u;
            row[x] = BYTE(((x / 24 + y / 8) & 1 ? 200 : 40) + (s >> 28));
        }
    }
    return bmp;
}

struct ThreadLimit {
    explicit ThreadLimit(int n) { SetParallelThreadLimit(n); }
    ~ThreadLimit() { SetParallelThreadLimit(0); }
};

class ThreadStack : public testing::Test {
protected:
    // Every job's use, reported, and the deepest checked against the stack given.
    void Check(const std::string& what, const std::function<void()>& job)
    {
        const std::size_t used = StackUsed(job);
        std::printf("stack %-40s %7zu bytes\n", what.c_str(), used);
        EXPECT_LE(used * kMargin, kThreadStackBytes) << what << " takes " << used << " bytes of stack";
        deepest = std::max(deepest, used);
    }
    void TearDown() override { std::printf("deepest: %zu bytes\n", deepest); }

    ThreadLimit oneThread{1};
    std::size_t deepest = 0;
};

TEST_F(ThreadStack, EveryCodecSavesAndReadsWithinAQuarterOfTheStack)
{
    const Bitmap pic = Picture(300, 200);
    const struct {
        const char* name;
        int format;
        int bits;
    } kinds[] = {
        {"s.bmp", FILE_BMP, 24}, {"s.jpg", FILE_JPEG, 24}, {"s.tif", FILE_TIF, 24}, {"s.tif", FILE_TIF, 8},
        {"s.cut", FILE_CUT, 8},  {"s.wpg", FILE_WPG, 8},   {"s.pcx", FILE_PCX, 24}, {"s.psd", FILE_PSD, 24},
        {"s.sgi", FILE_SGI, 24}, {"s.pct", FILE_PCT, 24},  {"s.png", FILE_PNG, 24}, {"s.gif", FILE_GIF, 8},
        {"s.tga", FILE_TGA, 24},
    };
    for (const auto& k : kinds) {
        const std::string path = scratch::Path(k.name);
        const std::string what = std::string(k.name) + " " + std::to_string(k.bits);
        int saved = -1, loaded = -1;
        Check("save " + what, [&] { saved = SaveBitmapFile(path, pic, k.format, k.bits, 30); });
        if (saved != BITMAP_SUCCESS)
            continue; // a format this build does not save
        Bitmap back;
        Check("read " + what, [&] { loaded = LoadBitmapFile(path, back); });
        EXPECT_EQ(loaded, BITMAP_SUCCESS) << what;
        ImageFileInfo info;
        Bitmap preview;
        Check("preview " + what, [&] { loaded = LoadBitmapPreview(path, std::int64_t(1) << 20, preview, info, 60, 60); });
        EXPECT_EQ(loaded, BITMAP_SUCCESS) << what;
    }
    // A PostScript picture, drawn by the interpreter.
    {
        const crafted::Bytes eps = crafted::Eps(120, 90, "0 0 1 setrgbcolor 10 10 100 70 rectfill");
        Bitmap back;
        int loaded = -1;
        Check("read EPS", [&] { loaded = LoadBitmapMemory(eps.data(), eps.size(), "eps", back); });
        EXPECT_EQ(loaded, BITMAP_SUCCESS);
    }
    // A progressive JPEG (the browser's thumbnails), and one in arithmetic coding.
    for (const bool arithmetic : {false, true}) {
        codec_test::JpegShape shape;
        shape.width = 300;
        shape.height = 200;
        shape.progressive = true;
        shape.arithmetic = arithmetic;
        const std::vector<std::uint8_t> bytes = codec_test::WriteJpeg(shape, [](int x, int y, std::uint8_t* p) {
            p[0] = std::uint8_t(x * 7);
            p[1] = std::uint8_t(y * 5);
            p[2] = std::uint8_t(x ^ y);
        });
        const std::string what = arithmetic ? "progressive arithmetic JPEG" : "progressive JPEG";
        int loaded = -1;
        Bitmap back;
        Check("read " + what, [&] { loaded = LoadBitmapMemory(bytes.data(), bytes.size(), "jpg", back); });
        EXPECT_EQ(loaded, BITMAP_SUCCESS) << what;
    }
}

TEST_F(ThreadStack, EveryFilterAndTheTracerWithinAQuarterOfTheStack)
{
    const Bitmap pic = Picture(120, 90);
    for (const auto table : {filters::FilterDescriptors(), filters::UnopenedFilterDescriptors()}) {
        for (const filters::FilterDescriptor& d : table) {
            for (const bool top : {false, true}) {
                filters::FilterValues values = filters::DefaultValues(d);
                if (top)
                    for (std::size_t i = 0; i < values.size() && i < d.params.size(); ++i)
                        values[i] = d.params[i].dMax;
                CPaintImage image;
                Bitmap display;
                ASSERT_EQ(display.Copy(pic), BITMAP_SUCCESS);
                image.SetDisplayBitmap(std::move(display));
                Bitmap preview, source;
                ASSERT_EQ(preview.Copy(pic), BITMAP_SUCCESS);
                ASSERT_EQ(source.Copy(pic), BITMAP_SUCCESS);
                Check(std::string(d.pszDialog) + (top ? " at most" : ""), [&] {
                    filters::CallFilter(d, image, &preview, &source, 0, 0, 120, 90, values, TRUE);
                });
            }
        }
    }
    // A speckled mask: the most runs and segments a row can have.
    const int w = 640, h = 480;
    std::vector<BYTE> mask(std::size_t(w) * h);
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = ((i * 2654435761u) >> 7) % 3 == 0 ? 255 : 0;
    std::size_t segments = 0;
    Check("outline tracer", [&] {
        COutlineTracer tracer;
        segments = tracer.Trace(mask.data(), w, h, CRect(0, 0, w, h)).size();
    });
    EXPECT_GT(segments, 1000u);
}

} // namespace
