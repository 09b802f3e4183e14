// A step refused for lack of memory gives back what it took: repeated under
// an address-space ceiling, refusals whose work ran on the row workers, and
// refused picture steps after a large picture was closed, leave the address
// space as they found it, so that no refusal makes the next one likelier.
// Run in a process of its own (the ceiling is the process's).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "filters/filter_commands.h"
#include "image/canvas_transform.h"
#include "image/edit_ops.h"
#include "image/image_commands.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/kept_blocks.h"
#include "platform/parallel_rows.h"
#include "platform/thread_memory.h"
#include "res/menus/command_ids.h"
#include "child_test.h"
#include "../scratch_folder.h"

namespace {

constexpr int kRefusals = 12;

// AddressSanitizer maps terabytes of shadow: no ceiling applies under it.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kCeilingApplies = false;
#else
constexpr bool kCeilingApplies = true;
#endif

// The picture the steps are refused on (9 MB a bitmap), smaller than the one
// closed before them, and the room the ceiling leaves: more than one such
// bitmap, less than two, so each step takes memory before it is refused.
constexpr int kWidth = 2000, kHeight = 1500;
constexpr rlim_t kHeadroom = rlim_t(12) << 20;

// A step of the Edit, Image or Filter menu on image; clip is the picture a
// paste brings. True when it was done, false when memory ran out.
struct PictureStep {
    const char* name;
    std::function<bool(CPaintImage& image, const Bitmap& clip)> run;
};

bool Refused(const std::function<bool()>& step)
{
    try {
        return step();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

const std::vector<PictureStep>& PictureSteps()
{
    static const std::vector<PictureStep> steps = {
        {"paste as a new picture",
         [](CPaintImage&, const Bitmap& clip) {
             return Refused([&] {
                 CPaintImage fresh;
                 return fresh.CreateFromFrameClipboard(clip, nullptr, 24, 4, TRUE) != FALSE;
             });
         }},
        {"paste into",
         [](CPaintImage& image, const Bitmap& clip) { return PasteAsFloating(image, clip, nullptr, TRUE) != FALSE; }},
        {"rotate", [](CPaintImage& image, const Bitmap&) { return TransformCanvas(image, CanvasOp::RotateRight) != FALSE; }},
        {"flip", [](CPaintImage& image, const Bitmap&) { return TransformCanvas(image, CanvasOp::FlipHorz) != FALSE; }},
        {"image size",
         [](CPaintImage& image, const Bitmap&) {
             return imagecmd::ResizeImage(image, kWidth + 16, kHeight + 12, SIZE_RESAMPLE) == imagecmd::CMD_DONE;
         }},
        {"blur",
         [](CPaintImage& image, const Bitmap&) {
             bool outOfMemory = false;
             const auto record = [](CPaintImage& i, int code) {
                 if (!SaveUndoRect(&i, 0, 0, i.m_nWidth, i.m_nHeight, code))
                     throw std::bad_alloc();
             };
             return filters::RunSimpleFilterCommand(image, ID_FILTER_BLUR, record, &outOfMemory) && !outOfMemory;
         }},
    };
    return steps;
}

const PictureStep* FindPictureStep(const char* name)
{
    for (const PictureStep& step : PictureSteps())
        if (std::strcmp(step.name, name) == 0)
            return &step;
    return nullptr;
}

// Reads what a child wrote: the address space before the first refusal and
// after each, all -1 when it wrote less.
std::vector<long> ReadFigures(const std::string& path, std::string* rest = nullptr)
{
    std::ifstream in(path);
    std::vector<long> kb(kRefusals + 1, -1);
    for (long& v : kb)
        if (!(in >> v))
            break;
    if (rest) {
        in.clear();
        std::getline(in >> std::ws, *rest);
    }
    return kb;
}

} // namespace

// Run by the test below only (in a process of its own): the program's
// start-up, the row workers up, then a ceiling 256 MB above what the process
// holds, and kRefusals steps whose bands each take a little memory and then
// ask for more than the ceiling leaves. Writes the address space (KiB)
// before the first refusal and after each.
TEST(RefusedStepChild, DISABLED_Repeat)
{
    const char* result = std::getenv("PAINT_REFUSAL_RESULT");
    ASSERT_NE(result, nullptr);
    ShareOneAllocationArena(); // as the program's main does first
    ParallelRows(64, 1 << 20, [](int, int) {});
    const rlim_t ceiling = rlim_t(child_test::StatusKb("VmSize:")) * 1024 + (rlim_t(256) << 20);
    const rlimit limit{ceiling, ceiling};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    std::ofstream out(result);
    out << child_test::StatusKb("VmSize:");
    for (int i = 0; i < kRefusals; ++i) {
        bool refused = false;
        try {
            ParallelRows(4096, 1 << 20, [](int r0, int r1) {
                std::vector<char> rows(std::size_t(r1 - r0) * 64, 1); // what a band keeps for itself
                std::vector<char> picture(std::size_t(1) << 30); // more than the ceiling leaves
                rows[0] = picture[0];
            });
        } catch (const std::bad_alloc&) {
            refused = true;
        }
        ASSERT_TRUE(refused);
        out << ' ' << child_test::StatusKb("VmSize:");
    }
    out << '\n';
}

TEST(RefusedStep, GivesBackTheAddressSpaceItTook)
{
    if (!kCeilingApplies)
        GTEST_SKIP() << "no address-space ceiling under the sanitizer";
    if (ParallelThreadCount() < 2)
        GTEST_SKIP() << "one core: no row workers";
    const std::string result = (scratch::Folder() / "refusals").string();
    ASSERT_TRUE(
        child_test::Run("RefusedStepChild.DISABLED_Repeat", {"PAINT_REFUSAL_RESULT=" + result}, {"PAINT_REFUSAL_"}));
    const std::vector<long> kb = ReadFigures(result);
    ASSERT_GT(kb.back(), 0) << "the child wrote every figure";
    // A few pages may come and go; an arena (64 MB) or a thread's stack (8 MB) may not.
    for (int i = 1; i <= kRefusals; ++i)
        EXPECT_LT(kb[i] - kb[0], 4 * 1024) << "after refusal " << i << ": " << kb[0] << " KiB -> " << kb[i] << " KiB";
}

// Run by the test below only (in a process of its own): a whole picture
// opened and closed first (so that the allocator has seen a large block go,
// as after closing a document or dropping a history step), then a smaller
// picture, a ceiling kHeadroom above what the process holds, and kRefusals
// refusals of the step named by PAINT_REFUSAL_STEP. Writes the address space
// (KiB) before the first refusal and after each, or stops at "done" when a
// step was not refused.
TEST(RefusedStepChild, DISABLED_PictureStep)
{
    const char* result = std::getenv("PAINT_REFUSAL_RESULT");
    const char* name = std::getenv("PAINT_REFUSAL_STEP");
    ASSERT_NE(result, nullptr);
    ASSERT_NE(name, nullptr);
    const PictureStep* step = FindPictureStep(name);
    ASSERT_NE(step, nullptr) << name;
    ShareOneAllocationArena(); // as the program's main does first
    ParallelRows(64, 1 << 20, [](int, int) {});
    {
        CPaintImage closed;
        ASSERT_TRUE(closed.Create(3000, 2500, 0, 2));
    }
    CPaintImage image;
    ASSERT_TRUE(image.Create(kWidth, kHeight, 0, 2));
    ASSERT_TRUE(image.StartHistory(UNDO_NEW_IMAGE));
    const Bitmap clip = image.m_bmpDisplay;
    // The closed picture's block may be kept for the next one: given back
    // here, it would make room under the ceiling.
    GiveBackKeptBlocks();
    const rlim_t ceiling = rlim_t(child_test::StatusKb("VmSize:")) * 1024 + kHeadroom;
    const rlimit limit{ceiling, ceiling};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    // Kept blocks (a refused step's picture block among them) are not
    // counted: the next refused allocation gets them back.
    const auto held = [] { return child_test::StatusKb("VmSize:") - long(KeptBlocksBytes() >> 10); };
    std::ofstream out(result);
    out << held();
    for (int i = 0; i < kRefusals; ++i) {
        if (step->run(image, clip)) {
            out << " done\n";
            return;
        }
        out << ' ' << held();
    }
    out << '\n';
}

// Every kind of picture step, refused again and again after a large picture
// was closed, leaves the address space flat.
TEST(RefusedStep, PictureStepsGiveBackTheAddressSpaceAfterALargePictureClosed)
{
    if (!kCeilingApplies)
        GTEST_SKIP() << "no address-space ceiling under the sanitizer";
    const std::string result = (scratch::Folder() / "picture-refusals").string();
    for (const PictureStep& step : PictureSteps()) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(child_test::Run("RefusedStepChild.DISABLED_PictureStep",
                                    {"PAINT_REFUSAL_RESULT=" + result, std::string("PAINT_REFUSAL_STEP=") + step.name},
                                    {"PAINT_REFUSAL_"}));
        std::string rest;
        const std::vector<long> kb = ReadFigures(result, &rest);
        ASSERT_GT(kb.back(), 0) << "every step refused; the child wrote: " << rest;
        for (int i = 1; i <= kRefusals; ++i)
            EXPECT_LT(kb[i] - kb[0], 4 * 1024)
                << "after refusal " << i << ": " << kb[0] << " KiB -> " << kb[i] << " KiB";
    }
}
