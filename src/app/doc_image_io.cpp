#include "app/doc_image_io.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "image/paint_image.h"
#include "platform/bitmap.h"
#include "platform/codecs.h"
#include "platform/thread_entry.h"

#include "image/global_colors.h"

namespace {

// One decode off the user-interface thread. The worker owns a share of it, so
// a decode the user cancelled winds down into memory nobody else holds.
struct DecodeJob {
    std::string path;
    CSize target;
    Bitmap pixels;
    ImageSourceInfo info;
    int rc = BITMAP_ERROR_NO_MEMORY;
    std::atomic<bool> cancel{false};
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;

    void Run()
    {
        CancelScope scope(&cancel);
        int result = BITMAP_ERROR_NO_MEMORY;
        try {
            result = CPaintImage::DecodeForLoad(path, target, pixels, info);
        } catch (const std::bad_alloc&) {
            result = BITMAP_ERROR_NO_MEMORY;
        } catch (...) {
            result = BITMAP_ERROR_BAD_DATA;
        }
        if (cancel) {
            // Stopped part way: nothing of it is kept.
            pixels.Free();
            result = BITMAP_ERROR_CANCELLED;
        }
        std::lock_guard<std::mutex> hold(lock);
        rc = result;
        done = true;
        finished.notify_all();
    }
    bool WaitDone(std::chrono::milliseconds ms)
    {
        std::unique_lock<std::mutex> hold(lock);
        return finished.wait_for(hold, ms, [this] { return done; });
    }
    bool Done()
    {
        std::lock_guard<std::mutex> hold(lock);
        return done;
    }
};

// The decode workers still running. An open the user cancelled returns at
// once and leaves its worker to wind down on its own (a library may read on
// for seconds before it next asks whether to go on); the program waits for
// them as it ends, so that none runs on into the destruction of the statics
// the codecs use. Never destroyed: a worker counts itself out last thing.
class RunningDecodes {
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;
    static RunningDecodes& Get()
    {
        static auto* running = new RunningDecodes;
        return *running;
    }
    // The decode's place among the running, for Remove.
    std::list<Flag>::iterator Add(Flag cancel)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (cancel && m_ending)
            *cancel = true;
        return m_flags.insert(m_flags.end(), std::move(cancel));
    }
    void Remove(std::list<Flag>::iterator at)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_flags.erase(at);
        if (m_flags.empty())
            m_none.notify_all();
    }
    bool WaitNone(std::chrono::milliseconds ms)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_none.wait_for(hold, ms, [this] { return m_flags.empty(); });
    }
    void CancelAll()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ending = true;
        for (const Flag& flag : m_flags)
            if (flag)
                *flag = true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_none;
    std::list<Flag> m_flags; // one a running decode, null when it has none
    bool m_ending = false;
};

// The worker's name in the system's thread list.
constexpr char kDecodeThreadName[] = "paint-open";

// Most files decode at once; only a slow one shows the progress window.
std::chrono::milliseconds g_quietWait(300);

// Keeps the program answering while the decode runs: a progress window with
// Cancel, the event loop turning behind it. False when the user cancelled.
bool WaitWithProgress(DecodeJob& job)
{
    if (job.WaitDone(g_quietWait))
        return true;
    QProgressDialog progress(QStringLiteral("파일을 열고 있습니다..."), QStringLiteral("취소"), 0, 0,
                             QApplication::activeWindow());
    progress.setWindowTitle(QStringLiteral("열기"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    progress.show();
    // Polled, with no connections of our own: memory refused inside a
    // connection left the objects unsafe to destroy.
    while (!progress.wasCanceled()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (job.WaitDone(std::chrono::milliseconds(15)))
            break;
    }
    return !progress.wasCanceled() && job.Done();
}

} // namespace

std::chrono::milliseconds DocSetProgressDelay(std::chrono::milliseconds delay)
{
    return std::exchange(g_quietWait, delay);
}

bool DocLoadImage(CPaintImage& image, const std::string& path)
{
    // Placeable metafiles are sized at the screen's real resolution.
    int dpiX = 96, dpiY = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dpiX = std::max(1, static_cast<int>(screen->physicalDotsPerInchX()));
        dpiY = std::max(1, static_cast<int>(screen->physicalDotsPerInchY()));
    }
    auto job = std::make_shared<DecodeJob>();
    job->path = path;
    if (!image.PrepareLoad(path, dpiX, dpiY, job->target))
        return false;
    if (!DocStartDecodeThread(
            kDecodeThreadName,
            [job]() mutable {
                job->Run();
                job.reset(); // a cancelled decode's pixels go with its last owner
            },
            std::shared_ptr<std::atomic<bool>>(job, &job->cancel)))
        job->Run(); // no thread to spare: decode here
    if (!WaitWithProgress(*job)) {
        job->cancel = true; // the decode stops soon and frees what it made
        return false;
    }
    return image.FinishLoad(path, job->rc, job->pixels, job->info) != FALSE;
}

bool DocWaitForDecodes(std::chrono::milliseconds ceiling)
{
    return RunningDecodes::Get().WaitNone(ceiling);
}

void DocCancelDecodes() { RunningDecodes::Get().CancelAll(); }

bool DocStartDecodeThread(const char* name, std::function<void()> work, std::shared_ptr<std::atomic<bool>> cancel)
{
    RunningDecodes& running = RunningDecodes::Get();
    std::list<RunningDecodes::Flag>::iterator at;
    try {
        at = running.Add(std::move(cancel));
    } catch (const std::bad_alloc&) {
        return false; // no room to count it: it does not start
    }
    try {
        std::thread([name, at, work = std::move(work)]() mutable {
            // Nothing leaves the thread; the work reports its own failures.
            RunThreadBody(name, work);
            work = nullptr; // what it holds goes before the program may end
            RunningDecodes::Get().Remove(at);
        }).detach();
    } catch (...) {
        // No thread (std::system_error) or no room for its state (std::bad_alloc).
        running.Remove(at);
        return false;
    }
    return true;
}

bool DocCreateImage(CPaintImage& image, int width, int height, int background, int kind)
{
    return image.Create(width, height, background, kind, g_crBackground()) != FALSE;
}

int DocWriteBitmap(const Bitmap& bitmap, const std::string& path, int formatCode, int bits, int quality)
{
    const int rc = SaveBitmapFile(path, bitmap, formatCode, bits, quality);
    return rc == BITMAP_SUCCESS ? 0 : (rc < 0 ? rc : -1);
}
