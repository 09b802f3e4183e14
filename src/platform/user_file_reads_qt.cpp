#include "platform/user_file_reads_qt.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/message_sink.h"
#include "platform/parallel_rows.h"
#include "platform/thread_entry.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"

namespace {

// The threads still reading. A read the user gave up returns at once and
// leaves its worker to wind down on its own (a library may read on for
// seconds before it next asks whether to go on, a slow mount may not answer
// at all); the program waits for them a while as it ends. Never destroyed: a
// worker counts itself out last thing.
class RunningReads {
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;
    static RunningReads& Get()
    {
        static auto* running = new RunningReads;
        return *running;
    }
    // The read's place among the running, for Remove.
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
    std::list<Flag> m_flags; // one a running read, null when it has none
    bool m_ending = false;
};

struct ReadJob;
// The job the thread runs now, for a write asking to commit.
thread_local ReadJob* t_job = nullptr;

// One read (or write) off the window's thread. The worker owns a share of
// it, so a read given up winds down into memory nobody else holds.
struct ReadJob {
    std::function<void()> read;
    std::atomic<bool> cancel{false};
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool committed = false; // a write past giving up

    void Run()
    {
        {
            CancelScope scope(&cancel);
            ReadJob* outer = std::exchange(t_job, this);
            const CommitGate gate = SetCommitGate(CommitUserFileWrite);
            // The read reports its own failures; nothing leaves the thread.
            RunThreadBody(nullptr, read);
            SetCommitGate(gate);
            t_job = outer;
        }
        read = nullptr; // what it holds goes before anyone is told
        std::lock_guard<std::mutex> hold(lock);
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
    // Gives the job up unless a write has made itself final; false then.
    bool GiveUp()
    {
        std::lock_guard<std::mutex> hold(lock);
        if (committed)
            return false;
        cancel = true;
        return true;
    }
    bool Commit()
    {
        std::lock_guard<std::mutex> hold(lock);
        if (committed)
            return true; // (a picture's palette after it)
        if (cancel)
            return false;
        committed = true;
        return true;
    }
};

// What the progress window says for the two kinds of job.
struct JobWords {
    const char* thread; // its name in the system's thread list
    UINT title;
    UINT text;
};
constexpr JobWords kReadWords{"paint-open", IDS_OPENING_FILE_TITLE, IDS_OPENING_FILE};
constexpr JobWords kWriteWords{"paint-save", IDS_SAVING_FILE_TITLE, IDS_SAVING_FILE};

// Most files are read at once; only a slow one shows the progress window.
std::chrono::milliseconds g_quietWait(300);

// The read the window waits for now: what is to run once it has been given
// up (a quit asked meanwhile), empty while nobody asked.
struct PendingRead {
    std::function<void()> then;
};
PendingRead* g_pending = nullptr;

// The application's quit policy while a progress window is up.
UserFileReadQuitWatch g_quitWatch;

// Runs then once the read given up for it has returned all the way: the
// dialogs the read was made under are closed as by Cancel, and then runs in
// the loop the first of them was started from. Dropped when they do not go
// within some seconds (closing the documents under a dialog still running
// would pull its picture away).
void RunOnceUnwound(std::function<void()> then, int targetLevel, int tries = 500)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && QThread::currentThread()->loopLevel() <= targetLevel) {
        then();
        return;
    }
    if (tries <= 0)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else if (modal)
        modal->close();
    QTimer::singleShot(10, qApp, [then = std::move(then), targetLevel, tries] {
        RunOnceUnwound(then, targetLevel, tries - 1);
    });
}

// Keeps the program answering while the read runs: a progress window with
// Cancel, the event loop turning behind it. False when the read was given up.
bool WaitWithProgress(ReadJob& job, PendingRead& pending, const JobWords& words)
{
    if (job.WaitDone(g_quietWait))
        return true;
    QProgressDialog progress(LoadQString(words.text), LoadQString(IDS_CANCEL), 0, 0, QApplication::activeWindow());
    progress.setWindowTitle(LoadQString(words.title));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    progress.show();
    const std::shared_ptr<void> watch = g_quitWatch ? g_quitWatch([&pending](std::function<void()> quit) {
        if (!pending.then)
            pending.then = std::move(quit);
    })
                                                    : nullptr;
    // Polled, with no connections of our own: memory refused inside a
    // connection left the objects unsafe to destroy.
    while (!progress.wasCanceled() && !pending.then) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (job.WaitDone(std::chrono::milliseconds(15)))
            return true;
    }
    if (job.GiveUp())
        return false;
    // A write already putting its file in place finishes: its last step
    // is a rename, and the user's old file is gone either way.
    while (!job.WaitDone(std::chrono::milliseconds(15)))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    return true;
}

