// What a thumbnail's or preview's decode takes of memory is told before it
// starts, from the file's head, and a picture that would take more than the
// budget is refused unread: libjpeg keeps every coefficient of a progressive
// JPEG however small the picture decoded (a thumbnail read from the DC scans
// alone takes far less, but a damaged file goes back to libjpeg, so the
// estimate is libjpeg's). Each load runs in a
// process of its own with a ceiling a gigabyte above what it holds, and
// reports the code, its peak and the estimate.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/codecs.h"
#include "child_test.h"
#include "../crafted_files.h"
#include "../scratch_folder.h"

namespace {

namespace fs = std::filesystem;

#ifdef __SANITIZE_ADDRESS__
constexpr bool kPreviewCeilingApplies = false; // the sanitizer's shadow fills any ceiling
#else
constexpr bool kPreviewCeilingApplies = true;
#endif

struct PreviewOutcome {
    int code = 1;
    long grownKb = -1; // the peak above what the process held before the load
    long long estimate = -1;
    int width = 0, height = 0;
};

PreviewOutcome PreviewInChild(const crafted::Bytes& bytes, const std::string& name)
{
    const fs::path file = scratch::Folder() / name;
    const fs::path result = scratch::Folder() / (name + ".result");
    PreviewOutcome o;
    if (!crafted::WriteBytes(file.string(), bytes) ||
        !child_test::Run("PreviewChild.DISABLED_Load",
                         {"PAINT_PREVIEW_FILE=" + file.string(), "PAINT_PREVIEW_RESULT=" + result.string()},
                         {"PAINT_PREVIEW_"}))
        return o;
    std::ifstream(result) >> o.code >> o.grownKb >> o.estimate >> o.width >> o.height;
    fs::remove(file);
    return o;
}

} // namespace

// Run by PreviewInChild only.
TEST(PreviewChild, DISABLED_Load)
{
    const char* file = std::getenv("PAINT_PREVIEW_FILE");
    const char* result = std::getenv("PAINT_PREVIEW_RESULT");
    ASSERT_TRUE(file && result);
    InitImageCodecs();
    ImageFileInfo info;
    const long long estimate = PreviewDecodeBytes(file, std::int64_t(16) << 20, info, 150, 150);
    if (kPreviewCeilingApplies) {
        const rlim_t ceiling = rlim_t(child_test::StatusKb("VmSize:")) * 1024 + (rlim_t(1) << 30);
        const rlimit limit{ceiling, ceiling};
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    }
    const long before = child_test::StatusKb("VmRSS:");
    Bitmap bmp;
    const int code = LoadBitmapPreview(file, std::int64_t(16) << 20, bmp, info, 150, 150);
    std::ofstream(result) << code << ' ' << child_test::StatusKb("VmHWM:") - before << ' ' << estimate << ' '
                          << info.width << ' ' << info.height << '\n';
}

// Legal progressive photos: a 16384 x 16384 one would hold 1.6 GB (0.8 GB
// subsampled) for a thumbnail and is refused from its head, its size told;
// a 50-megapixel one still gets its thumbnail, within what was estimated.
TEST(PreviewCost, ProgressiveJpegsWithinTheBudgetOrRefusedFromTheirHead)
{
    struct Row {
        const char* what;
        unsigned w, h;
        bool subsampled;
        int want;
    };
    const Row rows[] = {
        {"16384 square, 4:4:4", 16384, 16384, false, BITMAP_ERROR_TOO_LARGE},
        {"16384 square, 4:2:0", 16384, 16384, true, BITMAP_ERROR_TOO_LARGE},
        {"50 MP, 4:4:4", 8192, 6144, false, BITMAP_SUCCESS},
        {"50 MP, 4:2:0", 8192, 6144, true, BITMAP_SUCCESS},
    };
    for (const Row& r : rows) {
        const crafted::Bytes bytes = crafted::BlankProgressiveJpeg(r.w, r.h, r.subsampled);
        EXPECT_LT(bytes.size(), std::size_t(2) << 20) << r.what;
        const PreviewOutcome o = PreviewInChild(bytes, "progressive.jpg");
        EXPECT_EQ(o.code, r.want) << r.what;
        EXPECT_EQ(o.width, int(r.w)) << r.what;
        EXPECT_EQ(o.height, int(r.h)) << r.what;
        EXPECT_GT(o.estimate, 0) << r.what;
        if (!kPreviewCeilingApplies)
            continue;
        if (r.want == BITMAP_SUCCESS) {
            EXPECT_LE(o.estimate, kPreviewMaxBytes) << r.what;
            // The estimate bounds what the decode allocates (pages the
            // allocator kept from before aside).
            EXPECT_LE(o.grownKb, o.estimate / 1024 + 8 * 1024) << r.what;
        } else {
            EXPECT_GT(o.estimate, kPreviewMaxBytes) << r.what;
            EXPECT_LT(o.grownKb, 32 * 1024) << r.what;
        }
    }
}
