#include "app/image_preview.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include "platform/user_file_reads_qt.h"
#include "platform/bitmap.h"
#include "platform/bitmap_qt.h"
#include "platform/codecs.h"
#include "platform/preview_file.h"
#include "platform/parallel_rows.h"
#include "platform/user_path_qt.h"

ImagePreviewResult DecodeImagePreview(const QString& path, const QSize& box)
{
    PreviewFile file(UserPathBytes(path));
    return DecodePreviewFile(file, box);
}

ImagePreviewResult DecodePreviewFile(PreviewFile& file, const QSize& box)
{
    ImagePreviewResult r;
    Bitmap bmp;
    ImageFileInfo info;
    const int rc = file.Load(kPreviewMaxPixels, bmp, info, box.width(), box.height());
    r.code = rc;
    if (rc == BITMAP_ERROR_TOO_LARGE && info.width > 0 && info.height > 0) {
        r.message = QStringLiteral("%1 x %2\n").arg(info.width).arg(info.height) + QString::fromUtf8("미리보기 없음");
        return r;
    }
    if (rc != BITMAP_SUCCESS || !bmp.IsAllocated())
        return r;
    r.bits = bmp.GetBitsPerPixel();
    r.width = info.width > 0 ? info.width : bmp.GetWidth();
    r.height = info.height > 0 ? info.height : bmp.GetHeight();
    r.xResolution = bmp.GetXResolution();
    r.yResolution = bmp.GetYResolution();
    // Fitted into the frame, never enlarged: the bitmap itself is shrunk, so
    // that nothing of the picture's size is copied into Qt's form.
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    if (box.width() > 0 && box.height() > 0 && (w > box.width() || h > box.height())) {
        const double scale = std::min(double(box.width()) / w, double(box.height()) / h);
        const int fitW = std::clamp(int(std::lround(w * scale)), 1, box.width());
        const int fitH = std::clamp(int(std::lround(h * scale)), 1, box.height());
        if (bmp.Size(fitW, fitH, SIZE_RESAMPLE) != BITMAP_SUCCESS)
            return ImagePreviewResult();
    }
    const QImage img = BitmapToImage(bmp);
    if (img.isNull())
        return ImagePreviewResult();
    r.image = img.convertToFormat(QImage::Format_RGB32);
    r.ok = true;
    return r;
}

std::int64_t ImagePreviewCost(const QString& path, const QSize& box)
{
    PreviewFile file(UserPathBytes(path));
    return PreviewFileCost(file, box);
}

std::int64_t PreviewFileCost(PreviewFile& file, const QSize& box)
{
    ImageFileInfo info;
    return file.DecodeBytes(kPreviewMaxPixels, info, box.width(), box.height());
}

namespace {

// One lock for every kind of turn: a costly decode of any kind waits on the
// bytes they share.
struct SharedDecodeBudget {
    std::mutex lock;
    std::condition_variable wake;
    std::int64_t free = kCostlyDecodeBudget;
};

SharedDecodeBudget& DecodeBudget()
{
    static auto* budget = new SharedDecodeBudget;
    return *budget;
}

// The bytes a decode takes of the shared budget: none when cheap, never
// more than all of it (so that it can run alone).
std::int64_t BudgetShare(std::int64_t cost)
{
    return cost > kCheapDecodeBytes ? std::min(cost, kCostlyDecodeBudget) : 0;
}

} // namespace

DecodeTurns& DecodeTurns::Preview()
{
    static auto* turns = new DecodeTurns(1);
    return *turns;
}

DecodeTurns& DecodeTurns::Thumbnails()
{
    static auto* turns = new DecodeTurns(std::max(1, QThread::idealThreadCount()));
    return *turns;
}

bool DecodeTurns::Take(std::int64_t cost, const std::atomic<bool>& cancel)
{
    SharedDecodeBudget& budget = DecodeBudget();
    const std::int64_t share = BudgetShare(cost);
    std::unique_lock<std::mutex> hold(budget.lock);
    // A flag set by someone who does not know these turns (the program's
    // end) is seen at the next look.
    while ((m_free == 0 || budget.free < share) && !cancel.load())
        budget.wake.wait_for(hold, std::chrono::milliseconds(50));
    if (cancel.load())
        return false;
    --m_free;
    budget.free -= share;
    return true;
}

void DecodeTurns::Give(std::int64_t cost)
{
    SharedDecodeBudget& budget = DecodeBudget();
    {
        std::lock_guard<std::mutex> hold(budget.lock);
        ++m_free;
        budget.free += BudgetShare(cost);
    }
    budget.wake.notify_all();
}

void DecodeTurns::Cancel(std::atomic<bool>& cancel)
{
    SharedDecodeBudget& budget = DecodeBudget();
    {
        std::lock_guard<std::mutex> hold(budget.lock);
        cancel = true;
    }
    budget.wake.notify_all();
}

std::int64_t DecodeTurns::BudgetTaken()
{
    SharedDecodeBudget& budget = DecodeBudget();
    std::lock_guard<std::mutex> hold(budget.lock);
    return kCostlyDecodeBudget - budget.free;
}

