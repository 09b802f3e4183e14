// A test of this program run in a process of its own (fork and exec), for
// what must not touch the test process: an address-space ceiling, a crash.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace child_test {

// Whether a child may set an address-space ceiling: not under the sanitizer,
// which reserves terabytes.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kCeilingApplies = false;
#else
inline constexpr bool kCeilingApplies = true;
#endif

// Runs this program again with only test (a suite.DISABLED_name the parent
// skips), its environment without the entries that start with one of drop
// and with vars ("NAME=value") added. True when the child ran its test and
// exited with 0.
inline bool Run(const std::string& test, std::vector<std::string> vars, const std::vector<std::string>& drop)
{
    for (char** e = environ; *e; ++e) {
        bool keep = std::strncmp(*e, "GTEST_", 6) != 0;
        for (const std::string& d : drop)
            keep = keep && std::strncmp(*e, d.c_str(), d.size()) != 0;
        if (keep)
            vars.push_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& s : vars)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=" + test, all = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), all.data(), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, 1);
        ::execve("/proc/self/exe", argv, envp.data());
        ::_exit(127);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A figure of this process's /proc/self/status in KiB ("VmHWM:", "VmSize:"),
// -1 when absent.
inline long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    return -1;
}

} // namespace child_test
