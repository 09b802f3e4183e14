#include "platform/user_file_reads_qt.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <list>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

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
            std::shared_ptr<std::atomic<bool>>(job, &job->cancel)))
        job->Run(); // no thread to spare: read here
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

bool AskUserFiles(const char* name, const QObject* context, std::function<void()> ask, std::function<void()> answer,
                  std::shared_ptr<std::atomic<bool>> cancel)
{
    try {
        if (!AnswerInbox::Ensure())
            return false;
        auto made = std::make_unique<Answer>(std::move(answer), context, cancel);
        auto slot = std::make_shared<std::unique_ptr<Answer>>(std::move(made));
        return StartUserFileThread(
            name,
            [slot, ask = std::move(ask)] {
                RunThreadBody(nullptr, ask);
                AnswerInbox::Post(std::move(*slot));
            },
            std::move(cancel));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool StartUserFileThread(const char* name, std::function<void()> work, std::shared_ptr<std::atomic<bool>> cancel)
{
    RunningReads& running = RunningReads::Get();
    std::list<RunningReads::Flag>::iterator at;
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
            RunningReads::Get().Remove(at);
        }).detach();
    } catch (...) {
        // No thread (std::system_error) or no room for its state (std::bad_alloc).
        running.Remove(at);
        return false;
    }
    return true;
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
