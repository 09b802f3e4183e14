// Reads of a user's files never run on the window's thread: a folder on a
// slow network mount, or a picture whose decoder loops, would freeze the
// window. Every read runs on a worker counted here, so that the program's
// end waits for them (a while) and then leaves them behind.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/thread_memory.h"

class QObject;

// Runs read on a thread of its own under a CancelScope, while the window
// goes on answering. One that takes a while shows a progress window whose
// Cancel (or Escape) gives it up; so does a quit asked meanwhile (the quit
// key, the main window's close button), which goes on once the read has
// been given up and its caller has returned. True when read finished; false
// when it was given up, and read then winds down on its own: it must hold
// whatever it touches by shared pointer and report to nobody. False too when
// no worker could be had (read never runs, least of all on the window's
// thread): the user is told that memory ran out.
bool ReadUserFile(std::function<void()> read);

// How a quit the user asks while a progress window is up is seen (the
// application's own policy, set once at start-up): made as the window
// shows, the watch calls asked(quit) for a quit, quit being what then ends
// the program, run once the read has been given up; it stops watching when
// it goes. Without one, the progress window sees no quit.
using UserFileReadQuitWatch = std::function<std::shared_ptr<void>(std::function<void(std::function<void()> quit)> asked)>;
void SetUserFileReadQuitWatch(UserFileReadQuitWatch watch);

// Runs write as ReadUserFile runs a read, its progress window saying that
// it saves. Given up, it leaves what it replaces as it was: an AtomicFile
// it writes stops at its next piece and is put in place only when
// CommitUserFileWrite says so (the thread's CommitGate); a Cancel or quit
// asked after that waits the moment the rename takes. True when write
// finished.
bool WriteUserFile(std::function<void()> write);
// On the thread of such a write: false when it has been given up (nothing
// may be replaced); once true, it is no longer given up.
bool CommitUserFileWrite();

// Whether ReadUserFile is waiting now (its progress window up or soon).
bool UserFileReadPending();
// Gives up the pending read; then runs once it has returned.
void EndPendingUserFileRead(std::function<void()> then);

// How long a read waits before it shows its progress window; returns the
// delay before.
std::chrono::milliseconds SetUserFileReadProgressDelay(std::chrono::milliseconds delay);

// Runs work on one of the program's file workers (a few threads, started as
// jobs come and ending after a while without one; a job that finds them all
// busy waits its turn), named name in the system's thread list (15
// characters at most) while it runs, counted among the reads
// WaitForUserFileReads waits for; cancel (may be null) is the flag its work
// watches, which CancelUserFileReads sets; a job whose flag is set before
// its turn never starts. False when no worker runs and none could be
// started (work has not run).
bool StartUserFileThread(const char* name, std::function<void()> work,
                         std::shared_ptr<std::atomic<bool>> cancel = nullptr);
// Asks the file system something about a user's files (a listing, whether
// a path is a file, a volume's free space) on such a thread, named name:
// ask runs there, then answer on the window's thread, unless context has
// gone or cancel (may be null) was set by then. Both are made by the caller,
// so that the worker asks for no memory of its own: the answer comes also
// when ask threw (what it found is then to be told by what it left). False
// when no thread could be started (neither runs).
bool AskUserFiles(const char* name, const QObject* context, std::function<void()> ask, std::function<void()> answer,
                  std::shared_ptr<std::atomic<bool>> cancel = nullptr);
// As AskUserFiles, but a later ask of the same context and name replaces one
// that still waits for a worker (its answer never comes): a walk through a
// list looks at the row the user stopped on, not at every row passed.
bool AskUserFilesReplacing(const char* name, const QObject* context, std::function<void()> ask,
                           std::function<void()> answer);
// Whether a job waits with no worker free for it (a worker serving a queue
// of its own then gives its thread back between jobs).
bool UserFileJobsWaiting();
// Each file worker's stack: every thread's (the deepest open, save or preview
// measured took 75 KB, PSD and PICT; bench_file_worker_stack_qt). Under the
// sanitizer (frames several times larger, not measured) the system's default.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kUserFileWorkerStack = std::size_t(8) << 20;
#else
constexpr std::size_t kUserFileWorkerStack = kThreadStackBytes;
#endif

// Waits until no such thread runs (at the program's end, for cancelled
// opens and previews winding down). False when the ceiling passed first.
bool WaitForUserFileReads(std::chrono::milliseconds ceiling);
// Sets the cancel flag of every such thread running and of any started
// after (at the program's end: nobody will see what they read).
void CancelUserFileReads();

// What a panel's read off the window's thread came to (a folder's listing,
// a thumbnail, a metafile's header, a brush set), told on the window's
// thread: refused for memory, the user is told, once, as every refusal for
// memory is told. Not again until a read begun after the user closed that
// box has found memory: the reads already under way when it was said are
// the same shortage, and would otherwise pile box on box as they come in.
// begun is taken on the window's thread as the read is started.
struct PanelReadBegun {
    std::uint64_t closed; // boxes closed by then
};
PanelReadBegun BeginPanelRead();
void TellPanelRead(PanelReadBegun begun, bool refusedForMemory);
// While held (the program's start, until its main window shows) a refusal
// is kept to be told; the box comes once it is let go, not under a window
// still being made.
void HoldPanelReadRefusals(bool held);