// An answer of AskUserFiles on its way to the window's thread.
class Answer : public QEvent {
public:
    Answer(std::function<void()> then, const QObject* context, std::shared_ptr<std::atomic<bool>> cancel)
        : QEvent(Kind()), m_then(std::move(then)), m_context(context), m_cancel(std::move(cancel))
    {
    }
    static QEvent::Type Kind()
    {
        static const auto kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }
    void Deliver()
    {
        if (m_context && !(m_cancel && m_cancel->load()) && m_then)
            m_then();
    }

private:
    std::function<void()> m_then;
    QPointer<const QObject> m_context;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};

// Receives the answers on the window's thread. Workers post to it only
// while it lives (it goes with the application; a worker that answers after
// that answers nobody).
class AnswerInbox : public QObject {
public:
    // Made on the window's thread, at the first question.
    static bool Ensure()
    {
        Answer::Kind();
        std::lock_guard<std::mutex> hold(Lock());
        if (!Current() && qApp)
            Current() = new AnswerInbox(qApp);
        return Current() != nullptr;
    }
    static void Post(std::unique_ptr<Answer> answer)
    {
        std::lock_guard<std::mutex> hold(Lock());
        if (Current())
            QCoreApplication::postEvent(Current(), answer.release());
    }
    ~AnswerInbox() override
    {
        std::lock_guard<std::mutex> hold(Lock());
        Current() = nullptr;
    }
    bool event(QEvent* e) override
    {
        if (e->type() != Answer::Kind())
            return QObject::event(e);
        static_cast<Answer*>(e)->Deliver();
        return true;
    }

private:
    explicit AnswerInbox(QObject* parent) : QObject(parent) {}
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static AnswerInbox*& Current()
    {
        static AnswerInbox* inbox = nullptr;
        return inbox;
    }
};

// Runs job on a worker and waits for it as ReadUserFile says.
bool RunUserFileJob(std::function<void()> work, const JobWords& words)
{
    auto job = std::make_shared<ReadJob>();
    job->read = std::move(work);
    if (!StartUserFileThread(
            words.thread,
            [job]() mutable {
                job->Run();
                job.reset(); // a read given up goes with its last owner
            },
            std::shared_ptr<std::atomic<bool>>(job, &job->cancel))) {
        // No worker: never read on the window's thread, which is what the
        // worker is there to keep answering.
        ReportOutOfMemory(false);
        return false;
    }
    PendingRead pending;
    PendingRead* outer = std::exchange(g_pending, &pending);
    const int level = QThread::currentThread()->loopLevel();
    const bool underDialog = QApplication::activeModalWidget() != nullptr;
    const bool finished = WaitWithProgress(*job, pending, words);
    g_pending = outer;
    if (pending.then) {
        // Asked again once whoever waited for the job has returned.
        const int target = underDialog ? level - 1 : level;
        QTimer::singleShot(0, qApp, [then = std::move(pending.then), target] { RunOnceUnwound(then, target); });
    }
    return finished;
}

} // namespace

void SetUserFileReadQuitWatch(UserFileReadQuitWatch watch) { g_quitWatch = std::move(watch); }

std::chrono::milliseconds SetUserFileReadProgressDelay(std::chrono::milliseconds delay)
{
    return std::exchange(g_quietWait, delay);
}

bool ReadUserFile(std::function<void()> read) { return RunUserFileJob(std::move(read), kReadWords); }

bool WriteUserFile(std::function<void()> write) { return RunUserFileJob(std::move(write), kWriteWords); }

bool CommitUserFileWrite()
{
    if (t_job)
        return t_job->Commit();
    return !CancelScope::Cancelled();
}

bool UserFileReadPending() { return g_pending != nullptr; }

void EndPendingUserFileRead(std::function<void()> then)
{
    if (g_pending)
        g_pending->then = std::move(then);
    else if (then)
        then();
}

bool WaitForUserFileReads(std::chrono::milliseconds ceiling) { return RunningReads::Get().WaitNone(ceiling); }

void CancelUserFileReads() { RunningReads::Get().CancelAll(); }