bool DecodeOnTurn(DecodeTurns& turns, const std::shared_ptr<std::atomic<bool>>& cancel,
                  const std::function<std::int64_t()>& cost, const std::function<ImagePreviewResult()>& decode,
                  ImagePreviewResult& result)
{
    try {
        // The cost is told by the file's head, read before the turn.
        const DecodeTurns::Held turn(turns, cost ? cost() : 0, *cancel);
        if (!turn)
            return false;
        const CancelScope scope(cancel.get());
        result = decode();
    } catch (const std::bad_alloc&) {
        // Short of memory part way: the frame or cell stays empty.
        result = ImagePreviewResult();
        result.code = BITMAP_ERROR_NO_MEMORY;
    } catch (...) {
        result = ImagePreviewResult();
    }
    return true;
}

namespace {

// A finished preview on its way to the user-interface thread. It is made
// there before the decode starts, so that a worker short of memory can
// still report (an empty result) without asking for any.
class PreviewReport : public QEvent {
public:
    explicit PreviewReport(std::function<void(const ImagePreviewResult&)> done)
        : QEvent(Kind()), m_done(std::move(done))
    {
    }
    static QEvent::Type Kind()
    {
        static const auto kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }
    void Deliver() { m_done(result); }

    ImagePreviewResult result;

private:
    std::function<void(const ImagePreviewResult&)> m_done;
};

// Receives the reports on the user-interface thread. Workers post to it
// only while it lives (it goes with the application; a worker winding down
// after that reports to nobody).
class PreviewInbox : public QObject {
public:
    // Made on the user-interface thread, at the first decode.
    static bool Ensure()
    {
        PreviewReport::Kind();
        std::lock_guard<std::mutex> hold(Lock());
        if (!Current() && qApp)
            Current() = new PreviewInbox(qApp);
        return Current() != nullptr;
    }
    // Hands a report over (on the worker); dropped once the inbox is gone.
    static void Post(std::unique_ptr<PreviewReport> report)
    {
        std::lock_guard<std::mutex> hold(Lock());
        if (Current())
            QCoreApplication::postEvent(Current(), report.release());
    }

    ~PreviewInbox() override
    {
        std::lock_guard<std::mutex> hold(Lock());
        Current() = nullptr;
    }
    bool event(QEvent* e) override
    {
        if (e->type() != PreviewReport::Kind())
            return QObject::event(e);
        static_cast<PreviewReport*>(e)->Deliver();
        return true;
    }

private:
    explicit PreviewInbox(QObject* parent) : QObject(parent) {}
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static PreviewInbox*& Current()
    {
        static PreviewInbox* inbox = nullptr;
        return inbox;
    }
};


} // namespace

namespace {

// A queued decode and its report, made before the decode.
struct PreviewJob {
    std::function<std::int64_t()> cost;
    std::function<ImagePreviewResult()> decode;
    std::unique_ptr<PreviewReport> report;
};

} // namespace

// How long a worker with nothing to do waits for more before it leaves: the
// panel queues the next file once a report has come to it, and a thread
// started anew for each costs more than a small picture's decode.
constexpr std::chrono::milliseconds kWorkerLinger(250);

// A worker's place in the count of workers: taken under the queue's lock as
// Push decides to start one, given back under it as the worker leaves, or
// wherever the worker is dropped without leaving (never started, or ended
// by a failure), so that the count is always the workers there are.
class PreviewQueue::WorkerPlace : public std::enable_shared_from_this<PreviewQueue::WorkerPlace> {
public:
    // Under the queue's lock.
    explicit WorkerPlace(std::shared_ptr<State> state);
    WorkerPlace(WorkerPlace&& other) noexcept;
    ~WorkerPlace();
    WorkerPlace(const WorkerPlace&) = delete;
    WorkerPlace& operator=(const WorkerPlace&) = delete;
    WorkerPlace& operator=(WorkerPlace&&) = delete;
    // Under the queue's lock.
    void Leave();
    void Serve();
    // Goes on serving as a new job behind those waiting; false when it
    // could not be queued (it goes on here).
    bool Requeue();

private:
    std::shared_ptr<State> m_state;
    bool m_counted = true;
};

// Shared by the queue and its workers: whichever goes last frees the jobs
// left (cancelled ones).
struct PreviewQueue::State {
    State(const char* n, DecodeTurns& t, std::shared_ptr<std::atomic<bool>> c)
        : name(n), turns(t), cancel(std::move(c))
    {
    }
    const char* name;
    DecodeTurns& turns;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::mutex lock;
    std::condition_variable more;
    std::deque<std::unique_ptr<PreviewJob>> jobs; // under lock
    int workers = 0;                              // under lock
    int idle = 0;                                 // of them waiting for a job, under lock
    bool closed = false;                          // no job comes any more, under lock

