// Memory refused on the program's worker threads, one allocation at a time
// (the Open dialog's preview, the browser's thumbnails, the open's decode):
// the program lives, what the worker was making stays empty, and an open the
// user asked for says out of memory. A refusal that left a worker thread
// would end the whole test program.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>

#include <string>
#include <vector>

#include "app/browser_bar.h"
#include "app/dlg_open_image.h"
#include "app/image_preview.h"
#include "app/thumb_view_wnd.h"
#include "image/paint_image.h"
#include "platform/codecs.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "platform/user_file_reads_qt.h"
#include "string_ids.h"
#include "shell_fixture.h"
#define OUT_OF_MEMORY_CONTROLS_ONLY
#include "../out_of_memory.h"

namespace {

using out_of_memory::FailAllocation;

// Every thread the program starts is named so.
constexpr char kWorkers[] = "paint-";
// More allocations than any of these decodes makes: a walk that gets there never ends.
constexpr long kMostAllocations = 100000;
// The sanitizer's build, several times slower, refuses every few allocations only.
#ifdef __SANITIZE_ADDRESS__
constexpr long kStride = 7;
#else
constexpr long kStride = 1;
#endif

class WorkerMemoryTest : public ShellTest {
protected:
    // A picture larger than a preview frame and a thumbnail cell (so it is
    // scaled down on the worker), in a file the program decodes itself
    // (BMP), one libjpeg decodes, and one ImageMagick's reader decodes
    // (PSD, with its read watcher thread).
    std::vector<QString> PictureFiles()
    {
        Bitmap bmp;
        EXPECT_EQ(bmp.Create(300, 200, 24), BITMAP_SUCCESS);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                bmp.PutPixelColor(y, x, RGB(x, y, (x * y) & 0xFF));
        const struct {
            const char* name;
            int format;
        } kinds[] = {{"p.bmp", FILE_BMP}, {"p.jpg", FILE_JPEG}, {"p.psd", FILE_PSD}};
        std::vector<QString> paths;
        for (const auto& k : kinds) {
            paths.push_back(PicturePath(k.name));
            EXPECT_EQ(SaveBitmapFile(paths.back().toStdString(), bmp, k.format, 24, 30), BITMAP_SUCCESS) << k.name;
        }
        return paths;
    }
    QString PicturePath(const char* name) const { return dir.filePath(QStringLiteral("pictures/")) + QLatin1String(name); }
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pictures")));
    }

    // Turns the event loop until cond holds or the ceiling passes: woken by
    // each event that comes (a worker's report), so that a walk of
    // thousands of decodes waits for no clock.
    static bool TurnUntil(const std::function<bool()>& cond, int ms = 60000)
    {
        QTimer wake; // a report that never comes still ends the wait
        wake.start(100);
        QElapsedTimer clock;
        clock.start();
        while (!cond()) {
            if (clock.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    // Runs step(n) for n = 0, 1, ... with the n-th allocation of the worker
    // threads refused, until a step had none refused (it ran whole).
    template <class Step>
    static void WalkRefusals(Step step)
    {
        long n = 0;
        for (; n <= kMostAllocations; n += kStride) {
            bool refused = false;
            {
                FailAllocation fail(n, kWorkers);
                step(n);
                refused = fail.Failed();
            }
            if (::testing::Test::HasFatalFailure() || !refused)
                break;
        }
        EXPECT_GT(n, 0) << "the workers allocated nothing";
        EXPECT_LE(n, kMostAllocations) << "never ran whole";
    }
};

} // namespace

// The Open dialog's preview: each refusal ends in the frame's "no preview"
// or the whole picture, never in a preview that never comes.
TEST_F(WorkerMemoryTest, EveryRefusalInAPreviewLeavesTheFrameWithoutAPicture)
{
    CDlgImageFile dlg(true);
    const auto preview = [&](const QString& path) {
        QSignalSpy ready(&dlg, &CDlgImageFile::previewReady);
        dlg.OnFileNameChange(path);
        return TurnUntil([&] { return ready.count() > 0; });
    };
    for (const QString& path : PictureFiles()) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(preview(path));
        ASSERT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::Picture);
        const QImage whole = dlg.m_pPreviewFrame->Picture();
        WalkRefusals([&](long n) {
            ASSERT_TRUE(preview(path)) << "no preview came after refusal " << n;
            if (dlg.m_pPreviewFrame->GetState() == CPreviewFrame::State::Picture) {
                EXPECT_EQ(dlg.m_pPreviewFrame->Picture(), whole) << n;
            } else {
                EXPECT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::NoPreview) << n;
            }
        });
    }
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
}