namespace {

// The program's file workers: one pool for every read, look and decode off
// the window's thread. A few threads, started as jobs come and ending after
// a while without one, so that a walk through a folder on a dead mount
// starts no thread per row; a job that finds them all busy waits its turn.
class FileWorkers {
public:
    using Place = std::list<RunningReads::Flag>::iterator;
    struct Job {
        const char* name;
        std::function<void()> work;
        Place at;        // its place among the running reads
        const void* key; // a later job of the same key replaces it while it waits; null: none
        const char* keyName;
    };
    static FileWorkers& Get()
    {
        static auto* workers = new FileWorkers; // never destroyed: workers may outlive main
        return *workers;
    }
    FileWorkers() { m_running.reserve(std::size_t(MostWorkers())); }
    // Queues job; false when no worker runs and none could be started (the
    // job is handed back in job, not run). A job it replaced is handed back
    // in replaced.
    bool Submit(Job& job, std::optional<Job>& replaced)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        if (job.key) {
            const auto same = std::find_if(m_jobs.begin(), m_jobs.end(), [&job](const Job& waiting) { return Twins(waiting, job); });
            if (same != m_jobs.end()) {
                replaced.emplace(std::move(*same));
                m_jobs.erase(same);
            }
        }
        m_jobs.push_back(std::move(job)); // (may throw: nothing changed then but the one replaced)
        if (!Free(m_jobs.back()))
            return true; // taken by the worker of its twin once that is done
        if (FreeJobs() <= m_idle) {
            hold.unlock();
            m_more.notify_one();
            return true;
        }
        if (m_threads >= MostWorkers())
            return true; // one of them takes it once free
        ++m_threads;
        if (StartThread())
            return true;
        --m_threads;
        if (m_threads > 0)
            return true;
        job = std::move(m_jobs.back());
        m_jobs.pop_back();
        return false;
    }
    // Whether a job waits with no worker free for it.
    bool Waiting()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return FreeJobs() > m_idle;
    }
    // Enough for every core's thumbnail and a few reads beside them, and
    // for a few reads stuck on a dead mount, which hold their worker until
    // the mount answers.
    static int MostWorkers()
    {
        static const int most = std::clamp(2 * QThread::idealThreadCount(), 8, 32);
        return most;
    }

private:
    bool StartThread()
    {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0)
            return false;
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        pthread_attr_setstacksize(&attr, kUserFileWorkerStack);
        pthread_t thread;
        const bool started = pthread_create(&thread, &attr, &FileWorkers::Main, this) == 0;
        pthread_attr_destroy(&attr);
        return started;
    }
    static void* Main(void* self)
    {
        pthread_setname_np(pthread_self(), kIdleName);
        static_cast<FileWorkers*>(self)->Serve();
        return nullptr;
    }
    static bool Twins(const Job& a, const Job& b)
    {
        return a.key && a.key == b.key && std::strcmp(a.keyName, b.keyName) == 0;
    }
    // Under m_lock: whether job may start now (one of a key runs at a time).
    bool Free(const Job& job) const
    {
        return !job.key || std::none_of(m_running.begin(), m_running.end(), [&job](const Job* r) { return Twins(*r, job); });
    }
    int FreeJobs() const { return int(std::count_if(m_jobs.begin(), m_jobs.end(), [this](const Job& j) { return Free(j); })); }

    // Runs jobs until none came for a while. Nothing here allocates: a
    // worker short of memory goes on serving.
    void Serve()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        std::deque<Job>::iterator next;
        const auto found = [this, &next] {
            next = std::find_if(m_jobs.begin(), m_jobs.end(), [this](const Job& j) { return Free(j); });
            return next != m_jobs.end();
        };
        for (;;) {
            ++m_idle;
            const bool any = m_more.wait_for(hold, kIdleEnd, found);
            --m_idle;
            if (!any) {
                --m_threads;
                return;
            }
            Job job = std::move(*next);
            m_jobs.erase(next);
            const bool counted = job.key != nullptr;
            if (counted)
                m_running.push_back(&job); // (room for every worker kept from the start)
            hold.unlock();
            // A job given up before its turn never starts.
            if (!(*job.at && (*job.at)->load()))
                RunThreadBody(job.name, job.work);
            job.work = nullptr; // what it holds goes before the program may end
            pthread_setname_np(pthread_self(), kIdleName);
            RunningReads::Get().Remove(job.at);
            hold.lock();
            if (counted)
                m_running.erase(std::find(m_running.begin(), m_running.end(), &job));
        }
    }

    static constexpr char kIdleName[] = "paint-files";
    static constexpr std::chrono::seconds kIdleEnd{10};
    std::mutex m_lock;
    std::condition_variable m_more;
    std::deque<Job> m_jobs; // under m_lock
    int m_threads = 0;      // under m_lock
    int m_idle = 0;         // of them waiting for a job, under m_lock
    std::vector<const Job*> m_running; // the keyed jobs running, under m_lock
};

