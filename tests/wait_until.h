// Waiting on a condition in the tests that run without Qt (the window tests
// use QTest::qWaitFor): the condition asked again and again until it holds,
// with a generous ceiling for a loaded machine. Never a wait for a time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

inline bool WaitUntilTrue(const std::function<bool()>& cond, std::chrono::seconds ceiling = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + ceiling;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // a pause between two askings, as qWaitFor's
    }
    return true;
}
