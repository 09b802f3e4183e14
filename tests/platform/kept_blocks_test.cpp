// Memory kept for speed never costs a user's step: after each kind of kept
// block is filled, a step that needs that memory under an address-space
// ceiling is done, not refused. Run in a process of its own (the ceiling is
// the process's).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "filters/filter_commands.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/codecs.h"
#include "platform/kept_blocks.h"
#include "platform/parallel_rows.h"
#include "platform/thread_memory.h"
#include "platform/thread_scratch.h"
#include "res/menus/command_ids.h"
#include "child_test.h"
#include "jpeg_writer.h"
#include "../scratch_folder.h"
#include "../test_paths.h"

namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr bool kCeilingApplies = false; // the sanitizer's shadow takes terabytes
#else
constexpr bool kCeilingApplies = true;
#endif

// What the ceiling leaves above the process once the blocks are kept.
constexpr std::size_t kHeadroom = std::size_t(8) << 20;

// A photo-like picture, so that a save's bands hold what a photo's do.
void Paint(Bitmap& bmp)
{
    for (int y = 0; y < bmp.GetHeight(); ++y) {
        std::uint8_t* row = bmp.RowPtr(y);
        for (int x = 0; x < bmp.GetWidth() * 3; ++x)
            row[x] = std::uint8_t((x * 7 + y * 3) ^ (x * y >> 5));
    }
}

struct KeptKind {
    const char* name;
    std::function<void(const std::string& folder)> fill;
};

const std::vector<KeptKind>& KeptKinds()
{
    static const std::vector<KeptKind> kinds = {
        {"a large JPEG save",
         [](const std::string& folder) {
             Bitmap bmp;
             ASSERT_EQ(bmp.Create(6000, 4000, 24), BITMAP_SUCCESS);
             Paint(bmp);
             ASSERT_EQ(SaveBitmapFile(folder + "/large.jpg", bmp, FILE_JPEG, 24, 30), BITMAP_SUCCESS);
         }},
        {"a blur on every pool thread",
         [](const std::string&) {
             CPaintImage image;
             ASSERT_TRUE(image.Create(6000, 1500, 0, 2));
             Paint(image.m_bmpDisplay);
             image.GaussianBlur(nullptr, nullptr, 0, 0, 6000, 1500, 40, TRUE);
         }},
        {"a large trace",
         [](const std::string&) {
             // A speckled selection: one pixel in twenty, scattered.
             CPaintImage image;
             image.m_nWidth = 4000;
             image.m_nHeight = 3000;
             image.m_pMask.Allocate(4000, 3000);
             std::uint32_t seed = 1;
             for (std::size_t i = 0; i < image.m_pMask.Size(); ++i) {
                 seed = seed * 1664525u + 1013904223u;
                 image.m_pMask[i] = (seed >> 24) < 13 ? 255 : 0;
             }
             image.InvalidateMaskBounds();
             image.TraceBoundary(nullptr, nullptr);
             ASSERT_GT(image.m_nOutlineSegs, 0);
             image.FreeOutline();
         }},
        {"a large step's result freed",
         [](const std::string&) {
             CPaintImage image;
             ASSERT_TRUE(image.Create(4000, 3000, 0, 2));
             Paint(image.m_bmpDisplay);
             image.GaussianBlur(nullptr, nullptr, 0, 0, 4000, 3000, 5, TRUE);
             filters::MergeFloatingResult(image);
         }},
        {"a folder of progressive thumbnails",
         [](const std::string& folder) {
             codec_test::JpegShape shape;
             shape.width = 6000;
             shape.height = 4000;
             shape.progressive = true;
             shape.quality = 50;
             const std::vector<std::uint8_t> bytes = codec_test::WriteJpeg(shape, [](int x, int y, std::uint8_t* p) {
                 p[0] = std::uint8_t(x);
                 p[1] = std::uint8_t(y);
                 p[2] = std::uint8_t(x ^ y);
             });
             const int files = std::max(2, ParallelThreadCount());
             for (int i = 0; i < files; ++i) {
                 std::ofstream out(folder + "/photo" + std::to_string(i) + ".jpg", std::ios::binary);
                 out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
             }
             // As the browser's workers read them: several at once.
             ParallelRows(files, std::int64_t(1) << 40, [&](int i0, int i1) {
                 for (int i = i0; i < i1; ++i) {
                     Bitmap thumb;
                     ImageFileInfo info;
                     LoadBitmapPreview(folder + "/photo" + std::to_string(i) + ".jpg", std::int64_t(16) << 20, thumb,
                                       info, 150, 150);
                 }
             });
         }},
    };
    return kinds;
}

} // namespace

