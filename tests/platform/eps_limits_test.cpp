// The PostScript interpreter's limits: a program that never ends is stopped
// at the time limit or as soon as the user cancels, and one that allocates
// without end is stopped by its memory ceiling, which is what its page needs,
// well before it costs the machine its memory.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/codecs.h"
#include "platform/codecs_internal.h"
#include "codec_test_util.h"
#include "../wait_until.h"

namespace {

using codec_test::Load;

codec_test::Bytes Eps(const std::string& program)
{
    const std::string text = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 20\n" + program + "\nshowpage\n";
    return {text.begin(), text.end()};
}

// Shortens the interpreter's time limit while it lives.
class TimeLimit {
public:
    explicit TimeLimit(int ms) : m_old(codec::SetEpsTimeLimit(ms)) {}
    ~TimeLimit() { codec::SetEpsTimeLimit(m_old); }

private:
    int m_old;
};

// Children of this process whose command is gs.
std::vector<pid_t> InterpreterPids()
{
    std::vector<pid_t> pids;
    const std::string parent = std::to_string(::getpid());
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream status(e.path() / "status");
        std::string line, name, ppid;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0)
                name = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.rfind("PPid:", 0) == 0)
                ppid = line.substr(line.find_first_not_of(" \t", 5));
        }
        if (name == "gs" && ppid == parent)
            pids.push_back(pid_t(std::stoi(e.path().filename().string())));
    }
    return pids;
}

int InterpreterChildren() { return int(InterpreterPids().size()); }

const char kLoop[] = "{ 1 pop } loop";

// CPU seconds of this process's children that have ended and been reaped.
double ReapedChildrenCpu()
{
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

TEST(EpsLimits, EndlessLoopIsStoppedAtTheTimeLimit)
{
    // (An endless loop ends only when it is killed.) The interpreter, one
    // thread, can spend no more CPU than its second of time allows, however
    // long busy cores make that second: a limit not applied costs the
    // default ten seconds.
    TimeLimit limit(1000);
    Bitmap bmp;
    const double before = ReapedChildrenCpu();
    EXPECT_EQ(Load(Eps(kLoop), "eps", bmp), BITMAP_ERROR_INTERPRETER);
    EXPECT_LT(ReapedChildrenCpu() - before, 5.0) << "the interpreter's CPU seconds";
    EXPECT_FALSE(bmp.IsAllocated());
    EXPECT_EQ(InterpreterChildren(), 0) << "the interpreter was ended and reaped";
}

TEST(EpsLimits, EndlessLoopStopsWhenTheUserCancels)
{
    // Only the cancel can end the decode within the ceiling below.
    TimeLimit limit(600000);
    std::atomic<bool> cancel{false}, ended{false};
    std::atomic<int> rc{0};
    Bitmap bmp;
    const auto eps = Eps(kLoop);
    std::thread decode([&] {
        CancelScope scope(&cancel);
        rc = Load(eps, "eps", bmp);
        ended = true;
    });
    // Cancel once the interpreter runs, as the user would while it works.
    const bool started = WaitUntilTrue([] { return InterpreterChildren() > 0; }, std::chrono::seconds(60));
    cancel = true;
    const bool stopped = WaitUntilTrue([&] { return ended.load(); }, std::chrono::seconds(60));
    if (!stopped) // (a decode that missed its cancel would wait out its time limit)
        for (const pid_t pid : InterpreterPids())
            ::kill(pid, SIGKILL);
    decode.join();
    EXPECT_TRUE(started);
    EXPECT_TRUE(stopped) << "the cancel ended the interpreter";
    EXPECT_EQ(rc.load(), BITMAP_ERROR_CANCELLED);
    EXPECT_EQ(InterpreterChildren(), 0);

    // A cancelled scope stops a decode before it starts the interpreter.
    CancelScope scope(&cancel);
    EXPECT_EQ(Load(Eps("0 0 moveto"), "eps", bmp), BITMAP_ERROR_CANCELLED);
}

TEST(EpsLimits, EndlessAllocationIsStoppedByTheMemoryCeiling)
{
#ifdef __SANITIZE_ADDRESS__
    // A child's peak starts at what it shared with its parent when forked,
    // and the sanitizer's parent is large: the ordinary build measures it.
    GTEST_SKIP() << "the interpreter's peak includes the sanitized parent's pages";
#endif
    // Without a ceiling this takes 100 GB of strings; the time limit is made
    // long so that only the ceiling can stop it.
    TimeLimit limit(600000);
    // Loaded in a process of its own, whose only child is the interpreter
    // (this program's other children would count in the figure too).
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        Bitmap bmp;
        struct rusage use {};
        long out[2] = {Load(Eps("/a [ 0 1 100000 { pop 1000000 string } for ] def"), "eps", bmp), -1};
        if (::getrusage(RUSAGE_CHILDREN, &use) == 0)
            out[1] = use.ru_maxrss;
        ::_exit(::write(fds[1], out, sizeof out) == sizeof out ? 0 : 1);
    }
    ::close(fds[1]);
    long out[2] = {0, -1};
    const bool read = ::read(fds[0], out, sizeof out) == sizeof out;
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(read);
    EXPECT_EQ(out[0], BITMAP_ERROR_INTERPRETER);
    EXPECT_GT(out[1], 0);
    EXPECT_LT(out[1], 200L * 1024) << "the interpreter's peak, in KB: what a page of 20 points needs";
    EXPECT_EQ(InterpreterChildren(), 0);
}