    // Under lock: the next job, after a wait for one (the cancel flag may be
    // set by someone who does not know the queue, the program's end, and is
    // seen at the next look); null when the worker is to leave.
    std::unique_ptr<PreviewJob> Next(std::unique_lock<std::mutex>& hold)
    {
        const auto until = std::chrono::steady_clock::now() + kWorkerLinger;
        ++idle;
        while (jobs.empty() && !closed && !cancel->load() && std::chrono::steady_clock::now() < until
               && !UserFileJobsWaiting())
            more.wait_for(hold, std::chrono::milliseconds(50));
        --idle;
        if (jobs.empty() || cancel->load())
            return nullptr;
        std::unique_ptr<PreviewJob> job = std::move(jobs.front());
        jobs.pop_front();
        return job;
    }

    // A worker: decodes what is queued until nothing comes for a while, or
    // the queue is cancelled. Nothing here allocates but the decode itself,
    // whose failure DecodeOnTurn turns into an empty result, and the post of
    // its report: one that finds no room is dropped (its cell stays empty)
    // and the worker goes on with the queue.
    void Serve(WorkerPlace& place)
    {
        for (;;) {
            std::unique_ptr<PreviewJob> job;
            {
                std::unique_lock<std::mutex> hold(lock);
                job = Next(hold);
                if (!job) {
                    // (Under the lock that Push decides under: a job queued
                    // from now on starts a worker of its own.)
                    place.Leave();
                    return;
                }
            }
            if (DecodeOnTurn(turns, cancel, job->cost, job->decode, job->report->result) && !cancel->load()) {
                try {
                    PreviewInbox::Post(std::move(job->report));
                } catch (const std::bad_alloc&) {
                }
            }
            // The file workers are shared: with another job waiting for
            // one, this queue goes on behind it (else a folder of thousands
            // would hold every worker until its last thumbnail).
            if (UserFileJobsWaiting() && place.Requeue())
                return;
        }
    }
};

PreviewQueue::WorkerPlace::WorkerPlace(std::shared_ptr<State> state) : m_state(std::move(state))
{
    ++m_state->workers;
}

PreviewQueue::WorkerPlace::WorkerPlace(WorkerPlace&& other) noexcept
    : m_state(other.m_state), m_counted(std::exchange(other.m_counted, false))
{
}

PreviewQueue::WorkerPlace::~WorkerPlace()
{
    if (!m_counted)
        return;
    std::lock_guard<std::mutex> hold(m_state->lock);
    Leave();
}

void PreviewQueue::WorkerPlace::Leave()
{
    if (m_counted)
        --m_state->workers;
    m_counted = false;
}

void PreviewQueue::WorkerPlace::Serve() { m_state->Serve(*this); }

bool PreviewQueue::WorkerPlace::Requeue()
{
    try {
        return StartUserFileThread(m_state->name, [self = shared_from_this()] { self->Serve(); }, m_state->cancel);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

PreviewQueue::PreviewQueue(const char* name, DecodeTurns& turns, std::shared_ptr<std::atomic<bool>> cancel)
    : m_state(std::make_shared<State>(name, turns, std::move(cancel)))
{
}

PreviewQueue::~PreviewQueue()
{
    // The workers waiting for a job leave at once.
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        m_state->closed = true;
    }
    m_state->more.notify_all();
}

bool PreviewQueue::Push(std::function<std::int64_t()> cost, std::function<ImagePreviewResult()> decode,
                        std::function<void(const ImagePreviewResult&)> done)
{
    State& state = *m_state;
    std::optional<WorkerPlace> place;
    try {
        if (!PreviewInbox::Ensure())
            return false;
        auto job = std::make_unique<PreviewJob>();
        job->cost = std::move(cost);
        job->decode = std::move(decode);
        job->report = std::make_unique<PreviewReport>(std::move(done));
        std::lock_guard<std::mutex> hold(state.lock);
        state.jobs.push_back(std::move(job));
        // One waiting takes it; else a new one while there are turns for it.
        if (state.idle < int(state.jobs.size()) && state.workers < state.turns.Turns())
            place.emplace(m_state);
    } catch (const std::bad_alloc&) {
        return false;
    }
    state.more.notify_one();
    if (!place)
        return true;
    bool started = false;
    try {
        const auto worker = std::make_shared<WorkerPlace>(std::move(*place));
        started = StartUserFileThread(state.name, [worker] { worker->Serve(); }, state.cancel);
    } catch (const std::bad_alloc&) {
    }
    // A worker that did not start has given its place back by now.
    place.reset();
    if (started)
        return true;
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.workers > 0)
        return true; // one of those serves it
    // Nobody left to serve it (those before it were served: a worker leaves
    // only an empty queue).
    state.jobs.clear();
    return false;
}

bool StartPreviewDecode(const char* name, DecodeTurns& turns, std::shared_ptr<std::atomic<bool>> cancel,
                        std::function<std::int64_t()> cost, std::function<ImagePreviewResult()> decode,
                        std::function<void(const ImagePreviewResult&)> done)
{
    try {
        PreviewQueue queue(name, turns, std::move(cancel));
        return queue.Push(std::move(cost), std::move(decode), std::move(done));
    } catch (const std::bad_alloc&) {
        return false;
    }
}