// Run by the test below only: fills the kept blocks named by
// PAINT_KEPT_KIND, sets a ceiling kHeadroom above what the process holds,
// then inverts a picture made before, whose step needs more than the
// headroom and less than the headroom and the kept blocks. Writes the bytes
// kept and whether the step was done.
TEST(KeptBlocksChild, DISABLED_StepUnderCeiling)
{
    const char* result = std::getenv("PAINT_KEPT_RESULT");
    const char* name = std::getenv("PAINT_KEPT_KIND");
    ASSERT_NE(result, nullptr);
    ASSERT_NE(name, nullptr);
    ShareOneAllocationArena(); // as the program's main does first
    GiveBackKeptBlocksWhenRefused();
    ParallelRows(64, 1 << 20, [](int, int) {});
    const KeptKind* kind = nullptr;
    for (const KeptKind& k : KeptKinds())
        if (std::strcmp(k.name, name) == 0)
            kind = &k;
    ASSERT_NE(kind, nullptr) << name;
    const std::string folder = std::filesystem::path(result).parent_path().string();
    kind->fill(folder);
    const std::size_t kept = KeptBlocksBytes();
    std::ofstream out(result);
    out << kept;
    // The step needs a picture's copy for its History row.
    const std::size_t need = kept - std::min(kept, std::size_t(4) << 20);
    const int height = int(need / (3 * 2048));
    CPaintImage image;
    ASSERT_TRUE(image.Create(2048, std::max(height, 1), 0, 2));
    ASSERT_TRUE(image.StartHistory(UNDO_NEW_IMAGE));
    const rlim_t ceiling = rlim_t(child_test::StatusKb("VmSize:")) * 1024 + kHeadroom;
    const rlimit limit{ceiling, ceiling};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    bool outOfMemory = false;
    const auto record = [](CPaintImage& i, int code) {
        if (!SaveUndoRect(&i, 0, 0, i.m_nWidth, i.m_nHeight, code))
            throw std::bad_alloc();
    };
    const bool done = filters::RunSimpleFilterCommand(image, ID_COLOR_INVERT, record, &outOfMemory) && !outOfMemory;
    out << ' ' << (done ? "done" : "refused") << '\n';
}

TEST(KeptBlocks, GivenBackForAStepThatNeedsTheirMemory)
{
    if (!kCeilingApplies)
        GTEST_SKIP() << "no address-space ceiling under the sanitizer";
    const std::string result = (scratch::Folder() / "kept").string();
    for (const KeptKind& kind : KeptKinds()) {
        SCOPED_TRACE(kind.name);
        std::filesystem::remove(result);
        ASSERT_TRUE(child_test::Run("KeptBlocksChild.DISABLED_StepUnderCeiling",
                                    {"PAINT_KEPT_RESULT=" + result, std::string("PAINT_KEPT_KIND=") + kind.name},
                                    {"PAINT_KEPT_"}));
        std::ifstream in(result);
        std::size_t kept = 0;
        std::string outcome;
        in >> kept >> outcome;
        // Less would leave the step inside the headroom: nothing shown.
        EXPECT_GE(kept, 2 * kHeadroom) << "the blocks kept";
        EXPECT_EQ(outcome, "done") << "with " << (kept >> 20) << " MB kept";
    }
}