bool StartFileJob(const char* name, std::function<void()> work, std::shared_ptr<std::atomic<bool>> cancel,
                  const void* key, const char* keyName)
{
    RunningReads& running = RunningReads::Get();
    FileWorkers::Job job{name, std::move(work), {}, key, keyName};
    try {
        job.at = running.Add(std::move(cancel));
    } catch (const std::bad_alloc&) {
        return false; // no room to count it: it does not start
    }
    std::optional<FileWorkers::Job> replaced;
    bool queued = false;
    try {
        queued = FileWorkers::Get().Submit(job, replaced);
    } catch (const std::bad_alloc&) {
    }
    if (replaced) {
        replaced->work = nullptr;
        running.Remove(replaced->at);
    }
    if (!queued) {
        job.work = nullptr;
        running.Remove(job.at);
    }
    return queued;
}

} // namespace

bool StartUserFileThread(const char* name, std::function<void()> work, std::shared_ptr<std::atomic<bool>> cancel)
{
    return StartFileJob(name, std::move(work), std::move(cancel), nullptr, nullptr);
}

bool UserFileJobsWaiting() { return FileWorkers::Get().Waiting(); }

namespace {

bool Ask(const char* name, const QObject* context, std::function<void()> ask, std::function<void()> answer,
         std::shared_ptr<std::atomic<bool>> cancel, bool replacing)
{
    try {
        if (!AnswerInbox::Ensure())
            return false;
        auto made = std::make_unique<Answer>(std::move(answer), context, cancel);
        auto slot = std::make_shared<std::unique_ptr<Answer>>(std::move(made));
        return StartFileJob(
            name,
            [slot, ask = std::move(ask)] {
                RunThreadBody(nullptr, ask);
                AnswerInbox::Post(std::move(*slot));
            },
            std::move(cancel), replacing ? context : nullptr, name);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

bool AskUserFiles(const char* name, const QObject* context, std::function<void()> ask, std::function<void()> answer,
                  std::shared_ptr<std::atomic<bool>> cancel)
{
    return Ask(name, context, std::move(ask), std::move(answer), std::move(cancel), false);
}

bool AskUserFilesReplacing(const char* name, const QObject* context, std::function<void()> ask,
                           std::function<void()> answer)
{
    return Ask(name, context, std::move(ask), std::move(answer), nullptr, true);
}

namespace {

struct PanelRefusals {
    std::uint64_t closed = 0; // boxes the user has closed
    bool told = false;        // told, and no read begun since its box closed has found memory
    bool telling = false;     // a box is up, or to come
    bool held = false;
};
PanelRefusals g_panel;

void SayPanelRefusal()
{
    if (g_panel.held)
        return; // said when let go
    // After the handler that found it: the box's own event loop must not
    // run inside a tree or grid update, nor inside the caller's read.
    try {
        QTimer::singleShot(0, qApp, [] {
            ReportOutOfMemory(false);
            ++g_panel.closed;
            g_panel.told = true;
            g_panel.telling = false;
        });
    } catch (const std::bad_alloc&) {
        g_panel.telling = false; // no room to tell it now; the next one will
        g_panel.told = false;
    }
}

} // namespace

PanelReadBegun BeginPanelRead() { return {g_panel.closed}; }

void TellPanelRead(PanelReadBegun begun, bool refusedForMemory)
{
    if (begun.closed != g_panel.closed)
        return; // begun before the user closed the box: already told
    if (!refusedForMemory) {
        g_panel.told = false;
        return;
    }
    if (g_panel.telling || std::exchange(g_panel.told, true))
        return;
    g_panel.telling = true;
    SayPanelRefusal();
}

void HoldPanelReadRefusals(bool held)
{
    const bool wasHeld = std::exchange(g_panel.held, held);
    if (wasHeld && !held && g_panel.telling)
        SayPanelRefusal(); // (not again when it was not held: it is on its way)
}