// The browser's thumbnails: each refusal leaves its cell empty, and the
// folder still finishes loading.
TEST_F(WorkerMemoryTest, EveryRefusalInAThumbnailLeavesAnEmptyCell)
{
    // (The library's reader, slow to walk, is walked in the preview above:
    // both decode alike.)
    const std::vector<QString> files = PictureFiles();
    ASSERT_TRUE(QFile::remove(files.back()));
    CDlgBrowserPane pane;
    CThumbViewWnd* grid = pane.Grid();
    const QString folder = dir.filePath(QStringLiteral("pictures"));
    const auto load = [&] {
        return pane.LoadFolder(folder) && TurnUntil([&] { return !pane.IsListing() && !grid->IsLoading(); });
    };
    ASSERT_TRUE(load());
    ASSERT_EQ(grid->GetCount(), 2);
    const QList<QImage> whole = grid->m_thumbs;
    for (const QImage& thumb : whole)
        ASSERT_FALSE(thumb.isNull());
    WalkRefusals([&](long n) {
        ASSERT_TRUE(load()) << "the folder never finished loading after refusal " << n;
        // (A listing refused lists nothing.)
        for (int i = 0; i < grid->GetCount(); ++i) {
            if (!grid->m_thumbs[i].isNull()) {
                EXPECT_EQ(grid->m_thumbs[i], whole[i]) << n << ", cell " << i;
            }
        }
    });
    // A refusal the panel met is said as memory, and nothing else is said.
    for (const std::string& said : TakeMessages())
        EXPECT_EQ(said, OutOfMemoryText(false));
}

// An open: its decode refused anywhere, nothing opens and the user reads
// out of memory; else the picture opens whole.
TEST_F(WorkerMemoryTest, EveryRefusalInAnOpenDecodeSaysOutOfMemory)
{
    CDocManager* mgr = theApp.EnsureDocManager();
    const std::vector<std::string> outOfMemory{LoadStringRes(IDS_OUT_OF_MEMORY)};
    for (const QString& path : PictureFiles()) {
        SCOPED_TRACE(path.toStdString());
        WalkRefusals([&](long n) {
            CPaintDoc* doc = mgr->OpenDocumentFile(path);
            if (doc) {
                EXPECT_EQ(TakeMessages(), std::vector<std::string>{}) << n;
                EXPECT_EQ(doc->GetImage()->m_nWidth, 300) << n;
                EXPECT_EQ(doc->GetImage()->CheckInvariants(), "") << n;
                mgr->RemoveDocument(doc);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else {
                EXPECT_EQ(TakeMessages(), outOfMemory) << n;
                EXPECT_TRUE(mgr->Documents().empty()) << n;
            }
        });
    }
}

// A queue of one turn, each allocation of a push that starts a worker
// refused in turn (its job, its report, its worker's place and thread): the push queues its job or
// says it could not, nothing leaves it, and the queue serves every job
// pushed after. A count of workers left high starts no worker again.
TEST_F(WorkerMemoryTest, EveryRefusalInAPushLeavesTheQueueServing)
{
    // A job queued by a push whose worker was refused may be served after
    // the test: what it reaches outlives it.
    static DecodeTurns turns(1);
    PreviewQueue queue("paint-queue", turns, std::make_shared<std::atomic<bool>>(false));
    static int reported;
    reported = 0;
    const auto push = [&] {
        try {
            return queue.Push(nullptr, [] { return ImagePreviewResult(); },
                              [](const ImagePreviewResult&) { ++reported; });
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "a refusal left the push";
            return false;
        }
    };
    const auto servesAgain = [&](long n) {
        const int before = reported;
        ASSERT_TRUE(push()) << n;
        ASSERT_TRUE(TurnUntil([&] { return reported > before; })) << "a job was never served after refusal " << n;
    };
    servesAgain(-1);
    long n = 0;
    for (; n <= kMostAllocations; ++n) {
        // (No worker lingers for the job: the push starts one.)
        ASSERT_TRUE(WaitForUserFileReads(std::chrono::seconds(30)));
        bool refused = false;
        {
            FailAllocation fail(n);
            push();
            refused = fail.Failed();
        }
        servesAgain(n);
        if (::testing::Test::HasFatalFailure() || !refused)
            break;
    }
    EXPECT_GT(n, 0) << "the push allocated nothing";
    EXPECT_LE(n, kMostAllocations) << "never ran whole";
}