// Memory a thread or the process keeps from one call to the next is either
// a kept block (under their bound, given back when memory is refused) or
// small and fixed. Every such declaration in the sources is listed here
// with which of the two it is, so that a new one is weighed before it
// comes in: a thread_local of any kind, and a static container.
TEST(KeptBlocks, EveryBufferKeptAcrossCallsIsListed)
{
    struct Kept {
        const char* file;
        const char* declaration;
        const char* why;
    };
    const Kept listed[] = {
        {"platform/thread_scratch.h", "static thread_local KeptBlock block", "a kept block"},
        {"image/outline_tracer.cpp", "thread_local COutlineTracer tracer",
         "its segments a kept block; its run lists freed when a trace ends"},
        {"platform/parallel_rows.cpp", "thread_local int t_bandDepth", "a number"},
        {"platform/parallel_rows.h", "static thread_local const std::atomic<bool>* flag", "a pointer"},
        {"platform/user_file_reads_qt.cpp", "thread_local ReadJob* t_job", "a pointer"},
        {"platform/atomic_file.cpp", "thread_local CommitGate t_gate", "a function pointer"},
        {"filters/preview_seed.cpp", "thread_local std::optional<std::uint32_t> t_pinned", "a number"},
        {"platform/printer_qt.cpp", "static std::unique_ptr<QPrinter> printer", "one printer's settings"},
        {"app/hh_ctrl.cpp", "static std::vector<std::string> dirs", "a few folder names"},
        {"app/history_bar.cpp", "static std::vector<QPixmap> normal, greyed", "the History's few small icons"},
        {"controls/mouse_grab.cpp", "static std::vector<CMouseGrab*> all", "a pointer per live grab"},
        {"tools/paint_tool.cpp", "static std::vector<CPaintTool*> tools", "a pointer per tool"},
        {"view/tool_cursors.cpp", "static std::map<int, QCursor> cache", "a cursor per tool"},
        {"platform/data_paths.cpp", "std::string s_root", "a folder name"},
        {"app/app_scan.cpp", "std::string s_scanDevice", "a device name"},
        {"platform/file_dialog_qt.cpp", "static std::map<FileChooser, QString> folders", "a folder name per chooser"},
        {"platform/atomic_file.cpp", "static thread_local unsigned long s_count", "a number"},
    };
    // A thread_local outside a comment; a static or namespace-level
    // container, not a function's declaration.
    const std::regex threadLocal(R"(^\s*([^/\s].*)?\bthread_local\b)");
    const std::regex container(
        R"(^\s*(static\s+(thread_local\s+)?)?(std::(vector|string|deque|map|unordered_map|unique_ptr|list)\b|UninitBytes\b|PixelBytes\b|Bitmap\b|QImage\b|QByteArray\b)[^()]*;)");
    const std::filesystem::path src = std::filesystem::path(testpaths::kSourceDir) / "src";
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc"))
            continue;
        const std::string file = std::filesystem::relative(e.path(), src).generic_string();
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            // Members are indented; a namespace's objects start the line.
            const bool kept = line.find("static") != std::string::npos || (!line.empty() && !std::isspace(line[0]));
            if (std::regex_search(line, threadLocal) || (kept && std::regex_search(line, container)))
                found.push_back(file + ": " + line);
        }
    }
    ASSERT_FALSE(found.empty()) << "no sources read at " << src;
    const auto names = [](const Kept& k, const std::string& f) {
        return f.rfind(std::string(k.file) + ": ", 0) == 0 && f.find(k.declaration) != std::string::npos;
    };
    std::string unlisted;
    for (const std::string& f : found)
        if (std::none_of(std::begin(listed), std::end(listed), [&](const Kept& k) { return names(k, f); }))
            unlisted += "\n  " + f;
    EXPECT_TRUE(unlisted.empty()) << "kept across calls, not listed (a kept block, or small and fixed?):"
                                  << unlisted;
    for (const Kept& k : listed) {
        const bool present =
            std::any_of(found.begin(), found.end(), [&](const std::string& f) { return names(k, f); });
        EXPECT_TRUE(present) << "listed but gone: " << k.file << ": " << k.declaration;
    }
}
